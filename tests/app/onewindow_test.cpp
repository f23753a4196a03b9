// The launcher is one top-level window: the pane with the list, the text box
// and the editor lives inside it, so a tiling window manager or a Wayland
// compositor sees one floating window and the keys stay in the input box
// until the user moves into the list. Real key events and mouse clicks on
// Qt's offscreen platform, against the recording platform.

#include "app/launcherwindow.h"
#include "appearance/widgets/titlewidgets.h"
#include "commands/engine.h"
#include "pane/resultpane.h"
#include "testsupport.h"
#include "windowparts.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

using namespace lorvanta;
using lorvanta::test::s;

namespace {

struct OneWindow : ::testing::Test, test::WindowParts {
    void open() {
        openWindow(ListSources{});
        QApplication::setActiveWindow(window.get());
        window->input().setFocus();
    }
    void history(const char* text) {
        core.history.AddToHistory(s(text), nullptr, false, core.setup);
    }
    QLineEdit& edit() { return window->input(); }
    ResultList& list() { return window->pane().list(); }
    // Keys as the user types them: to whatever has the focus.
    void typeWhereFocused(const char* text) {
        QTest::keyClicks(QApplication::focusWidget(), s(text));
    }
    void keyWhereFocused(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
    }
    QStringList launches() { return dir.fake.calls().filter(s("shellExecute")); }
    QList<QWidget*> shownTopLevels() {
        QList<QWidget*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowType() != Qt::ToolTip) shown.append(w);
        return shown;
    }
    // Two history rows under their header: "beta one" first.
    void twoRows() {
        history("beta two");
        history("beta one");
    }
};

} // namespace

TEST_F(OneWindow, ThePaneLivesInTheWindowWhichGrowsAndShrinksWithIt) {
    twoRows();
    open();
    const QRect input = window->inputFrame();
    const int alone = window->height();
    typeWhereFocused("bet");
    ASSERT_TRUE(window->pane().isVisible());
    EXPECT_FALSE(window->pane().isWindow());
    EXPECT_EQ(window->pane().window(), window.get());
    EXPECT_EQ(shownTopLevels(), QList<QWidget*>{window.get()}) << "one window on the screen";
    EXPECT_GT(window->height(), alone + window->pane().height() - 1);
    EXPECT_TRUE(window->geometry().contains(window->pane().geometry().translated(window->pos())));
    EXPECT_EQ(window->inputFrame(), input) << "the input box stays where it is";

    window->hideList();
    EXPECT_EQ(window->height(), alone) << "the room goes back";
    EXPECT_EQ(window->inputFrame(), input);
}

// Near the bottom of the screen the pane goes above the input box, which
// stays where the user looks; the window grows upwards.
TEST_F(OneWindow, WithoutRoomBelowThePaneGoesAboveAndTheInputStays) {
    twoRows();
    open();
    const QRect screen = window->screen()->availableGeometry();
    window->moveInputTo(QPoint(screen.left() + 40, screen.bottom() - window->height() - 4));
    const QRect input = window->inputFrame();
    typeWhereFocused("bet");
    ASSERT_TRUE(window->pane().isVisible());
    EXPECT_LT(window->pane().geometry().bottom(), input.top() - window->pos().y());
    EXPECT_EQ(window->inputFrame(), input);
    window->hideList();
    EXPECT_EQ(window->inputFrame(), input);
    EXPECT_EQ(window->pos(), input.topLeft());
}

// Typing goes on into the box while the list shows; only Down (or a click)
// moves into the list. Escape there hides at once, as for a box without a
// whole selection.
TEST_F(OneWindow, KeysGoToTheBoxWhileTheListShowsAndEscapeHidesInOnePress) {
    twoRows();
    open();
    typeWhereFocused("be");
    ASSERT_TRUE(window->pane().isVisible());
    typeWhereFocused("ta two");
    EXPECT_EQ(edit().text().left(8), s("beta two"));
    EXPECT_TRUE(edit().hasFocus());
    edit().setText(s("beta"));
    edit().setCursorPosition(4);
    window->showList(InputView::ListFocus::Keep);
    ASSERT_TRUE(window->pane().isVisible());
    keyWhereFocused(Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible()) << "one press";

    open();
    edit().setText(s("bet"));
    edit().setCursorPosition(3);
    keyWhereFocused(Qt::Key_Down);
    EXPECT_TRUE(list().hasFocus()) << "Down moves into the list";
}

