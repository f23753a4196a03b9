// The launcher window on Qt's offscreen platform: real key events into the
// real line edit and list, against the recording platform.

#include "app/desktopservices.h"
#include "app/launcherwindow.h"
#include "appearance/widgets/designwidgets.h"
#include "appearance/widgets/titlewidgets.h"
#include "commands/engine.h"
#include "core/exec/recording.h"
#include "pane/resultpane.h"
#include "testsupport.h"
#include "windowparts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <functional>

using namespace lorvanta;
using lorvanta::test::s;
using lorvanta::test::TempDataFolder;

namespace {

// Each test first fills core's keyword store, history and setup, then calls open(), because
// several settings here are set before the window exists; the fixture adds an in-memory index to
// the window parts it inherits.
struct WindowTest : ::testing::Test, test::WindowParts {
    // Items added by indexed() land here; open() hands this index to the window as its list
    // source.
    MemoryIndex index;

    // Empty on purpose, so no window is opened automatically: each test opens it itself once its
    // data and settings are in place.
    void SetUp() override {}
    void open() { openWindow(ListSources{&index}); }
    // Adds one keyword entry with the given names and command; the tag list is rebuilt after each
    // append so lookup and completion see the new entry at once.
    void keyword(const char* names, const char* command) {
        auto w = std::make_unique<TExeWord>();
        w->keywords = s(names);
        w->command = s(command);
        core.store.append(std::move(w));
        core.store.rebuildTagList();
    }
    // Adds the text to the history with no item attached, under the current setup.
    void history(const char* text) {
        core.history.AddToHistory(s(text), nullptr, false, core.setup);
    }
    QLineEdit& edit() { return window->input(); }
    // QTest::keyClicks sends one key event per character, so completion and the list timer react
    // as to real typing; setText on the box skips that path.
    void type(const char* text) { QTest::keyClicks(&edit(), s(text)); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(&edit(), k, m);
    }
    // After a completion the selection holds the tail the launcher added, so this reads what was
    // offered beyond the typed text.
    QString selected() { return edit().selectedText(); }
    // Keeps only the fake platform's recorded shellExecute calls, so other recorded calls such as
    // activateWindow do not disturb the launch checks.
    QStringList launches() { return dir.fake.calls().filter(s("shellExecute")); }
    // Each name becomes an indexed item whose path is "/apps/" plus the name, for example "GIMP"
    // gives "/apps/GIMP"; autoprograms is switched on so indexed items take part in completion.
    void indexed(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            TMyShellItem item;
            item.name = s(name);
            item.path = s("/apps/") + s(name);
            index.add(item);
        }
        core.setup.autoprograms = true;
    }
    // The engine list's current item, or nullptr when none is current.
    const TListObject* current() { return window->engine().list.currentItem(); }
    // The name of the current fuzzy suggestion; empty when none is current.
    QString fuzzyName() {
        // The cast yields null both when nothing is current and when the current item is not a
        // fuzzy suggestion, and either case gives an empty name.
        const auto* f = dynamic_cast<const TMyFuzzyItem*>(current());
        return f ? f->name : QString();
    }
};

} // namespace

// Both keywords start with "g" and "google" is offered first; its command holds $U$, so it takes
// parameters and gets a trailing space. Typing "o" matches the first selected letter, so the text
// stays and the selection start moves from 1 to 2. "gmail" has no parameter marker and gets no
// space.
TEST_F(WindowTest, CompletionShowsTheTailSelectedAndContinues) {
    keyword("google", "https://www.google.com/search?q=$U$");
    keyword("gmail", "https://mail.google.com/");
    open();
    type("g");
    EXPECT_EQ(edit().text(), s("google ")) << "a keyword taking parameters gets a space";
    EXPECT_EQ(selected(), s("oogle "));
    type("o");
    EXPECT_EQ(edit().text(), s("google "));
    EXPECT_EQ(edit().selectionStart(), 2) << "the next letter only moves the selection";
    edit().clear();
    type("gm");
    EXPECT_EQ(edit().text(), s("gmail")) << "no space without parameters";
    EXPECT_EQ(selected(), s("ail"));
}

// The completion takes the indexed item's own case: "fir" becomes "Firefox Web Browser" with "efox
// Web Browser" selected.
TEST_F(WindowTest, IndexedItemsCompleteToo) {
    indexed({"Firefox Web Browser", "Files", "GIMP"});
    open();
    type("fir");
    EXPECT_EQ(edit().text(), s("Firefox Web Browser"));
    EXPECT_EQ(selected(), s("efox Web Browser"));
}

