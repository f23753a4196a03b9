// The input-assist picker on the real launcher window, offscreen: real key
// events into the input box and the picker.

#include "app/launcherwindow.h"
#include "core/list/sources.h"
#include "pane/assist/assistpicker.h"
#include "pane/resultpane.h"
#include "testsupport.h"
#include "windowparts.h"

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

using namespace lorvanta;
using lorvanta::test::s;
using lorvanta::test::waitUntil;

namespace {

// WindowParts supplies core, dir and window. The helpers below fill the keyword store and history
// before the window opens.
struct AssistWindowTest : ::testing::Test, test::WindowParts {
    void keyword(const char* names, const char* command, const char* tags = "") {
        auto w = std::make_unique<TExeWord>();
        w->keywords = s(names);
        w->command = s(command);
        // The third argument fills the keyword's group, and the "fast" tag in it decides whether
        // Enter runs the keyword.
        w->group = s(tags);
        core.store.append(std::move(w));
        // Tags are rebuilt after each append, so every keyword's tags are known when the window
        // opens.
        core.store.rebuildTagList();
    }
    void history(const char* text) {
        core.history.AddToHistory(s(text), nullptr, false, core.setup);
    }
    // Two keywords and two history entries. "notepad" matches a keyword and is what the first mode
    // lists, and the URL is what the url mode lists.
    void open() {
        keyword("google", "https://www.google.com/search?q=$P$", "web");
        keyword("notepad", "gedit", "fast");
        history("notepad");
        history("https://example.org");
        openWindow(ListSources{});
    }
    QLineEdit& edit() { return window->input(); }
    AssistPicker* picker() { return window->assistPicker(); }
    bool pickerShown() { return picker() && picker()->isVisible(); }
    // Ctrl+Space where the focus is; the picker comes a moment later.
    void ctrlSpace(QWidget* on) { QTest::keyClick(on, Qt::Key_Space, Qt::ControlModifier); }
    // The picker appears asynchronously, so this waits until it is visible before any key is sent.
    void openPicker() {
        ctrlSpace(&edit());
        ASSERT_TRUE(waitUntil([this] { return pickerShown(); }));
    }
    // Keys go to the picker's list, which holds the focus while the picker is open.
    void pickerKey(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(&picker()->list(), k, m);
    }
    // Launch requests recorded by the fake platform, filtered to shellExecute.
    QStringList launches() { return dir.fake.calls().filter(s("shellExecute")); }
};

} // namespace

