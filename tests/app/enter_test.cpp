// Enter runs what the screen shows, on the real input box and list: a fuzzy
// suggestion runs only as the list's first row and never in place of a
// plugin's input, a keyword, a calculation or a path, and the title line
// names it exactly then. And after a show the text left in the box is
// selected, so that the keys typed after the hotkey replace it.

#include "app/launchershell.h"
#include "appearance/widgets/titlewidgets.h"
#include "core/exec/recording.h"
#include "pane/resultpane.h"
#include "plugins/pluginmanager.h"
#include "subsystemsfixture.h"
#include "windowparts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace lorvanta;
using lorvanta::test::s;
using lorvanta::test::waitUntil;
using lorvanta::test::writeFile;

namespace {

// A unit converter: answers every search with one result that copies it.
const char kUnits[] = R"SH(#!/bin/bash
# {"Id":"units","Name":"Units","TriggerKeywords":["conv"]}
cat >/dev/null
printf '{"result":{"items":[{"title":"37.78 c","actions":[{"id":"copy-to-clipboard","name":"Copy","text":"37.78"}]}]}}'
)SH";

// The window with its subsystems, the unit plugin enabled, and an index of
// applications the suggestions come from.
struct EnterTest : test::SubsystemsTest {
    MemoryIndex index;

    void SetUp() override {
        writeFile(dir.file(s("plugins/units.sh")), kUnits);
        writeFile(dir.file(s("plugins/plugins.ini")), "[Approved]\nunits.sh=1\n");
        core.file.ReadSettings(false);
        core.setup.hide = false;
        core.setup.calcdisplaystyle = 2; // the result into the box, no dialog
        for (const char* name :
             {"Text Editor", "Calculator Plus", "Openbox Configuration Manager"}) {
            TMyShellItem item;
            item.name = s(name);
            item.path = s("/apps/") + s(name);
            index.add(item);
        }
        subsystems =
            std::make_unique<Subsystems>(core, folder, dir.fake.platform(), scheduler, clock);
        ListSources sources;
        subsystems->fillSources(sources);
        sources.index = &index;
        window = std::make_unique<LauncherWindow>(core, folder, dir.fake.platform(), expansion,
                                                  *subsystems, scheduler, clock, random, sources);
        expansion.bind(*window, window->previousWindow(), dir.fake.platform().sound);
        subsystems->attach(*window, expansion, false);
        keyword("gcalculator", "/bin/gcalc");
        keyword("shell", "/bin/sh");
        window->show();
        window->input().setFocus();
    }

    QLineEdit& edit() { return window->input(); }
    QStringList launches() const { return dir.fake.calls().filter(s("shellExecute")); }
    QString title() { return window->titleLine().hint(); }
    QString fuzzyName() {
        const auto* f = dynamic_cast<const TMyFuzzyItem*>(window->engine().list.currentItem());
        return f ? f->name : QString();
    }
    QString firstRow() {
        const RowList& rows = window->engine().list.rows();
        const int first = rows.firstNonHeader();
        return first < 0 ? QString() : rows.at(first).text;
    }
    // Pastes `text` over the whole input, as Ctrl+A and Ctrl+V do.
    void pasteOver(const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(&edit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&edit(), Qt::Key_V, Qt::ControlModifier);
    }
};

QString launch(const QString& file, const QString& folder = {}) {
    return QStringLiteral("shellExecute file=%1 parameters= folder=%2 show=normal")
        .arg(file, folder);
}

} // namespace