// The list's own keys take its row into the box; only Enter and the double
// click run it, and only with `itemquicklaunch`.
TEST_F(OneWindow, ListKeysTakeTheRowAndOnlyEnterAndTheDoubleClickRunIt) {
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool quickLaunch;
        bool runs;
        bool editor;
        bool caretAtEnd;
    } cases[] = {
        {"Left", Qt::Key_Left, Qt::NoModifier, true, false, false, true},
        {"Right", Qt::Key_Right, Qt::NoModifier, true, false, false, true},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, true, false, true, false},
        {"F10", Qt::Key_F10, Qt::NoModifier, true, false, true, true},
        {"Enter", Qt::Key_Return, Qt::NoModifier, true, true, false, false},
        {"Enter without itemquicklaunch", Qt::Key_Return, Qt::NoModifier, false, false, false,
         false},
    };
    twoRows();
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.fake.clearCalls();
        window->dismissCustomElements();
        core.setup.itemquicklaunch = c.quickLaunch;
        edit().setFocus();
        edit().setText(s("bet"));
        edit().setCursorPosition(3);
        keyWhereFocused(Qt::Key_Down);
        ASSERT_TRUE(list().hasFocus());
        QTest::keyClick(&list(), c.key, c.modifiers);
        EXPECT_EQ(edit().text(), s("beta one"));
        EXPECT_EQ(!launches().isEmpty(), c.runs) << launches().join(u'\n').toStdString();
        EXPECT_EQ(window->pane().editShown(), c.editor);
        if (c.editor) {
            EXPECT_EQ(window->pane().editText(), s("beta one"));
            continue;
        }
        EXPECT_TRUE(edit().hasFocus()) << "back in the box";
        if (c.caretAtEnd) {
            EXPECT_FALSE(edit().hasSelectedText());
            EXPECT_EQ(edit().cursorPosition(), 8);
        }
    }
}

TEST_F(OneWindow, AClickSelectsARowAndADoubleClickRunsIt) {
    twoRows();
    open();
    typeWhereFocused("bet");
    ASSERT_TRUE(window->pane().isVisible());
    const QRect second = list().visualItemRect(list().item(2));
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(list().currentRow(), 2);
    EXPECT_TRUE(launches().isEmpty()) << "a click only selects";
    QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(launches(),
              QStringList{s("shellExecute file=beta parameters=two folder= show=normal")});
}

// A frameless tool window: kept out of the task bar and floating on tiling
// window managers; on top of others only with `stayontop`; without a stored
// place, centred in the upper third of the screen.
TEST_F(OneWindow, AFramelessToolWindowOnTopOnlyWhenAskedAndPlacedHigh) {
    for (const bool onTop : {false, true}) {
        SCOPED_TRACE(onTop);
        core.setup.stayontop = onTop;
        open();
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
        EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(flags.testFlag(Qt::WindowStaysOnTopHint), onTop);
    }
    ASSERT_LT(core.setup.posx, 0) << "no place stored by default";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect input = window->inputFrame();
    EXPECT_LE(std::abs(input.center().x() - screen.center().x()), 1);
    EXPECT_LT(input.center().y(), screen.top() + screen.height() / 3);
    EXPECT_GE(input.top(), screen.top());
}

// Unrecognised text is replaced on Enter by the list's first row only while
// the list shows it; the title line names that row first.
TEST_F(OneWindow, EnterTakesTheFirstRowOnlyWhileTheListShowsIt) {
    ASSERT_EQ(core.setup.unknownlaunchtype, 1);
    core.setup.autohistory = false; // "bet" stays as typed
    twoRows();
    open();
    for (const bool shown : {true, false}) { // what runs goes into the history
        SCOPED_TRACE(shown ? "the list shown" : "the list hidden");
        dir.fake.clearCalls();
        edit().clear();
        typeWhereFocused("bet");
        ASSERT_TRUE(window->pane().isVisible());
        if (!shown) window->hideList(); // as when the launcher lost the focus
        EXPECT_EQ(window->titleLine().hint().startsWith(s("[beta one]")), shown)
            << window->titleLine().hint().toStdString();
        keyWhereFocused(Qt::Key_Return);
        EXPECT_EQ(launches(), QStringList{shown ? s("shellExecute file=beta parameters=one "
                                                    "folder= show=normal")
                                                : s("shellExecute file=bet parameters= folder= "
                                                    "show=normal")});
    }
}
