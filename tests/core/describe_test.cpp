/*
 * Builds a temporary folder of files, executable scripts and desktop entries, then checks the
 * description text and icon that ItemDescriber gives for typed texts and list items. The fixture
 * points a CountingProbe at that folder through a private environment, puts FileIcons over the
 * probe, and puts an ItemDescriber over FileIcons, Setup, KeywordStore and Expander. Tests read
 * the probe's counters to show which questions reach the real file system and which the caches
 * answer. They cover warming the caches ahead of time, clearing them with clear(), and a second
 * describer that shares the same FileIcons.
 */
#include "core/describe/fileicons.h"
#include "core/describe/itemdescription.h"
#include "core/exec/calculator.h"
#include "core/exec/recording.h"
#include "core/expand/expansion.h"
#include "core/keywords/keywordstore.h"
#include "core/list/listitems.h"
#include "core/settings/setup.h"
#include "core/util/seams.h"
#include "core/util/xdgdirs.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <gtest/gtest.h>

namespace lorvanta {
namespace {

using test::s;
using Kind = IconRef::Kind;

// The real file system, with every question counted: what the cached layers
// pass through to it is what touches the disk.
class CountingProbe final : public FileProbe {
public:
    // Passes the search path and application folders to the SystemFileProbe it wraps; the fixture
    // gives it the sandbox bin folder and the folders taken from its private XDG variables.
    CountingProbe(QStringList searchPath, QStringList applicationFolders)
        : real_(std::move(searchPath), std::move(applicationFolders)) {}
    // Questions asked since the last reset; tests set it back to zero by hand between warming the
    // caches and checking them.
    int calls = 0;
    // One line per question, the kind then its argument, joined into failure messages so a failing
    // test shows what reached the disk.
    QStringList asked;

    // Every override records the question before forwarding it, so a call counts even when the
    // real answer is empty or missing.
    PathFacts stat(const QString& path) override {
        note(u"stat " + path);
        return real_.stat(path);
    }
    QString findProgram(const QString& name) override {
        note(u"findProgram " + name);
        return real_.findProgram(name);
    }
    std::vector<Application> applications() override {
        note(s("applications"));
        return real_.applications();
    }
    std::optional<DesktopEntry> desktopEntry(const QString& file) override {
        note(u"desktopEntry " + file);
        return real_.desktopEntry(file);
    }

private:
    // Both counters move together, so calls always equals the number of lines in asked until a
    // test resets them separately.
    void note(const QString& what) {
        ++calls;
        asked << what;
    }
    SystemFileProbe real_;
};

// A calculation is any text of digits and operators.
class DigitsCalculator final : public Calculator {
public:
    // Its results are never read in these tests; only IsCalculation matters, deciding which texts
    // count as calculations.
    CalcResult Calculate(const QString&, long double) const override { return {}; }
    // Empty text is no calculation; otherwise every character must be a digit or one of + - * /
    // and the dot, so "12.345" counts while any letter, as in a domain name, rules a text out.
    bool IsCalculation(const QString& t) const override {
        return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) {
            return c.isDigit() || QStringView(u"+-*/.").contains(c);
        });
    }
};

// One plugin with the keyword "wiki".
class WikiPlugin final : public PluginFacts {
public:
    // Returned as the plugin's icon, and used by resultIconFile whenever a result brings no icon
    // of its own.
    QString icon;
    std::optional<Plugin> FindPluginForWord(const QString& word) const override {
        // Only the word "wiki", in any letter case, finds the plugin; any other word gets nullopt
        // and so no plugin description.
        if (word.compare(u"wiki", Qt::CaseInsensitive) != 0) return std::nullopt;
        return Plugin{s("Wikipedia"), s("Search the encyclopedia"), icon};
    }
    // A result's own icon file wins; an empty one falls back to the plugin's icon.
    QString resultIconFile(const QString&, const QString& own) const override {
        return own.isEmpty() ? icon : own;
    }
};

// Reads the human-readable comment for a MIME type from Qt's database, so expectations follow the
// installed database and locale instead of fixed English strings.
QString mimeComment(const char* type) {
    return QMimeDatabase().mimeTypeForName(QString::fromLatin1(type)).comment();
}