// With autodropdown off no list pops up, so Down and Up cycle the box through the completions: the
// two keywords, then the history entry, wrapping at both ends.
TEST_F(WindowTest, DownAndUpCycleThroughTheCompletionsAndWrap) {
    core.setup.autodropdown = false;
    keyword("google", "x");
    keyword("gmail", "y");
    history("gimp photo");
    open();
    type("g");
    EXPECT_EQ(edit().text(), s("google"));
    key(Qt::Key_Down);
    EXPECT_EQ(edit().text(), s("gmail"));
    key(Qt::Key_Down);
    EXPECT_EQ(edit().text(), s("gimp photo")) << "history follows the keywords";
    key(Qt::Key_Down);
    EXPECT_EQ(edit().text(), s("google")) << "past the last it wraps";
    key(Qt::Key_Up);
    EXPECT_EQ(edit().text(), s("gimp photo")) << "up from the first goes to the last";
    EXPECT_EQ(selected(), s("imp photo"));
}

// With a 300 ms delay the list is not rebuilt on the keystroke itself. "pha" is not a prefix of
// "alpha one" yet lists it under the history header, so the list matches inside the text; QTRY
// waits up to 5000 ms for the pause to pass.
TEST_F(WindowTest, TheListWaitsForTheTypingPause) {
    history("alpha one");
    core.setup.autodelay = 300;
    open();
    type("x");
    EXPECT_FALSE(window->pane().isVisible()) << "not rebuilt on the keystroke";
    edit().clear();
    type("pha");
    QTRY_VERIFY_WITH_TIMEOUT(window->pane().isVisible(), 5000);
    EXPECT_EQ(window->engine().list.rows().texts(),
              (QStringList{s("===== History ====="), s("alpha one")}));
}

