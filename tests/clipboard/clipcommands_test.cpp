#include "clipboard/clipboardhistory.h"
#include "clipboard/clipcommands.h"
#include "clipboard/clipmenu.h"
#include "enginefixture.h"

#include <QFile>
#include <QImageReader>

using namespace lorvanta;
using lorvanta::test::readFile;
using lorvanta::test::s;

namespace {

struct FakeClipboard final : SystemClipboard {
    std::optional<QString> held;
    QImage picture;
    std::optional<QString> text() const override { return held; }
    QImage image() const override { return picture; }
    void setText(const QString& t) override { held = t; }
};

struct FakeNotes final : ClipNotesTarget {
    QStringList added;
    bool appendToDefaultNote(const QString& t) override { return added.append(t), true; }
    bool appendToNote(const QString& n, const QString& t) override {
        return added.append(n + u':' + t), true;
    }
    bool saveAsNewNote(const QString& t) override { return added.append(u"new:" + t), true; }
};

// Answers the dialogs from a list of names in the test's folder; an empty
// name cancels. Notes the captions it was shown.
struct FakeChooser final : ClipFileChooser {
    QString folder;
    QStringList answers, asked;
    std::optional<QString> saveFileName(const QString& caption, const QString&, const QString&,
                                        const QString& proposed) override {
        asked.append(caption + u" / " + proposed);
        const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
        if (answer.isEmpty()) return std::nullopt;
        return folder + answer;
    }
};

struct Commands : test::EngineFixture {
    Commands() : EngineFixture(QDateTime(QDate(2026, 12, 8), QTime(14, 5, 9))) {
        core.setup.clipboardhours = 2;
        history.startUp(false);
        chooser.folder = dir.path();
        services.history = &history;
        services.clipboard = &clipboard;
        services.host = &host;
        services.clock = &clock;
        services.files = &chooser;
        services.grabSelection = [this] { clipboard.held = s("grabbed"), ++grabs; };
    }
    void capture(const char* text) {
        clock.set(clock.now().addSecs(1));
        history.clipboardChanged({true, s(text), false});
    }
    // Runs a keyword with that command; the rows are registered anew with
    // the services as they are now.
    bool run(const char* command) {
        const QString name = s(command).remove(u'$').toLower();
        if (!made.contains(name)) keyword(name.toUtf8().constData(), command), made.append(name);
        registerClipboardCommands(engine.dispatcher, services);
        host.calls.clear();
        return enter(name);
    }

    ClipboardHistory history{core.setup, clock, folder.file(s("c.dat"))};
    FakeClipboard clipboard;
    FakeNotes notes;
    FakeChooser chooser;
    ClipCommandServices services;
    int grabs = 0;
    QStringList made;
};

} // namespace

TEST(ClipCommands, ClearReportsTheCountAndDeletesTheStore) {
    Commands c;
    for (const char* t : {"a", "b", "c"})
        c.capture(t);
    c.history.WriteClipBoard(false);
    ASSERT_TRUE(QFile::exists(c.history.storePath()));
    c.clipboard.held = s("stays");
    c.run("$CLEARCLIPBOARD$");
    EXPECT_EQ(c.host.calls, QStringList{s("messageBox Lorvanta: Lorvanta's clipboard history "
                                          "cleared from memory and disk (3 items).")});
    EXPECT_FALSE(QFile::exists(c.history.storePath()));
    EXPECT_TRUE(c.history.list().empty());
    EXPECT_EQ(c.clipboard.held, s("stays"));
}

TEST(ClipCommands, SaveWritesTextThenImage) {
    Commands c;
    c.clipboard.held = s("line 1\nline 2\r\nünï\r\n");
    c.clipboard.picture = QImage(3, 2, QImage::Format_RGB32);
    c.clipboard.picture.fill(Qt::red);
    c.chooser.answers = {s("notes.txt"), s("picture.jpg")};
    c.run("$SAVECLIPBOARD$");
    EXPECT_EQ(c.chooser.asked,
              (QStringList{s("Save clipboard text / saveclipboard_2026-12-08_14-05-09"),
                           s("Save clipboard image / ") + c.dir.path() + s("notes")}));
    EXPECT_EQ(readFile(c.dir.path() + s("notes.txt")),
              QByteArray("\xEF\xBB\xBFline 1\r\nline 2\r\n\xC3\xBCn\xC3\xAF\r\n"));
    QImageReader reader(c.dir.path() + s("picture.jpg"));
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(3, 2));
}