// A sandbox of files, programs and desktop entries, and a describer over it.
// The applications come from a private XDG_DATA_HOME and XDG_DATA_DIRS.
class DescribeTest : public ::testing::Test {
protected:
    // Builds the whole sandbox before any describer exists, because the probe, icons and describer
    // created at the end read the application folders and bin from it.
    DescribeTest() {
        home = folder.fake.homeFolder;
        bin = folder.root() + s("/bin");
        QDir().mkpath(home + s("/Docs"));
        test::writeFile(home + s("/notes.txt"), "some notes\n");
        writePicture(home + s("/icons/app.png"));
        writePicture(home + s("/pic.png"));
        program(s("tool"), "#!/bin/sh\nexit 0\n");
        program(s("plain"), "#!/bin/sh\nexit 0\n");
        // The editor is a copy of an existing binary rather than a script, made readable and
        // executable for the owner only.
        QFile::copy(s("/bin/true"), bin + s("/editor"));
        QFile(bin + s("/editor")).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        program(s("flatpak"), "#!/bin/sh\n");
        // viewer.txt lies in the program folder, so the keyword command "$H$/viewer.txt" resolves
        // to a real text file.
        test::writeFile(folder.programFolder() + s("viewer.txt"), "x");

        const QString dataHome = folder.root() + s("/share-home");
        const QString dataDir = folder.root() + s("/share");
        // tool.desktop lives in the data home and the other entries in the data dir, so the cases
        // need both folders to be scanned.
        entry(dataHome, s("tool.desktop"), "Exec=tool %U\nIcon=tool-icon\n");
        entry(dataDir, s("org.example.Editor.desktop"),
              "Exec=editor --new-window %F\nIcon=accessories-text-editor\n");
        // An entry in a subfolder: its id joins folder and file name with a dash, as the desktop
        // entry spec has it, which is how the command "kde-panel" finds it.
        entry(dataDir, s("kde/panel.desktop"),
              "Exec=systemsettings kcm_panel\nIcon=preferences-panel\n");
        // Two entries run the same wrapper program, so a command naming only that program matches
        // no single entry and gets the generic executable icon, as the "wrap" case expects.
        entry(dataDir, s("org.one.App.desktop"), "Exec=flatpak run one\nIcon=one\n");
        entry(dataDir, s("org.two.App.desktop"), "Exec=flatpak run two\nIcon=two\n");
        // Hidden in the data home hides the system one of the same id.
        entry(dataHome, s("gone.desktop"), "Exec=plain\nIcon=gone\nHidden=true\n");
        entry(dataDir, s("gone.desktop"), "Exec=plain\nIcon=gone\n");

        // Only HOME and the two XDG variables are set; with XDG_DATA_DIRS given, the application
        // folders come from the sandbox rather than the spec's default data folders.
        QProcessEnvironment env;
        env.insert(s("HOME"), home);
        env.insert(s("XDG_DATA_HOME"), dataHome);
        env.insert(s("XDG_DATA_DIRS"), dataDir);
        probe = std::make_unique<CountingProbe>(QStringList{bin}, xdgApplicationFolders(env));
        // Every describer in a test shares this one FileIcons, which is why a second ItemDescriber
        // can answer without any disk reads.
        icons = std::make_unique<FileIcons>(*probe, home);
        // The platform search path also names only bin, so programs resolve to the sandbox
        // scripts.
        folder.fake.searchPath = {bin};
        describer = std::make_unique<ItemDescriber>(setup, store, expander,
                                                    folder.fake.platform().environment, *icons);
        // With this calculator "12.345" is a calculation and gets no description, while a text
        // with letters can still be taken as a web address.
        describer->setCalculator(&calculator);
    }