TEST_F(AssistWindowTest, CtrlSpaceOpensThePickerInsideTheWindowJustBelowTheInput) {
    open();
    openPicker();
    AssistPicker& p = *picker();
    EXPECT_EQ(p.window(), window.get()) << "a child of the launcher, not a window of its own";
    EXPECT_FALSE(p.isWindow());
    // The input's bottom-left corner, mapped into window coordinates.
    const QPoint below = edit().mapTo(window.get(), QPoint(0, edit().height()));
    EXPECT_EQ(p.pos(), below);
    EXPECT_TRUE(window->rect().contains(p.geometry())) << "the window makes room for it";
    EXPECT_EQ(p.label(), s("> history:keywords"));
    EXPECT_EQ(p.rows(), QStringList{s("notepad")});
    EXPECT_EQ(p.currentRow(), -1) << "no row selected at first";
    EXPECT_TRUE(p.isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(p.list().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(window->lastToast().contains(s("not available")));
}

TEST_F(AssistWindowTest, CtrlSpaceInThePickerMovesToTheNextMode) {
    open();
    openPicker();
    pickerKey(Qt::Key_Space, Qt::ControlModifier);
    // Ctrl+Space inside the picker steps to the next mode, and the label changes once it has.
    ASSERT_TRUE(waitUntil([this] { return picker()->label() == s("> history:url"); }));
    EXPECT_EQ(picker()->rows(), QStringList{s("https://example.org")});
    EXPECT_TRUE(pickerShown());
}

TEST_F(AssistWindowTest, EnterFillsTheInputWithTheChosenKeyword) {
    open();
    edit().setText(s("goo"));
    openPicker();
    // With text already in the input, the picker opens in match mode on that text.
    EXPECT_EQ(picker()->label(), s("> match:goo"));
    pickerKey(Qt::Key_Down);
    EXPECT_EQ(picker()->currentRow(), 0);
    pickerKey(Qt::Key_Return);
    EXPECT_FALSE(pickerShown());
    // The keyword is followed by a blank, and the caret sits after it at position 7.
    EXPECT_EQ(edit().text(), s("google "));
    EXPECT_EQ(edit().cursorPosition(), 7);
    EXPECT_TRUE(edit().hasFocus());
    EXPECT_TRUE(launches().isEmpty()) << "a keyword without the fast tag only fills in";
}

TEST_F(AssistWindowTest, EnterOnAFastKeywordRunsItButASoftChoiceOnlyFillsIn) {
    open();
    openPicker();
    // Down selects "notepad", and Right fills the input without running it, even though the
    // keyword has the fast tag.
    pickerKey(Qt::Key_Down);
    pickerKey(Qt::Key_Right);
    EXPECT_FALSE(pickerShown());
    EXPECT_EQ(edit().text(), s("notepad"));
    EXPECT_TRUE(launches().isEmpty());

    edit().clear();
    openPicker();
    pickerKey(Qt::Key_Down);
    // Return on the same fast keyword runs its command.
    pickerKey(Qt::Key_Return);
    ASSERT_EQ(launches().size(), 1);
    EXPECT_TRUE(launches().first().contains(s("file=gedit"))) << launches().first().toStdString();
}

TEST_F(AssistWindowTest, EscapeAndBackspaceWithoutARowCloseThePicker) {
    open();
    const QSize before = window->size();
    openPicker();
    pickerKey(Qt::Key_Escape);
    EXPECT_FALSE(pickerShown());
    EXPECT_TRUE(edit().hasFocus());
    EXPECT_EQ(window->size(), before) << "the room made for the picker is given back";

    openPicker();
    pickerKey(Qt::Key_Down);
    // With a row selected, Backspace leaves the picker open.
    pickerKey(Qt::Key_Backspace);
    EXPECT_TRUE(pickerShown()) << "Backspace on a row stays";
    pickerKey(Qt::Key_Escape);
    // Reopened with no row selected, Backspace closes it.
    openPicker();
    pickerKey(Qt::Key_Backspace);
    EXPECT_FALSE(pickerShown());
}

TEST_F(AssistWindowTest, IncognitoOptionIKeepsCtrlSpaceQuiet) {
    core.setup.incognito = true;
    core.setup.incognitoconfig = s("i");
    open();
    // Opened directly rather than by key; with incognito option "i", nothing appears.
    window->openInputAssist(false);
    EXPECT_FALSE(pickerShown());
}

TEST_F(AssistWindowTest, TheEditorGetsThePickerInsideItAndTheChosenKeyword) {
    open();
    edit().setText(s("goo"));
    window->openExpandedEdit();
    window->pane().focusEditor();
    QWidget* editor = window->focusWidget();
    ASSERT_TRUE(editor && window->pane().isAncestorOf(editor));
    window->openInputAssist(true);
    ASSERT_TRUE(pickerShown());
    // The picker sits 25 design pixels below the editor's top, scaled and rounded to nearest. At
    // scale 1.5, 37.5 + 0.5 gives 38.
    const int offset = int(25 * window->designScale() + 0.5);
    EXPECT_EQ(picker()->pos(), editor->mapTo(window.get(), QPoint(0, offset)));
    pickerKey(Qt::Key_Down);
    pickerKey(Qt::Key_Return);
    EXPECT_FALSE(pickerShown());
    EXPECT_EQ(window->pane().editText(), s("google "));
}

TEST_F(AssistWindowTest, HidingTheLauncherClosesThePicker) {
    test::ShellParts shellParts;
    shellParts.core.setup.hide = true;
    shellParts.startShell(false);
    LauncherWindow& w = *shellParts.window;
    // The condition is never true, so this waits the full 300 ms before asking for the picker.
    waitUntil([] { return false; }, 300); // past the lock after a show
    w.openInputAssist(false);
    ASSERT_TRUE(w.assistPicker() && w.assistPicker()->isVisible());
    w.hideWindow();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.assistPicker()->isVisible());
}