TEST_F(EnterTest, ASuggestionRunsOnlyAsTheFirstRowAndNeverInPlaceOfWhatTheTextIs) {
    const QString file = dir.root() + s("/notes.txt");
    writeFile(file, "x");
    struct Case {
        const char* what;
        const char* typed;
        QString pasted;   // put over the typed text while its suggestion is current
        bool list;        // `autodropdown`
        QStringList runs; // what Enter launches
        QString text;     // how the input begins afterwards; empty: as before Enter
    };
    // In this order: what runs goes into the history, which completes.
    const Case cases[] = {
        {"a plugin's input", "edito", s("conv 100 f c"), true, {}, {}},
        {"a keyword", "edito", s("shell"), true, {launch(s("/bin/sh"), s("/bin"))}, {}},
        {"a calculation", "edito", s("(-3)^2"), true, {}, s("(-3)^2 =")},
        {"a path", "edito", file, true, {launch(file, dir.root())}, {}},
        // The keyword row comes first; "Calculator Plus" is the better
        // suggestion, listed further down: Enter takes the first row.
        {"a suggestion not first",
         "calculator",
         {},
         true,
         {launch(s("/bin/gcalc"), s("/bin"))},
         s("gcalculator")},
        {"the suggestion shown first", "edito", {}, true, {launch(s("/apps/Text Editor"))}, {}},
        {"a suggestion with no list", "edito", {}, false, {launch(s("edito"))}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core.setup.autodropdown = c.list;
        window->resetSearch();
        window->hideListPane();
        dir.fake.clearCalls();
        QTest::keyClicks(&edit(), s(c.typed));
        ASSERT_FALSE(fuzzyName().isEmpty()) << "the typed text has a suggestion";
        if (!c.pasted.isEmpty()) {
            pasteOver(c.pasted);
            ASSERT_EQ(edit().text(), c.pasted);
        }
        const QString before = edit().text();
        const bool runsSuggestion = c.runs == QStringList{launch(s("/apps/Text Editor"))};
        if (runsSuggestion) {
            EXPECT_EQ(firstRow(), s("Text Editor"));
            EXPECT_TRUE(title().startsWith(s("[Text Editor]"))) << title().toStdString();
        } else if (c.text == s("gcalculator")) {
            EXPECT_TRUE(title().startsWith(s("[gcalculator]")))
                << "the title names the first row, which Enter takes: " << title().toStdString();
        } else {
            EXPECT_FALSE(title().startsWith(u'['))
                << "the title names no suggestion: " << title().toStdString();
        }
        QTest::keyClick(&edit(), Qt::Key_Return);
        EXPECT_EQ(launches(), c.runs);
        EXPECT_TRUE(edit().text().startsWith(c.text.isEmpty() ? before : c.text))
            << edit().text().toStdString();
    }
}

// "conv" scores on "Configuration" (its first letters), and so does every
// longer text beginning with it: typed to the end, the input is the unit
// plugin's, which answers it.
// A keyword's whole name typed and entered runs that keyword, also where a
// longer one that it begins comes first in the store; a shorter text still
// completes to the longer one.
TEST_F(EnterTest, ANameTypedInFullRunsItsOwnKeyword) {
    keyword("stopwatch", "/bin/stopwatch");
    keyword("quickstop", "/bin/quickstop");
    keyword("st", "/bin/st");
    keyword("qu", "/bin/qu");
    const struct {
        const char* typed;
        const char* runs;
    } cases[] = {
        {"st", "/bin/st"},               // completed at once
        {"qu", "/bin/qu"},               // "q" had completed to "quickstop"
        {"QU", "/bin/qu"},               // names match in any case
        {"sto", "/bin/stopwatch"},       // no keyword of that name
        {"q", "/bin/quickstop"},         // completion as before
        {"stopwatch", "/bin/stopwatch"}, // and the long name itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        window->resetSearch();
        dir.fake.clearCalls();
        QTest::keyClicks(&edit(), s(c.typed));
        QTest::keyClick(&edit(), Qt::Key_Return);
        EXPECT_EQ(launches(), QStringList{launch(s(c.runs), s("/bin"))})
            << edit().text().toStdString();
    }
}

TEST_F(EnterTest, APluginsInputIsNeverTakenForASuggestion) {
    QTest::keyClicks(&edit(), s("conv 100 f c"));
    EXPECT_EQ(fuzzyName(), QString());
    EXPECT_EQ(title(), s("Units plugin"));
    QTest::keyClick(&edit(), Qt::Key_Return);
    EXPECT_TRUE(launches().isEmpty()) << launches().join(u' ').toStdString();
    // Enter came before the answer: the answer runs once it is there.
    scheduler.advance(200);
    EXPECT_TRUE(waitUntil([&] {
        scheduler.run();
        return QGuiApplication::clipboard()->text() == s("37.78");
    }));
}

namespace {

// The window with its show/hide logic, as the hotkey and Escape reach it.
struct ShowTest : ::testing::Test, test::ShellParts {
    void start() { startShell(); }
    QLineEdit& edit() { return window->input(); }
};

} // namespace

// Type "wiki", Escape, then the hotkey and "yt cats" at once: the keys
// replace what was left in the box, whatever keeps it there.
TEST_F(ShowTest, KeysTypedAfterTheHotkeyReplaceTheTextLeftInTheBox) {
    struct Case {
        const char* what;
        bool holdtext, infoenabled, clearlast;
    };
    const Case cases[] = {
        {"left as it was", false, false, false},
        {"held text", true, false, false},
        {"back from the information line", false, true, false},
        {"cleared on show", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core.setup.holdtext = c.holdtext;
        core.setup.infoenabled = c.infoenabled;
        core.setup.clearlast = c.clearlast;
        start();
        QTest::keyClicks(&edit(), s("wiki"));
        QTest::keyClick(&edit(), Qt::Key_Escape);
        ASSERT_FALSE(window->isVisible());
        // Past the hotkey's guard against a bounce right after a hide.
        waitUntil([] { return false; }, 300);
        dir.fake.pressHotkey(1, 4242);
        ASSERT_TRUE(window->isVisible());
        if (!c.clearlast) {
            EXPECT_EQ(edit().text(), s("wiki"));
            EXPECT_EQ(edit().selectedText(), s("wiki")) << "kept, and selected";
        }
        QTest::keyClicks(&edit(), s("yt cats"));
        EXPECT_EQ(edit().text(), s("yt cats"));
        shell.reset();
        window.reset();
    }
}