    // The script is made owner-executable after writing, as the probe has to see a runnable
    // program in bin.
    void program(const QString& name, const char* text) {
        test::writeFile(bin + u'/' + name, text);
        QFile(bin + u'/' + name).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    }
    // Each entry gets the same header, type and name; the body adds Exec, Icon and flags such as
    // Hidden. The id may carry a subfolder.
    static void entry(const QString& dataFolder, const QString& id, const char* body) {
        test::writeFile(dataFolder + s("/applications/") + id,
                        QByteArray("[Desktop Entry]\nType=Application\nName=X\n") + body);
    }
    // A 4 x 4 red PNG: a picture of its own kind by content and by name.
    static void writePicture(const QString& path) {
        test::writeFile(
            path, QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAYAAACp8Z5+AAAAEklE"
                                         "QVR4nGP4z8DwHxkzkC4AADxAH+HggXe0AAAAAElFTkSuQmCC"));
    }

    // Returns the keyword as stored, so callers can set iconpath, group or disabled on it
    // afterwards; the comment is empty by default.
    TExeWord& keyword(const char* names, const QString& command, const char* comment = "") {
        auto w = std::make_unique<TExeWord>();
        w->keywords = s(names);
        w->command = command;
        w->comment = s(comment);
        return store.append(std::move(w));
    }

    // Applies the defaults most cases use: List place, caret -1 for the end of the text, and no
    // network lookups; the third argument is always passed as true.
    ItemDescriptionResult describe(const QString& text, const TListObject* item = nullptr,
                                   DescribePlace place = DescribePlace::List, int caret = -1,
                                   bool allowNetwork = false) {
        return describer->ItemDescription(text, caret, true, place, item, allowNetwork);
    }

    test::TempDataFolder folder;
    QString home, bin;
    lorvanta::Setup setup;
    KeywordStore store;
    RecordingExpansionServices services;
    // A fixed time and a fixed random sequence keep every expansion the same from run to run.
    FixedClock clock{QDateTime(QDate(2026, 1, 5), QTime(9, 0))};
    SequenceRandom random{{1}};
    // Declared after setup, store, services, clock and random, since members are initialised in
    // declaration order and the Expander takes references to them.
    Expander expander{
        setup, store, folder.fake.platform().environment, folder.fake.platform().system, services,
        clock, random};
    DigitsCalculator calculator;
    // Built in the constructor body once the sandbox exists; describer is declared last, so it is
    // destroyed first, before the icons and probe it refers to.
    std::unique_ptr<CountingProbe> probe;
    std::unique_ptr<FileIcons> icons;
    std::unique_ptr<ItemDescriber> describer;
};

// What a case expects: the description, the kind of icon and its first name
// (a theme name, or the file).
struct Expect {
    QString description;
    Kind kind;
    QString first;
};

// value(0) yields an empty string when names is empty, which is what the Default and None cases
// expect.
QString firstOf(const IconRef& icon) {
    if (icon.kind == Kind::File) return icon.file;
    return icon.names.value(0);
}

// iconFound is expected exactly when the kind is not None, so a Default icon counts as found.
void check(const ItemDescriptionResult& got, const Expect& want, const QString& what) {
    EXPECT_EQ(got.description, want.description) << what.toStdString();
    EXPECT_EQ(int(got.icon.kind), int(want.kind)) << what.toStdString();
    EXPECT_EQ(firstOf(got.icon), want.first) << what.toStdString();
    EXPECT_EQ(got.iconFound(), want.kind != Kind::None) << what.toStdString();
}