TEST(ClipCommands, SaveWithOnlyAnImageAsksOnceAndRefusesUnknownExtensions) {
    Commands c;
    c.clipboard.picture = QImage(3, 2, QImage::Format_RGB32);
    c.chooser.answers = {s("x.gif")};
    c.run("$SAVECLIPBOARD$");
    EXPECT_EQ(c.chooser.asked.size(), 1);
    EXPECT_EQ(c.host.calls.value(0), s("messageBox Lorvanta: Unsupported extension: .gif"));
    EXPECT_FALSE(QFile::exists(c.dir.path() + s("x.gif")));

    c.chooser.answers = {QString(), s("y.png")}; // the text dialog cancelled
    c.clipboard.held = s("text");
    c.run("$SAVECLIPBOARD$");
    EXPECT_EQ(QImageReader(c.dir.path() + s("y.png")).format(), "png");
}

TEST(ClipCommands, NotesCommandsWaitForNotesThenAddNewestFirst) {
    Commands c;
    c.run("$ALLCLIPBOARDTONOTES$");
    EXPECT_EQ(c.host.calls, QStringList{s("toast Notes are not available yet")});

    c.services.notes = &c.notes;
    for (const char* t : {"old", "", "two{BR}lines", "new"})
        c.capture(t);
    c.run("$ALLCLIPBOARDTONOTES$");
    EXPECT_EQ(c.notes.added, (QStringList{s("new"), s("two\r\nlines"), s("old")}));

    c.notes.added.clear();
    c.clipboard.held.reset();
    c.run("$CLIPBOARDTONOTES$"); // no text on the clipboard: nothing
    c.clipboard.held = s("board");
    c.run("$CLIPBOARDTONOTES$");
    c.run("$COPYTONOTES$"); // grabs the selection first
    EXPECT_EQ(c.notes.added, (QStringList{s("board"), s("grabbed")}));
    EXPECT_EQ(c.grabs, 1);
}

TEST(ClipMenu, OffersTheRegexKeywordsAfterAddToNotes) {
    Commands c;
    c.keyword("upper", "$TEXTREGEX$", "s/a/b/").comment = s("swap");
    c.keyword("off", "$textregexpaste$", "x").disabled = true;
    c.keyword("lower", "$textregexpaste$", "y");
    c.keyword("other", "notepad", "z");
    const std::vector<ClipRegexItem> items = regexKeywords(c.core.store);
    QString ruleRun;
    ClipMenuActions actions;
    actions.regex = [&](const QString& rule) { ruleRun = rule; };
    const std::unique_ptr<QMenu> menu = buildClipMenu(nullptr, items, actions);
    QStringList captions;
    for (QAction* a : menu->actions())
        captions.append(a->isSeparator() ? s("-") : a->text());
    EXPECT_EQ(captions, (QStringList{s("Copy to Clipboard"), s("Launch"), s("Select"),
                                     s("Copy && Paste to current window"), s("Add to Notes"),
                                     s("RegEx: upper -> s/a/b/ (swap)"), s("RegEx: lower -> y"),
                                     s("-"), s("Remove")}));
    menu->actions()[6]->trigger();
    EXPECT_EQ(ruleRun, s("y"));
    EXPECT_FALSE(menu->actions()[0]->isEnabled()); // no action given
}

TEST(ClipMenu, LaunchLineIsOneTrimmedLine) {
    EXPECT_EQ(clipLaunchLine(s("  example.com{BR}")), s("https://example.com"));
    EXPECT_EQ(clipLaunchLine(s("ls{BR}-l ")), s("ls-l"));
    EXPECT_EQ(clipLaunchLine(s("https://a.org/x")), s("https://a.org/x"));
}