// Ctrl+Return first opens the pane's editor. With all text selected, the first Escape empties the
// box and closes the editor but keeps the window; the second Escape, on an empty box, hides it.
TEST_F(WindowTest, EscapeClearsThenHides) {
    open();
    edit().setText(s("text for the editor"));
    key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(window->pane().editShown());
    edit().clear();
    type("abc");
    edit().selectAll();
    key(Qt::Key_Escape);
    EXPECT_EQ(edit().text(), QString());
    EXPECT_FALSE(window->pane().editShown()) << "the pane's editor is dismissed";
    EXPECT_TRUE(window->isVisible());
    key(Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

// Ctrl+Backspace removes the last segment and keeps the "/" before it. From the end of "foo
// bar-baz" (11 characters) Ctrl+Left stops at 8, after the hyphen, then at 4, after the space, so
// both separate words; Ctrl+Shift+Right from 4 selects "bar", stopping at the hyphen.
TEST_F(WindowTest, WordWiseEditing) {
    open();
    edit().setText(s("/usr/share/doc"));
    key(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(edit().text(), s("/usr/share/"));
    edit().setText(s("foo bar-baz"));
    edit().end(false);
    key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(edit().cursorPosition(), 8);
    key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(edit().cursorPosition(), 4);
    key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(selected(), s("bar"));
    edit().setText(s("word"));
    key(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(edit().text(), QString()) << "without a separator the search is reset";
}

// The words after the keyword fill $U$ URL-encoded: "a b" becomes "a%20b", launched with empty
// parameters and folder.
TEST_F(WindowTest, EnterRunsAKeyword) {
    keyword("g", "https://www.google.com/search?q=$U$");
    open();
    edit().setText(s("g a b"));
    key(Qt::Key_Return);
    EXPECT_EQ(launches(), QStringList{s("shellExecute file=https://www.google.com/search?q=a%20b "
                                        "parameters= folder= show=normal")});
}

// With unknownlaunchtype 1 the unknown "efox" runs the first listed row, the history entry
// "firefox web", split into file and parameters. With 2 the whole input is put into the google
// keyword's URL. clearCalls before each part keeps each check to its own launch.
TEST_F(WindowTest, EnterOnUnknownInputTakesTheFirstRowOrSearches) {
    history("firefox web");
    core.setup.unknownlaunchtype = 1;
    open();
    type("efox");
    key(Qt::Key_Return);
    EXPECT_EQ(launches(),
              QStringList{s("shellExecute file=firefox parameters=web folder= show=normal")});

    dir.fake.clearCalls();
    keyword("google", "https://www.google.com/search?q=$U$");
    core.setup.unknownlaunchtype = 2;
    edit().clear();
    edit().setText(s("weather in oslo"));
    key(Qt::Key_Return);
    EXPECT_EQ(launches(),
              QStringList{s("shellExecute file=https://www.google.com/search?q=weather%20in%20oslo "
                            "parameters= folder= show=normal")});
    dir.fake.clearCalls();
    // A leading "?" is launched unchanged, with no search URL.
    edit().setText(s("?what"));
    key(Qt::Key_Return);
    EXPECT_EQ(launches(), QStringList{s("shellExecute file=?what parameters= folder= show=normal")})
        << "the ignore list keeps it as typed";
}

// History lists the last added entry first, so after Down row 0 is the header and row 1 "beta
// one". Return in the list launches the row now in the box, "beta two", split into file and
// parameters.
TEST_F(WindowTest, ARowOfTheListRunsAndNumberedRowsLaunchWithAlt) {
    history("beta two");
    history("beta one");
    open();
    type("bet");
    key(Qt::Key_Down); // the list, focused, first row taken
    ResultList& list = window->pane().list();
    ASSERT_TRUE(window->pane().isVisible());
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(edit().text(), s("beta one"));
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(edit().text(), s("beta two")) << "a row moved to becomes the input";
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(launches(),
              QStringList{s("shellExecute file=beta parameters=two folder= show=normal")});

    // Running "beta two" put it first in the history, so in the new list row 1 is "beta two" and
    // Alt+2 takes row 2, "beta one"; the focus is put back on the box so the Alt+digit goes to it
    // rather than to the list.
    core.setup.launchusingalt = true;
    edit().setFocus();
    edit().setText(s("bet"));
    key(Qt::Key_Down);
    window->input().setFocus();
    QTest::keyClick(&edit(), Qt::Key_2, Qt::AltModifier);
    EXPECT_EQ(edit().text(), s("beta one")) << "number 2 after the history header and 'beta two'";
}

// With switchtab at its default, Tab from position 0 selects the next path segment and Backtab the
// one before.
TEST_F(WindowTest, TabMovesBetweenPathSegments) {
    open();
    edit().setText(s("/usr/share/doc"));
    edit().setCursorPosition(0);
    key(Qt::Key_Tab);
    EXPECT_EQ(selected(), s("usr"));
    key(Qt::Key_Tab);
    EXPECT_EQ(selected(), s("share"));
    key(Qt::Key_Backtab);
    EXPECT_EQ(selected(), s("usr"));

    // With switchtab off Tab completes and Ctrl+Tab moves between segments.
    core.setup.switchtab = false;
    // With switchtab off, Tab and Backtab cycle the completions as Down and Up do, and Ctrl+Tab
    // takes over moving between segments.
    core.setup.autodropdown = false;
    keyword("google", "x");
    keyword("gmail", "y");
    edit().clear();
    type("g");
    ASSERT_EQ(edit().text(), s("google"));
    key(Qt::Key_Tab);
    EXPECT_EQ(edit().text(), s("gmail"));
    key(Qt::Key_Backtab);
    EXPECT_EQ(edit().text(), s("google"));
    edit().setText(s("/usr/share"));
    edit().setCursorPosition(0);
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(selected(), s("usr"));
}

// With expandf4 off, F4 shows the list focused on its first row, which fills the box; with it on,
// F4 opens the editor holding the box's text. Alt+F4 only emits closeRequested, counted once by
// the spy.
TEST_F(WindowTest, F4OpensTheEditorOrTheListAsExpandf4SaysAndAltF4Closes) {
    history("alpha one");
    open();
    edit().setText(s("alp"));
    core.setup.expandf4 = false;
    key(Qt::Key_F4);
    EXPECT_FALSE(window->pane().editShown());
    EXPECT_EQ(edit().text(), s("alpha one")) << "the list, focused on its first row";

    core.setup.expandf4 = true;
    key(Qt::Key_F4);
    EXPECT_TRUE(window->pane().editShown());
    EXPECT_EQ(window->pane().editText(), s("alpha one"));

    QSignalSpy closing(window.get(), &LauncherWindow::closeRequested);
    key(Qt::Key_F4, Qt::AltModifier);
    EXPECT_EQ(closing.count(), 1);
}

// The rows are the header, then "beta one", "beta two", "beta three", last added first. Keypad 0
// takes row 1 as keypad 1 would, and keypad 2 takes "beta two".
TEST_F(WindowTest, TheNumberPadTakesRowsByNumber) {
    history("beta three");
    history("beta two");
    history("beta one");
    core.setup.launchfromkeypad = true;
    open();
    type("bet");
    QTest::keyClick(&edit(), Qt::Key_0, Qt::KeypadModifier);
    EXPECT_EQ(edit().text(), s("beta one")) << "0 counts as 1";
    QTest::keyClick(&edit(), Qt::Key_2, Qt::KeypadModifier);
    EXPECT_EQ(edit().text(), s("beta two"));

    // With numlockallow digits are typed after a space unless all is selected.
    core.setup.numlockallow = true;
    // Moving the caret to the end drops the selection, so the keypad digit is typed into "beta
    // two" instead of taking a row.
    edit().setCursorPosition(int(edit().text().size()));
    QTest::keyClick(&edit(), Qt::Key_1, Qt::KeypadModifier);
    EXPECT_EQ(edit().text(), s("beta two1"));
    edit().setText(s("#12"));
    QTest::keyClick(&edit(), Qt::Key_3, Qt::KeypadModifier);
    // "#12" is treated as a calculation, so the digit is appended there as well.
    EXPECT_EQ(edit().text(), s("#123")) << "a calculation takes digits";

    // Alt with a number-pad digit takes the row as Alt with any digit does.
    core.setup.launchfromkeypad = false;
    // Here launchfromkeypad is off, so it is Alt with the keypad digit 3 that takes the row "beta
    // three".
    core.setup.launchusingalt = true;
    edit().setText(s("bet"));
    key(Qt::Key_Down);
    edit().setFocus();
    QTest::keyClick(&edit(), Qt::Key_3, Qt::AltModifier | Qt::KeypadModifier);
    EXPECT_EQ(edit().text(), s("beta three"));
}

// Captions are collected without separators; the loop variable named core hides the fixture's core
// inside that loop only.
TEST_F(WindowTest, MenuActionsWorkOrSayTheyCannotYet) {
    open();
    QStringList names;
    for (QAction* a : window->menu().actions())
        if (!a->isSeparator()) names.append(a->text());
    for (const char* core : {"Add Keyword...", "Browse Files...", "Copy Full Path of Item",
                             "Open Folder of Item", "Expand Folder of Item", "Pin item",
                             "Delete Current Text from History", "Open Current Keyword in Editor"})
        EXPECT_TRUE(names.contains(s(core))) << core;
    QAction* notes = nullptr;
    for (QAction* a : window->menu().actions())
        if (a->text() == s("Notes")) notes = a;
    // The Notes action is looked up by its caption; triggering it only leaves a toast.
    ASSERT_NE(notes, nullptr) << "an entry still to come has its own caption";
    notes->trigger();
    EXPECT_EQ(window->lastToast(), s("Notes are not available yet"));

    // Ctrl+P pins the input; the second time it is already pinned.
    edit().setText(s("some text"));
    // The first Ctrl+P pins the input and toasts it; the second, on the same text, reports it as
    // already pinned.
    key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(window->lastToast(), s("Pinned: some text"));
    key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(window->lastToast(), s("Already pinned"));

    // Shift+Delete forgets the input in the history.
    history("forget me");
    edit().setText(s("forget me"));
    // Shift+Delete removes the entry, so indexOf returns -1, and also empties the box.
    key(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(core.history.indexOf(s("forget me")), -1);
    EXPECT_EQ(edit().text(), QString());

    // Shift+F8 puts the path of a path keyword into the box.
    keyword("docs", "~/Documents");
    edit().setText(s("docs"));
    // For a keyword whose command is a path, Shift+F8 replaces the box with that path; for plain
    // words it only toasts.
    key(Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(edit().text(), s("~/Documents"));
    edit().setText(s("plain words"));
    key(Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(window->lastToast(), s("Current input does not have a file/folder path"));

    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(window->lastToast(), s("The settings dialog is not available yet"));
    key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(window->lastToast(), s("Notes are not available yet"));

    // Ctrl+F5 is the menu's "Reload Skin", not F5's full list.
    history("alpha one");
    edit().clear();
    type("zzz"); // nothing listed
    ASSERT_FALSE(window->pane().isVisible());
    // With nothing listed the pane is hidden; after Ctrl+F5 the last toast is still the earlier
    // Ctrl+N one and the pane stays hidden, so Ctrl+F5 neither toasts nor lists everything as F5
    // does.
    key(Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(window->lastToast(), s("Notes are not available yet")) << "it toasts nothing";
    EXPECT_FALSE(window->pane().isVisible());
}

// "My Report.odt" becomes the keyword "myreport": lower case, with neither the space nor the
// extension; its command is the full file path, and the ini file holds it right after the drop.
TEST_F(WindowTest, ADroppedFileBecomesAKeyword) {
    open();
    const QString file = dir.root() + s("/My Report.odt");
    lorvanta::test::writeFile(file, "x");
    window->addDroppedPath(file);
    const TExeWord* w = core.store.FindKeyword(s("myreport"), true);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->command, file);
    EXPECT_TRUE(lorvanta::test::readFile(dir.file(s("lorvanta.ini"))).contains("keywords=myreport"))
        << "saved at once";
}

// Ctrl+Return opens the editor with the box's text. The box gets the focus back before typing,
// since the editor took it. Typing "o" at position 1 makes both texts "go first", and the editor's
// caret follows to 2. executeEdit runs the text it carries, "g edited", not the box's.
TEST_F(WindowTest, CtrlEnterOpensTheEditorWhichRunsItsText) {
    keyword("g", "https://www.google.com/search?q=$U$");
    open();
    edit().setText(s("g first"));
    key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(window->pane().editShown());
    EXPECT_EQ(window->pane().editText(), s("g first"));
    window->activateWindow(); // back in the box
    edit().setFocus();
    QApplication::processEvents(); // the activation asked for
    ASSERT_TRUE(edit().hasFocus());
    edit().setCursorPosition(1);
    type("o");
    EXPECT_EQ(window->pane().editText(), s("go first")) << "the editor follows the box";
    EXPECT_EQ(window->pane().editCaret(), 2) << "and its caret";
    Q_EMIT window->pane().executeEdit(s("g edited"));
    EXPECT_EQ(launches(), QStringList{s("shellExecute file=https://www.google.com/search?q=edited "
                                        "parameters= folder= show=normal")});
}

// DoExecute on a "$EDIT$" keyword while the window is hidden shows the window and opens the editor
// with the whole input; nothing is launched and no toast is left.
TEST_F(WindowTest, TheEditCommandOpensTheEditorOnTheInput) {
    keyword("ed", "$EDIT$");
    open();
    window->hide();
    edit().setText(s("ed draft"));
    window->engine().execution.DoExecute(edit().text());
    EXPECT_TRUE(window->isVisible()) << "brought to the front";
    ASSERT_TRUE(window->pane().editShown());
    EXPECT_EQ(window->pane().editText(), s("ed draft"));
    EXPECT_TRUE(launches().isEmpty());
    EXPECT_EQ(window->lastToast(), QString());
}

// The window is hidden and the box loses the focus, so the following setText comes from outside.
// With externaltext it is taken over: the caret goes to its end, 3, and the list is rebuilt for
// it. The second outside text leaves the list as it was.
TEST_F(WindowTest, TextWrittenByOthersIsTakenOverOnceWithExternaltext) {
    core.setup.externaltext = true;
    history("alpha");
    open();
    window->hide(); // nothing of ours has the focus
    QCoreApplication::processEvents();
    edit().clearFocus();
    ASSERT_FALSE(edit().hasFocus());
    edit().setText(s("alp"));
    EXPECT_EQ(edit().text(), s("alp"));
    EXPECT_EQ(edit().cursorPosition(), 3) << "taken over as if set by the program";
    EXPECT_EQ(window->engine().list.rows().texts(),
              (QStringList{s("===== History ====="), s("alpha")}))
        << "and the list follows it";
    edit().setText(s("zzz"));
    EXPECT_EQ(window->engine().list.rows().texts(),
              (QStringList{s("===== History ====="), s("alpha")}))
        << "only the first outside text is taken over";
}

// Typing the folder prefix completes to the "tools" folder with a trailing slash, and Return opens
// it. The input then stays selected, so typing "gm" replaces it; that completion carries no file
// item, so the folder is no longer current and Return runs the keyword.
TEST_F(WindowTest, TypingOnDropsACurrentItemTheTextNoLongerNames) {
    keyword("gmail", "https://mail.google.com/");
    const QString tools = dir.root() + s("/tools");
    QDir().mkpath(tools);
    open();

    // A completed folder is opened; the next input completes to a keyword.
    type((dir.root() + s("/too")).toUtf8().constData());
    ASSERT_EQ(edit().text(), tools + u'/');
    key(Qt::Key_Return);
    ASSERT_EQ(launches().size(), 1);
    ASSERT_EQ(selected(), edit().text()) << "the input stays selected after a run";
    dir.fake.clearCalls();
    type("gm");
    ASSERT_EQ(edit().text(), s("gmail"));
    EXPECT_EQ(current(), nullptr) << "a completion without a file item clears the current item";
    key(Qt::Key_Return);
    EXPECT_EQ(launches(), QStringList{s("shellExecute file=https://mail.google.com/ parameters= "
                                        "folder= show=normal")});
}

// With autofuzz and autoshort off no suggestion takes the place of the dropped item. "x" replaces
// the selected tail, leaving "Firx", whose capital F came from the completion; the item is dropped
// and Return launches nothing naming Firefox.
TEST_F(WindowTest, TypingPastAnIndexedCompletionForgetsItsItem) {
    core.setup.autofuzz = 0;
    core.setup.autoshort = 0;
    indexed({"Firefox Web Browser"});
    open();
    type("fir");
    ASSERT_EQ(edit().text(), s("Firefox Web Browser"));
    ASSERT_NE(current(), nullptr);
    type("x");
    EXPECT_EQ(edit().text(), s("Firx")) << "the completion gave the case";
    EXPECT_EQ(current(), nullptr);
    key(Qt::Key_Return);
    for (const QString& call : launches())
        EXPECT_FALSE(call.contains(s("Firefox"))) << call.toStdString();
}

// The first source in autoorder that completes wins. "firewall " has a trailing space since its
// command holds $P$. Among the indexed items the shorter rest wins: "efox" over "ewall
// Configuration", so "Firefox".
TEST_F(WindowTest, CompletionTakesTheFirstSourceOfAutoorderThatCompletes) {
    // The index rule of the shortest rest applies among indexed items only.
    struct Case {
        const char* autoorder;
        const char* expected;
    } cases[] = {
        {"Keywords,\"Indexed items\",History,\"File system\"", "firewall "},
        {"History,\"Indexed items\",Keywords,\"File system\"", "fire drill"},
        {"\"Indexed items\",Keywords,History,\"File system\"", "Firefox"},
    };
    keyword("firewall", "fw $P$");
    history("fire drill");
    indexed({"Firewall Configuration", "Firefox"});
    open();
    for (const Case& c : cases) {
        core.setup.autoorder = s(c.autoorder);
        edit().clear();
        type("fir");
        EXPECT_EQ(edit().text(), s(c.expected)) << c.autoorder;
    }
}

// With stayontop and auto-hide off, Escape neither hides the window nor resets a partly selected
// search; it activates the window that was in front. The fake records the handle 0x3a00007 in
// decimal, 60817415.
TEST_F(WindowTest, EscapeHandsTheFocusBackToTheWindowInFrontBeforeTheLauncher) {
    core.setup.stayontop = true;
    core.setup.hide = false;
    dir.fake.activeWindow = 0x3a00007;
    open();
    window->showAndFocus();
    type("abc");
    edit().setSelection(1, 2); // partly selected: not cleared
    dir.fake.clearCalls();
    key(Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(edit().text(), s("abc")) << "the search is not reset";
    EXPECT_EQ(dir.fake.calls(), QStringList{s("activateWindow 60817415")});

    // Shown again while the launcher itself is in front: the earlier window stays.
    dir.fake.activeWindow = window->internalWinId();
    window->showAndFocus();
    dir.fake.clearCalls();
    key(Qt::Key_Escape);
    EXPECT_EQ(dir.fake.calls(), QStringList{s("activateWindow 60817415")});

    // A window closed since is forgotten.
    dir.fake.goneWindows = {0x3a00007};
    key(Qt::Key_Escape);
    EXPECT_EQ(window->previousWindow().handle(), 0u);

    // With auto-hide on, Escape hides the window and activates no other window.
    core.setup.hide = true;
    dir.fake.goneWindows.clear();
    dir.fake.clearCalls();
    key(Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible()) << "with auto-hide it hides as usual";
    EXPECT_TRUE(dir.fake.calls().filter(s("activateWindow")).isEmpty());
}

// "$GW$" remembers the window in front the same way, passing over none and
// the program's own.
TEST_F(WindowTest, GrabbingTheWindowInFrontPassesOverTheLaunchersOwn) {
    // Before bind the call has no window to fill; after it, 0x1c00003 is remembered. A handle of 0
    // and the launcher's own window id are both passed over, so the earlier handle stays;
    // streaming the handle names the failing case.
    open();
    DesktopExpansionServices desktop;
    desktop.rememberForegroundWindow(); // before the window is bound: nothing
    desktop.bind(*window, window->previousWindow(), dir.fake.platform().sound);
    dir.fake.activeWindow = 0x1c00003;
    desktop.rememberForegroundWindow();
    EXPECT_EQ(window->previousWindow().handle(), 0x1c00003u);
    for (platform::WindowHandle ignored : {platform::WindowHandle(0), window->internalWinId()}) {
        dir.fake.activeWindow = ignored;
        desktop.rememberForegroundWindow();
        EXPECT_EQ(window->previousWindow().handle(), 0x1c00003u) << ignored;
    }
}

// With autofuzz 1 the misspelt "frfox" gets the fuzzy suggestion "firefox". Backspace and Delete
// each look for it again, and it is still found for "frfo" and "frf"; at "fr" there is none and
// nothing is current.
TEST_F(WindowTest, ErasingWhileASuggestionIsCurrentLooksForOneAgain) {
    core.setup.autofuzz = 1;
    keyword("thunderbird", "x");
    keyword("firefox", "y");
    open();
    type("frfox");
    ASSERT_EQ(fuzzyName(), s("firefox"));
    key(Qt::Key_Backspace);
    EXPECT_EQ(edit().text(), s("frfo"));
    EXPECT_EQ(fuzzyName(), s("firefox")) << "Backspace looks for the suggestion again";
    key(Qt::Key_Left);
    // Left puts the caret before the final "o", so Delete removes it: "frfo" becomes "frf".
    key(Qt::Key_Delete);
    EXPECT_EQ(edit().text(), s("frf"));
    EXPECT_EQ(fuzzyName(), s("firefox")) << "and so does Delete";
    key(Qt::Key_Backspace);
    EXPECT_EQ(edit().text(), s("fr"));
    EXPECT_EQ(current(), nullptr) << "too short for a suggestion";
}

// With the caret at the end and nothing selected, "/" is just typed and the folder's entry "inner"
// is not completed.
TEST_F(WindowTest, SlashWithoutASelectionIsTypedWithoutCompleting) {
    const QString base = dir.root() + s("/base");
    QDir().mkpath(base + s("/inner"));
    open();
    edit().setText(base);
    edit().setCursorPosition(int(base.size()));
    type("/");
    EXPECT_EQ(edit().text(), base + u'/') << "no completion to the folder's first entry";
    EXPECT_FALSE(edit().hasSelectedText());

    // With a completed tail selected, "/" accepts it and follows it.
    core.setup.autofilesystem = true;
    edit().clear();
    const QString file = dir.root() + s("/notes.txt");
    lorvanta::test::writeFile(file, "x");
    type((dir.root() + s("/no")).toUtf8().constData());
    ASSERT_EQ(edit().text(), file);
    type("/");
    EXPECT_EQ(edit().text(), file + u'/');
}

// The fixed list size is the default here. "alphz" matches nothing, so the empty list hides the
// pane, and asking for the list with Down still shows nothing.
TEST_F(WindowTest, AListWithoutRowsHidesThePane) {
    history("alpha one");
    ASSERT_TRUE(core.setup.listfixedsize);
    open();
    type("alp");
    ASSERT_TRUE(window->pane().isVisible());
    type("hz");
    EXPECT_TRUE(window->engine().list.rows().empty());
    EXPECT_FALSE(window->pane().isVisible()) << "no empty box under the input";
    key(Qt::Key_Down); // the list asked for by key: still nothing to show
    EXPECT_FALSE(window->pane().isVisible());
}

// Without a fixed size the pane holds 3 rows, the header and two entries. perRow is the larger of
// the first row's size hint and the font height plus 4; the pane must stay below 6 such rows, so
// it is not sized for maxvisible rows.
TEST_F(WindowTest, ARefreshedListIsAsHighAsItsRowsWithoutFixedSize) {
    core.setup.listfixedsize = false;
    history("alpha one");
    history("alpha two");
    open();
    type("alp");
    ASSERT_TRUE(window->pane().isVisible());
    const int rows = window->pane().list().count();
    ASSERT_EQ(rows, 3);
    const int perRow =
        std::max(window->pane().list().sizeHintForRow(0), window->fontMetrics().height() + 4);
    EXPECT_LT(window->pane().height(), perRow * 6) << "not " << core.setup.maxvisible << " rows";
}

// A refresh for "aftercommand" keeps the shown text in place above the refreshed list, and with no
// rows left the pane stays visible for that text.
TEST_F(WindowTest, ARefreshLeavesAShownTextInPlace) {
    history("alpha one");
    open();
    type("alp");
    window->showInfoText(s("command output"), false);
    window->refreshListQuietly(s("aftercommand"));
    EXPECT_TRUE(window->pane().infoShown()) << "the list refreshes under the text";
    type("zz"); // no rows: the pane stays for the text
    EXPECT_TRUE(window->pane().isVisible());
    EXPECT_TRUE(window->pane().infoShown());
}

// A command's output shown focused keeps the focus through the refresh that
// ends the command; any other refresh brings it back to the input box.
TEST_F(WindowTest, TheRefreshAfterACommandLeavesTheFocusWhereItIs) {
    history("alpha one");
    open();
    type("alp");
    // True when the widget with the focus is the pane or inside it.
    const auto inPane = [&] { return window->pane().isAncestorOf(QApplication::focusWidget()); };
    window->showInfoText(s("command output"), true);
    QApplication::processEvents(); // the activation the text box asked for
    ASSERT_TRUE(inPane());
    window->refreshListQuietly(s("aftercommand"));
    QApplication::processEvents();
    EXPECT_TRUE(inPane()) << "the output keeps the focus";
    window->refreshListQuietly(QString());
    QApplication::processEvents();
    EXPECT_TRUE(edit().hasFocus());
}

// The rebuild after the typing pause is for the input box with the focus;
// nothing of a key's release happens while the program closes.
TEST_F(WindowTest, TheListFollowsTheInputOnlyWithItsFocusAndNotWhileClosing) {
    // listTimerFired is called directly instead of waiting the 300 ms. With the box unfocused it
    // shows nothing; with the focus back it shows the list.
    history("alpha one");
    core.setup.autodelay = 300;
    open();
    QApplication::processEvents(); // the activation asked for
    type("alp");
    ASSERT_FALSE(window->pane().isVisible());
    edit().clearFocus();
    window->controller().listTimerFired();
    EXPECT_FALSE(window->pane().isVisible()) << "the focus is elsewhere";
    edit().setFocus();
    window->controller().listTimerFired();
    EXPECT_TRUE(window->pane().isVisible());

    // After setClosing, with no delay, neither the typing and the key's release nor the timer
    // shows the list.
    window->hideList();
    core.setup.autodelay = 0;
    window->setClosing();
    edit().clear();
    type("alp");
    EXPECT_FALSE(window->pane().isVisible()) << "no refresh on the key's release";
    window->controller().listTimerFired();
    EXPECT_FALSE(window->pane().isVisible());
}

// The editor is found by its object name. Escape with its caret at 2 closes it, gives the focus
// back to the box with the caret also at 2, and lists again for the box's text.
TEST_F(WindowTest, EscapeInTheEditorGivesTheBoxItsCaretAndTheList) {
    history("alpha one");
    open();
    edit().setText(s("alpha"));
    key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(window->pane().editShown());
    auto* editor = window->pane().findChild<QPlainTextEdit*>(s("MultiEdit"));
    ASSERT_NE(editor, nullptr);
    QTextCursor caret = editor->textCursor();
    caret.setPosition(2);
    editor->setTextCursor(caret);
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents(); // the activation asked for
    EXPECT_FALSE(window->pane().editShown());
    EXPECT_TRUE(edit().hasFocus());
    EXPECT_EQ(edit().cursorPosition(), 2);
    EXPECT_TRUE(window->pane().isVisible()) << "the list follows the input again";
    EXPECT_EQ(window->engine().list.rows().texts(),
              (QStringList{s("===== History ====="), s("alpha one")}));
}

// A pane hidden by a command forgets its rows: their numbers take nothing.
TEST_F(WindowTest, AHiddenListTakesNoRowsByNumber) {
    // After hideListPane, taking numbered row 1 leaves the typed text as it is, although a row
    // existed before.
    history("beta one");
    core.setup.launchusingalt = true;
    open();
    type("bet");
    key(Qt::Key_Down);
    ASSERT_TRUE(window->pane().isVisible());
    window->hideListPane();
    edit().setText(s("typed"));
    window->takeNumberedRow(1);
    EXPECT_EQ(edit().text(), s("typed"));
}

// A row taken from the list gives the box its icon and description; once the
// box is emptied they go with it, however it was emptied.
TEST_F(WindowTest, EmptyingTheBoxAfterTakingARowDropsItsIconAndDescription) {
    // A 32 by 32 green PNG is written and used as the keyword's icon, so a loaded icon shows as a
    // non-null item icon.
    const QString png = dir.root() + s("/green.png");
    QImage green(32, 32, QImage::Format_ARGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(png));
    history("garden one");
    history("garden two");
    auto w = std::make_unique<TExeWord>();
    w->keywords = s("garden");
    w->command = s("https://example.org/?q=$W$");
    w->comment = s("Plants and seeds");
    w->iconpath = png;
    core.store.append(std::move(w));
    core.store.rebuildTagList();
    open();
    // The window is made active so the focus can pass between the list and the box.
    QApplication::setActiveWindow(window.get()); // the list and the box trade the focus
    edit().setFocus();
    InputIcon& icon = window->inputIcon();
    const struct {
        const char* how;
        std::function<void()> empty;
    } ways[] = {
        {"select all, backspace",
         [&] {
             key(Qt::Key_A, Qt::ControlModifier);
             key(Qt::Key_Backspace);
         }},
        {"select all, delete",
         [&] {
             key(Qt::Key_A, Qt::ControlModifier);
             key(Qt::Key_Delete);
         }},
        {"backspace to the start",
         [&] {
             key(Qt::Key_End);
             while (!edit().text().isEmpty())
                 key(Qt::Key_Backspace);
         }},
        {"cut",
         [&] {
             key(Qt::Key_A, Qt::ControlModifier);
             key(Qt::Key_X, Qt::ControlModifier);
         }},
    };
    // Each way starts over: "garden " is typed and Down takes the first row, bringing the
    // keyword's comment as hint and its icon, which is waited for up to 5000 ms. Escape in the
    // list returns to the box with the row kept, and after emptying, the current item, hint and
    // icon must all be gone.
    for (const auto& way : ways) {
        edit().clear();
        type("garden ");
        key(Qt::Key_Down); // into the list, its first row taken
        ResultList& list = window->pane().list();
        ASSERT_TRUE(list.hasFocus()) << way.how;
        ASSERT_TRUE(edit().text().startsWith(s("garden "))) << way.how;
        ASSERT_EQ(window->titleLine().hint(), s("Plants and seeds")) << way.how;
        ASSERT_TRUE(test::waitUntil([&] { return !icon.itemIcon().isNull(); }, 5000)) << way.how;
        QTest::keyClick(&list, Qt::Key_Escape); // back to the box, the row kept
        ASSERT_TRUE(edit().hasFocus()) << way.how;
        way.empty();
        ASSERT_TRUE(edit().text().isEmpty()) << way.how;
        EXPECT_EQ(current(), nullptr) << way.how;
        EXPECT_EQ(window->titleLine().hint(), QString()) << way.how;
        EXPECT_TRUE(icon.itemIcon().isNull()) << way.how;
    }
}

// Only the rows of a folder's contents lose the path above the folder's
// parent, and only when the folder's path is long; other rows show whole.
TEST_F(WindowTest, OnlyTheContentsOfALongFolderAreShortened) {
    // The folder path and the history URL both exceed the limit of the input's width divided by
    // 9.5 characters; for example a 380 pixel wide input gives 40.
    const QString deep = dir.root() + s("/projects/launcher/source/pane/list");
    ASSERT_TRUE(QDir().mkpath(deep));
    QFile file(deep + s("/rows.cpp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString url = s("https://example.org/projects/launcher/source/pane/issues/123");
    history(url.toUtf8().constData());
    open();
    const int limit = int(window->design().input.width() / 9.5);
    ASSERT_GT(deep.size() + 1, limit) << "the folder's path is long for the box";
    ASSERT_GT(url.size(), limit);
    ResultList& list = window->pane().list();
    const auto shownRows = [&] {
        QStringList shown;
        for (int row = 0; row < list.count(); ++row)
            if (!list.isHeader(row)) shown << list.shownText(row);
        return shown;
    };

    // The URL row is long, but it is not a folder's contents and so shows whole.
    type("https://example");
    key(Qt::Key_Down);
    ASSERT_TRUE(window->pane().isVisible());
    EXPECT_TRUE(shownRows().contains(url)) << shownRows().join(u'|').toStdString();

    edit().setFocus();
    edit().setText(deep + u'/');
    // Ctrl+E lists the folder's contents; the path above the folder's parent "pane" is shown as
    // "...".
    key(Qt::Key_E, Qt::ControlModifier); // the folder's contents
    ASSERT_TRUE(window->pane().isVisible());
    EXPECT_EQ(shownRows(), QStringList{s("... pane/list/rows.cpp")});
}