TEST_F(DescribeTest, KeywordsShowTheirCommentAndTheIconOfTheirTarget) {
    // iconpath overrides the target: ico's target does not exist but its picture does. miss's
    // iconpath names a missing file, so its icon falls back to the target's type, text-plain.
    keyword("ico", s("/nowhere"), "Custom icon").iconpath = home + s("/icons/app.png");
    keyword("miss", s("~/notes.txt"), "Missing icon file").iconpath = s("$H$/nothere.png");
    keyword("web", s("https://example.com/?q=$U$"), "Search the web");
    keyword("mail", s("mailto:$P$"), "Write a mail");
    keyword("ed", s("editor --new-window"), "Edit");
    keyword("tl", s("tool"), "Tool");
    keyword("pl", s("plain"), "Plain program");
    keyword("kde", s("kde-panel"), "Panel settings");
    // Spaces around the command are ignored, so the keyword still names the Docs folder and gets
    // the directory icon.
    keyword("docs", s("  ~/Docs "), "Documents");
    keyword("hv", s("$H$/viewer.txt"), "In the program folder");
    // A path beginning with two slashes gets the remote folder icon from its form alone.
    keyword("net", s("//server/share/list.pdf"), "Share");
    keyword("wrap", s("flatpak"), "Many entries start it");
    keyword("nothing", s("no-such-program"), "Nothing to show");
    // iconpath may name a desktop entry, whose Icon line then gives the theme name.
    keyword("entry", s("x"), "Icon of an entry").iconpath =
        folder.root() + s("/share/applications/kde/panel.desktop");
    const struct {
        const char* text;
        Expect want;
    } cases[] = {
        {"ico", {s("Custom icon"), Kind::File, home + s("/icons/app.png")}},
        {"miss", {s("Missing icon file"), Kind::Theme, s("text-plain")}},
        {"web weather oslo", {s("Search the web"), Kind::Theme, s("text-html")}},
        {"mail bob@example.com", {s("Write a mail"), Kind::Theme, s("message-rfc822")}},
        {"ed", {s("Edit"), Kind::Theme, s("accessories-text-editor")}},
        {"tl", {s("Tool"), Kind::Theme, s("tool-icon")}},
        {"pl", {s("Plain program"), Kind::Theme, s("application-x-executable")}},
        {"kde", {s("Panel settings"), Kind::Theme, s("preferences-panel")}},
        {"docs", {s("Documents"), Kind::Theme, s("inode-directory")}},
        {"hv", {s("In the program folder"), Kind::Theme, s("text-plain")}},
        {"net", {s("Share"), Kind::Theme, s("folder-remote")}},
        {"wrap", {s("Many entries start it"), Kind::Theme, s("application-x-executable")}},
        {"nothing", {s("Nothing to show"), Kind::Default, QString()}},
        {"entry", {s("Icon of an entry"), Kind::Theme, s("preferences-panel")}},
    };
    for (const auto& c : cases)
        check(describe(s(c.text)), c.want, s(c.text));
    EXPECT_EQ(describe(s("ico")).icon.index, 0) << "index 0 asks for the first picture";
}

TEST_F(DescribeTest, TextsAreDescribedByWhatTheyName) {
    // The tag list is rebuilt after the group is set; the "work" case only finds its tag because
    // of this order.
    keyword("tagged", s("x")).group = s("work");
    store.rebuildTagList();
    // The keyword is disabled, so "off" gets no description even though its target, tool, would
    // have one.
    keyword("off", s("tool"), "Disabled").disabled = true;
    // An empty description with kind None is the answer for texts that name nothing known, such as
    // a missing path or the hidden entry; Default is the answer for calculations and tags.
    const struct {
        const char* text;
        Expect want;
    } cases[] = {
        {"->anything", {QString(), Kind::None, QString()}},
        {"#5+5", {QString(), Kind::Default, QString()}},
        {"-s", {s("Open settings"), Kind::None, QString()}},
        {"-add x y", {s("Add a keyword [name] [command]. Alt: -a"), Kind::None, QString()}},
        {"mailto:bob@example.com", {s("Email"), Kind::Theme, s("message-rfc822")}},
        {"example.com", {s("Web address"), Kind::Theme, s("text-html")}},
        {"https://example.com/a", {s("Web address"), Kind::Theme, s("text-html")}},
        {"12.345", {QString(), Kind::None, QString()}}, // a calculation, not a domain
        {"~/notes.txt", {mimeComment("text/plain"), Kind::Theme, s("text-plain")}},
        {"\"~//notes.txt\"", {mimeComment("text/plain"), Kind::Theme, s("text-plain")}},
        {"~", {mimeComment("inode/directory"), Kind::Theme, s("user-home")}},
        {"~/Docs", {mimeComment("inode/directory"), Kind::Theme, s("inode-directory")}},
        {"/no/such/file", {QString(), Kind::None, QString()}},
        {"//server/share", {s("Network path"), Kind::Theme, s("folder-remote")}},
        {"smb://server/share/a.pdf", {s("Network path"), Kind::Theme, s("folder-remote")}},
        {"tool --verbose", {mimeComment("application/x-shellscript"), Kind::Theme, s("tool-icon")}},
        {"off", {QString(), Kind::None, QString()}}, // the keyword is disabled
        {"org.example.editor",
         {mimeComment("application/x-desktop"), Kind::Theme, s("accessories-text-editor")}},
        {"work", {s("Tag"), Kind::Default, QString()}},
        {"gone", {QString(), Kind::None, QString()}}, // hidden entry
    };
    for (const auto& c : cases)
        check(describe(s(c.text)), c.want, s(c.text));
}

// Two gates must both open before a network path is looked up by its file name:
// Setup.ignorenetwork turned off, and the per-call allowNetwork flag.
TEST_F(DescribeTest, NetworkPathsAreLookedUpByNameOnlyWhenAllowed) {
    const auto pdf = [&](bool allow) {
        return describe(s("smb://server/share/a.pdf"), nullptr, DescribePlace::List, -1, allow);
    };
    // ignorenetwork starts out on, so even an allowed call names only the kind of path.
    EXPECT_EQ(pdf(true).description, s("Network path")) << "ignorenetwork is on";
    // With both gates open, the PDF type comes from the file name alone: the probe stays at zero
    // calls.
    setup.ignorenetwork = false;
    EXPECT_EQ(pdf(false).description, s("Network path")) << "not allowed for this row";
    const auto allowed = pdf(true);
    EXPECT_EQ(allowed.description, mimeComment("application/pdf"));
    EXPECT_EQ(allowed.icon.names.value(0), s("application-pdf"));
    EXPECT_EQ(probe->calls, 0) << probe->asked.join(u", ").toStdString();
}

TEST_F(DescribeTest, ItemsAreDescribedByTheirKind) {
    // Each item kind is described its own way: shell items by title, windows as applications,
    // notes by state, plugin results by subtitle.
    TMyShellItem pic;
    pic.path = home + s("/pic.png");
    pic.title = s("Pictures");
    TMyShellItem noIcon = pic;
    // siconid -1 drops the icon but keeps the title as the description.
    noIcon.siconid = -1;
    TMyShellItem share;
    share.path = s("//server/share/dir");
    share.title = s("Network");
    TMyShellItem page;
    page.path = s("tool --page display");
    // A page under the rfSettings root shows its title, with the icon of the program its path
    // starts with, tool.
    page.root = s("rfSettings");
    page.title = s("System settings");

    TMyWindowItem editorWindow;
    // The Filename line of moreinfo leads to bin/editor, whose desktop entry supplies the theme
    // icon; the window handle is still kept behind it.
    editorWindow.hand = 0x2a00007;
    editorWindow.moreinfo = s("Title: notes\nFilename: ") + bin + s("/editor\nClass: x");
    TMyWindowItem bareWindow;
    bareWindow.hand = 0x1c;
    // plain has no desktop entry, so the window's own icon is used, kind Window.
    bareWindow.moreinfo = s("Filename: ") + bin + s("/plain");

    TMyNoteItem note;
    note.name = s("todo");
    // A pinned note is described as "Pinned note" with the Default icon.
    note.pinned = true;

    WikiPlugin plugins;
    plugins.icon = home + s("/icons/app.png");
    // Plugins are set on the describer, not on the items; both answer items and the typed text
    // "wiki oslo" go through them.
    describer->setPlugins(&plugins);
    TMyScriptItem answer;
    answer.pluginid = s("wiki");
    answer.item.Subtitle = s("An article");
    TMyScriptItem textIcon = answer;
    // An Icon that names a text file instead of a picture gives the Default icon, not the
    // plugin's.
    textIcon.item.Icon = home + s("/notes.txt");

    TMyClipItem clip;
    TMySimpleItem simple;
    const struct {
        const char* text;
        const TListObject* item;
        Expect want;
    } cases[] = {
        {"pic.png", &pic, {s("Pictures"), Kind::Theme, s("image-png")}},
        {"pic.png", &noIcon, {s("Pictures"), Kind::None, QString()}},
        {"dir", &share, {s("Network"), Kind::Theme, s("folder-remote")}},
        {"Display", &page, {s("System settings"), Kind::Theme, s("tool-icon")}},
        {"notes - Editor",
         &editorWindow,
         {s("Application"), Kind::Theme, s("accessories-text-editor")}},
        {"plain", &bareWindow, {s("Application"), Kind::Window, QString()}},
        {"todo", &note, {s("Pinned note"), Kind::Default, QString()}},
        {"Oslo", &answer, {s("An article"), Kind::File, home + s("/icons/app.png")}},
        {"Oslo", &textIcon, {s("An article"), Kind::Default, QString()}},
        {"wiki oslo",
         nullptr,
         {s("Wikipedia plugin - Search the encyclopedia"), Kind::File, home + s("/icons/app.png")}},
        {"example.com", &clip, {s("Web address"), Kind::Theme, s("text-html")}},
        {"example.com", &simple, {s("Web address"), Kind::Theme, s("text-html")}},
    };
    for (const auto& c : cases)
        check(describe(s(c.text), c.item), c.want, s(c.text));

    // icon.window carries the handle whether a program icon was found or not.
    EXPECT_EQ(describe(s("x"), &editorWindow).icon.window, editorWindow.hand)
        << "the window's own icon stands behind the program's";
    EXPECT_EQ(describe(s("x"), &bareWindow).icon.window, bareWindow.hand);

    // fullpathlist shows the path instead of the title in the list only; the input row also needs
    // fullpathmain.
    setup.fullpathlist = true;
    EXPECT_EQ(describe(s("pic.png"), &pic).description, pic.path);
    EXPECT_EQ(describe(s("pic.png"), &pic, DescribePlace::Input).description, s("Pictures"));
    setup.fullpathmain = true;
    EXPECT_EQ(describe(s("pic.png"), &pic, DescribePlace::Input).description, pic.path);
}

TEST_F(DescribeTest, AFuzzySuggestionIsDescribedAsWhatItSuggests) {
    // A fuzzy item wraps a clone of what it suggests, either a keyword or a file.
    keyword("firefox", s("tool"), "Browse the web");
    TMyShellItem file;
    file.path = home + s("/notes.txt");
    file.title = s("Home");
    // store.at(0) is the keyword just added, as the store starts out empty.
    const TMyFuzzyItem word(s("firefox"), store.at(0).Clone());
    const TMyFuzzyItem item(s("notes"), file.Clone());

    // Suggestions are off: the suggestion is just some item, and the text counts.
    setup.autofuzz = setup.autoshort = 0;
    check(describe(s("ffx"), &word), {QString(), Kind::None, QString()}, s("fuzzy off"));
    // With suggestions on, the description becomes "[name] - description of the target", and the
    // icon is the target's.
    setup.autofuzz = 1;
    check(describe(s("ffx"), &word), {s("[firefox] - Browse the web"), Kind::Theme, s("tool-icon")},
          s("keyword"));
    check(describe(s("nts"), &item), {s("[notes] - Home"), Kind::Theme, s("text-plain")},
          s("file"));
    // A keyword carried by a row (the suggestions list) is that keyword.
    check(describe(s("firefox"), &store.at(0)), {s("Browse the web"), Kind::Theme, s("tool-icon")},
          s("row keyword"));
}

// The caret chooses which of the commands split by "||" is described.
TEST_F(DescribeTest, OnlyTheCommandTheCaretIsInIsDescribed) {
    keyword("tl", s("tool"), "Tool");
    // Indices: "tl" takes 0 and 1, the space 2, the separator 3 and 4, then two spaces, and the
    // path starts at 7.
    const QString text = s("tl ||  ~/notes.txt");
    EXPECT_EQ(describe(text).description, mimeComment("text/plain")) << "caret at the end";
    // Caret 1 lies inside "tl", so the whole text is described by its first word, the keyword.
    EXPECT_EQ(describe(text, nullptr, DescribePlace::Input, 1).description, s("Tool"))
        << "caret in the first command: the whole text, whose first word is the keyword";
    // Caret 4 falls between the two bars; the separator began at 3, before the caret, so the path
    // after it is described.
    EXPECT_EQ(describe(text, nullptr, DescribePlace::Input, 4).description,
              mimeComment("text/plain"))
        << "a separator that began before the caret does not count";
}

TEST_F(DescribeTest, NothingIsDescribedWhileClosing) {
    // While closing, the describer answers nothing at all, even for a file that exists.
    describer->setClosing(true);
    check(describe(s("~/notes.txt")), {QString(), Kind::None, QString()}, s("closing"));
}

// "*.ext" pseudo-paths name a type by its extension and never touch the disk; real paths are
// checked with stat.
TEST_F(DescribeTest, FileIconsAnswerPseudoPathsAndPicturesInFiles) {
    // "*.NETTE" asks for the network kind; an unknown extension gives no type name and no icon.
    const struct {
        const char* path;
        int index;
        Expect want;
    } cases[] = {
        {"*.NETTE", 0, {s("Network path"), Kind::Theme, s("folder-remote")}},
        {"*.htm", 0, {mimeComment("text/html"), Kind::Theme, s("text-html")}},
        {"*.eml", 0, {mimeComment("message/rfc822"), Kind::Theme, s("message-rfc822")}},
        {"*.nosuchextension", 0, {QString(), Kind::None, QString()}},
    };
    for (const auto& c : cases) {
        const FileIcon got = icons->FileIconAndType(s(c.path), c.index);
        EXPECT_EQ(got.typeName, c.want.description) << c.path;
        EXPECT_EQ(firstOf(got.icon), c.want.first) << c.path;
    }
    EXPECT_EQ(probe->calls, 0) << "pseudo-paths name kinds, not files";
    // names lists fallbacks after the first name; for mail the next two are shown here.
    EXPECT_EQ(icons->FileIconAndType(s("*.eml")).icon.names.mid(1, 2),
              (QStringList{s("mail-message"), s("mail-unread")}));

    const QString png = home + s("/icons/app.png");
    // A negative index on a picture file gives the picture itself at index 0 and no type name; a
    // non-negative index is kept, so 2 stays 2.
    const FileIcon picture = icons->FileIconAndType(png, -100);
    EXPECT_EQ(picture.icon.kind, Kind::File);
    EXPECT_EQ(picture.icon.index, 0);
    EXPECT_TRUE(picture.typeName.isEmpty()) << "a picture asked for has no type name";
    EXPECT_EQ(icons->FileIconAndType(png, 2).icon.index, 2);
    // ".." and "." are resolved before the lookup, so the stat recorded is of the plain path.
    const FileIcon typed = icons->FileIconAndType(home + s("/Docs/../icons/./app.png"));
    EXPECT_EQ(typed.icon.names.value(0), s("image-png")) << "the file's type icon, normalised path";
    EXPECT_EQ(typed.typeName, mimeComment("image/png"));
    EXPECT_TRUE(probe->asked.contains(s("stat ") + png)) << probe->asked.join(u", ").toStdString();
    // A missing file asked for as a picture gives kind None.
    EXPECT_EQ(icons->FileIconAndType(home + s("/none.png"), -100).icon.kind, Kind::None);
}

// The keystroke path: the texts a user types, each with the rows it lists,
// asked once to warm the caches and then again, which must read nothing.
TEST_F(DescribeTest, TypingTheSameTextsAgainTouchesNoDisk) {
    // Keywords, a file row and a window row cover the lookups a keystroke can make: programs,
    // desktop entries, paths and picture files.
    keyword("tl", s("tool"), "Tool");
    keyword("ed", s("editor"), "Edit");
    keyword("docs", s("~/Docs"), "Documents").iconpath = home + s("/icons/app.png");
    TMyShellItem file;
    file.path = home + s("/notes.txt");
    file.title = s("Home");
    TMyWindowItem window;
    window.hand = 7;
    window.moreinfo = s("Filename: ") + bin + s("/editor");
    const QStringList typed = {
        s("t"),  s("to"),        s("too"),         s("tool"),        s("tool -"),      s("tool -v"),
        s("~"),  s("~/"),        s("~/no"),        s("~/notes"),     s("~/notes.txt"), s("e"),
        s("ex"), s("example.c"), s("example.com"), s("-s"),          s("#1+2"),        s("tl"),
        s("ed"), s("docs"),      s("//srv/x"),     s("mailto:a@b.c")};
    // Each typed text is described alone, with the file row and with the window row, plus a fresh
    // clone of the file item, as the list rebuilds its rows on each keystroke.
    const auto typeAll = [&] {
        for (const QString& text : typed) {
            describe(text);
            describe(text, &file);
            describe(text, &window);
            // Each keystroke rebuilds the list, so its rows' items are new clones.
            const auto clone = file.Clone();
            describe(s("notes.txt"), clone.get());
        }
    };
    // The first pass fills the caches and must reach the disk; the counters are reset before the
    // second pass.
    typeAll();
    EXPECT_GT(probe->calls, 0);
    probe->calls = 0;
    probe->asked.clear();
    // The second pass must be answered wholly from the caches, the fresh clones included.
    typeAll();
    EXPECT_EQ(probe->calls, 0) << probe->asked.join(u", ").toStdString();

    // A second describer (the input's title) shares the file answers.
    ItemDescriber title(setup, store, expander, folder.fake.platform().environment, *icons);
    // The second describer has a cold description cache of its own but the shared FileIcons, so it
    // still reads nothing.
    for (const QString& text : typed)
        title.ItemDescription(text, -1, true, DescribePlace::Input, nullptr, false);
    EXPECT_EQ(probe->calls, 0) << probe->asked.join(u", ").toStdString();

    // Files change: after clear() they are read again.
    icons->clear();
    // Both caches are cleared: FileIcons holds file answers, and the describer holds its
    // descriptions.
    describer->clear();
    typeAll();
    EXPECT_GT(probe->calls, 0);
}

// Changing fullpathlist or calcchar must change the next answer, even for a text that is already
// in the cache.
TEST_F(DescribeTest, SettingsThatChangeDescriptionsRenewTheCache) {
    TMyShellItem file;
    file.path = home + s("/notes.txt");
    file.title = s("Home");
    EXPECT_EQ(describe(s("notes"), &file).description, s("Home"));
    setup.fullpathlist = true;
    EXPECT_EQ(describe(s("notes"), &file).description, file.path);
    // With "=" as the prefix, "=1+1" becomes a calculation with the Default icon, and "#1+1" no
    // longer is one.
    setup.calcchar = s("=");
    check(describe(s("=1+1")), {QString(), Kind::Default, QString()}, s("new prefix"));
    check(describe(s("#1+1")), {QString(), Kind::None, QString()}, s("old prefix"));
}

// After 5000 distinct texts the cache holds at most 4096 entries yet more than 1000; clearing
// everything at 4096 would leave only 904, so eviction must remove only part of it.
TEST_F(DescribeTest, TheCacheIsBounded) {
    for (int i = 0; i < 5000; ++i)
        describe(s("word%1").arg(i));
    EXPECT_LE(describer->cachedCount(), 4096);
    EXPECT_GT(describer->cachedCount(), 1000);
}

// warm takes the raw texts the list will ask about, quoted or not, and looks them up ahead of
// time.
TEST_F(DescribeTest, WarmingLooksUpWhatTheListWillAsk) {
    icons->warm(s("tool --verbose"));
    icons->warm(s("\"~/notes.txt\""));
    icons->warm(s("//server/share"));
    // The counter is reset after warming, so only the describe calls are counted.
    probe->calls = 0;
    describe(s("tool --verbose"));
    describe(s("~/notes.txt"));
    describe(s("//server/share"));
    EXPECT_EQ(probe->calls, 0) << probe->asked.join(u", ").toStdString();
}

} // namespace
} // namespace lorvanta
