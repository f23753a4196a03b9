/*
 * Tests the ShowHide logic that shows and hides the launcher, answers the application gaining and
 * losing focus, sets opacity and centres the window. Each test drives ShowHide and IdleInfo
 * through a RecordingView and VirtualTime. It then compares the ordered call names the view
 * logged, and its answer fields, with the expected ones. Time moves only when a test advances it,
 * so lock times and guards are crossed in exact millisecond steps. Table-driven tests reuse one
 * fixture for all their rows, so rows clear the log or advance time to keep one row's effects out
 * of the next.
 */
#include "core/settings/setup.h"
#include "showhidefakes.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace lorvanta;
using lorvanta::test::RecordingView;
using lorvanta::test::s;
using lorvanta::test::VirtualTime;

namespace {

// One Setup, clock and view shared by the IdleInfo and the ShowHide under test, rebuilt for every
// TEST_F.
struct ShowHideTest : ::testing::Test {
    // A fixed info syntax makes expanded information lines predictable. Marking the shell started
    // matters because deactivation and activation are ignored before start.
    ShowHideTest() {
        setup.infosyntax = s("INFO");
        shell.setStarted(true);
    }
    // Shows, hides and activations after the first show.
    void shownOnce() {
        shell.ManageShowHide(true);
        // A full second takes later calls past the show lock and the 150 ms deactivation guard.
        time.advance(1000);
        // Clearing the log leaves only what the call under test does.
        view.calls.clear();
    }

    // These must stay declared before idle and shell, which are built from references to them;
    // members are constructed in declaration order.
    lorvanta::Setup setup;
    VirtualTime time;
    RecordingView view;
    int expansions = 0;
    // Each expansion counts itself and appends the count, so "INFO" becomes "INFO1", then "INFO2".
    // Tests compare against syntax plus expansions to tell which expansion reached the input.
    IdleInfo idle{setup, view, time, [this](const QString& syntax) -> QString {
                      ++expansions;
                      return syntax + QString::number(expansions);
                  }};
    ShowHide shell{setup, view, time, idle};
};

// The default lock is longer than 100 ms and has run out at 100 + 131 = 231 ms after the first
// show. The message lock blocks at 60 ms and lets a show through at 71 ms.
TEST_F(ShowHideTest, ASecondShowWithinTheLockTimeDoesNothing) {
    shell.ManageShowHide(true);
    time.advance(100);
    shell.ManageShowHide(true);
    EXPECT_EQ(view.count("showMainWindow"), 1);
    EXPECT_EQ(shell.showState(), ShowHide::kShown);

    // Past the lock time a show runs again, and the lock time is the caller's.
    time.advance(131);
    // 231 ms after the first show, so past the default lock.
    shell.ManageShowHide(true);
    EXPECT_EQ(view.count("showMainWindow"), 2);
    time.advance(60);
    // The lock length is an argument of the call, so this show is measured against kMessageLockMs
    // instead of the default.
    shell.ManageShowHide(true, false, ShowHide::kMessageLockMs);
    EXPECT_EQ(view.count("showMainWindow"), 2) << "60 ms is within 70";
    time.advance(11);
    shell.ManageShowHide(true, false, ShowHide::kMessageLockMs);
    EXPECT_EQ(view.count("showMainWindow"), 3);
}

// Only 50 ms separate each step, well inside the show lock, yet the hide and the following show
// both run.
TEST_F(ShowHideTest, AHideBetweenTwoShowsAlwaysRuns) {
    shell.ManageShowHide(true);
    time.advance(50);
    shell.ManageShowHide(false);
    EXPECT_EQ(view.count("hideLauncher"), 1) << "a hide is never locked";
    EXPECT_EQ(shell.showState(), ShowHide::kHidden);
    time.advance(50);
    shell.ManageShowHide(true);
    EXPECT_EQ(view.count("showMainWindow"), 2) << "a show after a hide is not locked either";
    // lastShowHide is stamped with the moment of the latest show that ran.
    EXPECT_EQ(shell.lastShowHide(), time.now());
}

// With the closing flag set, none of the four entry points reaches the view.
TEST_F(ShowHideTest, NothingHappensWhileClosing) {
    shell.setClosing(true);
    shell.ManageShowHide(true);
    shell.ManageShowHide(false);
    shell.AppActivate();
    shell.AppDeactivate();
    EXPECT_TRUE(view.calls.isEmpty()) << view.calls.join(u',').toStdString();
}

// With these settings and a tray icon already present, a show logs exactly this sequence and takes
// the tray icon away.
TEST_F(ShowHideTest, ShowRunsItsStepsInOrder) {
    setup.stayontop = true;
    setup.autodropdown = true;
    setup.listbehaveslikedropdown = false;
    view.listBefore = true;
    // The icon is added first so the show has one to remove; the log is cleared so AddIcon's own
    // entries do not count.
    shell.AddIcon();
    view.calls.clear();
    shell.ManageShowHide(true);
    const QStringList expected = {
        s("rememberPreviousWindow"),     s("removeTrayIcon"),   s("makeLauncherTopmost"),
        s("keepNotesWindowOnTop"),       s("showMainWindow"),   s("showResultPane"),
        s("activateMainWindow"),         s("selectWholeInput"), s("showStartPage"),
        s("keepDialogsInFront topmost"), s("restoreSkinIcon"),
    };
    EXPECT_EQ(view.calls, expected);
    EXPECT_FALSE(shell.trayIconPresent());
}

TEST_F(ShowHideTest, HideClosesTheAssistAndLeavesTheTrayIcon) {
    struct Case {
        bool infoonfocus, holdtext, trayicon, alwaystrayicon;
        bool cleared, icon;
    };
    // Example rows: infoonfocus on with holdtext off clears the input, and holdtext on keeps it.
    // The icon stays whenever trayicon or alwaystrayicon is on.
    const Case cases[] = {
        {false, false, true, false, false, true}, {true, false, true, false, true, true},
        {true, true, true, false, false, true},   {false, false, false, false, false, false},
        {false, false, false, true, false, true},
    };
    for (const Case& c : cases) {
        // Starting each row from a default Setup keeps the previous row's options out.
        lorvanta::Setup fresh;
        setup = fresh;
        setup.infoonfocus = c.infoonfocus;
        setup.holdtext = c.holdtext;
        setup.trayicon = c.trayicon;
        setup.alwaystrayicon = c.alwaystrayicon;
        // Each row starts with no tray icon, so the icon result comes from the hide alone.
        shell.RemoveIcon(true);
        view.calls.clear();
        shell.ManageShowHide(false);
        SCOPED_TRACE(view.calls.join(u',').toStdString());
        // Closing the input assist is the first step of every hide.
        EXPECT_EQ(view.calls.first(), s("closeInputAssist"));
        EXPECT_EQ(view.did("clearInput"), c.cleared);
        EXPECT_EQ(shell.trayIconPresent(), c.icon);
        EXPECT_TRUE(view.did("hideLauncher"));
    }
}

// The second hide, 300 ms later, finds the icon present and does not add another. RemoveIcon(true)
// removes it even with alwaystrayicon on.
TEST_F(ShowHideTest, TheTrayIconIsAddedOnceAndKeptWhenAlwaysShown) {
    shell.ManageShowHide(false);
    time.advance(300);
    shell.ManageShowHide(false);
    EXPECT_EQ(view.count("showTrayIcon"), 1);
    setup.alwaystrayicon = true;
    shell.ManageShowHide(true);
    EXPECT_TRUE(shell.trayIconPresent()) << "alwaystrayicon keeps it while shown";
    shell.RemoveIcon(true);
    EXPECT_FALSE(shell.trayIconPresent()) << "the exit removes it for good";
}

TEST_F(ShowHideTest, AutoHideWhenAnotherApplicationTakesTheFocus) {
    struct Case {
        bool hide;
        bool hidden;
    };
    // Two passes over one fixture: with hide on the launcher is hidden, with it off it stays
    // visible. Both passes set the inactive opacity and the information line.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        setup.hide = c.hide;
        setup.transinactive = 200;
        setup.infoenabled = true;
        view.text = s("typed");
        shownOnce();
        // With infoenabled the typed text gives way to the next expansion of the info syntax, and
        // the typed text is brought back on activation.
        shell.AppDeactivate();
        SCOPED_TRACE(c.hide);
        EXPECT_EQ(view.did("hideLauncher"), c.hidden);
        EXPECT_EQ(view.visible, !c.hidden);
        EXPECT_EQ(view.windowOpacity, Opacity(200)) << "the inactive opacity";
        EXPECT_EQ(view.text, s("INFO") + QString::number(expansions)) << "the information line";
        EXPECT_TRUE(view.did("closeCustomHint"));
        // Coming back puts the input back.
        time.advance(1000);
        shell.AppActivate();
        EXPECT_EQ(view.text, s("typed"));
        EXPECT_EQ(view.windowOpacity, Opacity()) << "transactive 255 is opaque";
        // Moves past the show lock so the next pass's shownOnce shows again.
        time.advance(1000);
    }
}

// The guard includes its boundary: a second deactivation 150 ms later is dropped, and one at 151
// ms runs again.
TEST_F(ShowHideTest, DeactivationsWithin150msAreHandledOnce) {
    setup.hide = false;
    shownOnce();
    shell.AppDeactivate();
    time.advance(150);
    shell.AppDeactivate();
    EXPECT_EQ(view.count("setOpacity"), 1) << "150 ms is within the guard";
    time.advance(1);
    shell.AppDeactivate();
    EXPECT_EQ(view.count("setOpacity"), 2);
}

// An open settings dialog blocks deactivation, and an unstarted shell blocks both deactivation and
// activation; nothing is logged at all.
TEST_F(ShowHideTest, DeactivationIsIgnoredBeforeStartOrWithTheSettingsDialog) {
    shownOnce();
    view.settingsOpen = true;
    shell.AppDeactivate();
    view.settingsOpen = false;
    shell.setStarted(false);
    shell.AppDeactivate();
    shell.AppActivate();
    EXPECT_TRUE(view.calls.isEmpty()) << view.calls.join(u',').toStdString();
}

TEST_F(ShowHideTest, DeactivationHidesTheResultPaneByTheDropDownRules) {
    struct Case {
        bool hide, autodropdown, likedropdown, custom;
        bool paneHidden;
    };
    // Rows are hide, autodropdown, listbehaveslikedropdown, custom element. For example, hide with
    // both drop-down options hides the pane, while the same row without listbehaveslikedropdown
    // keeps it. With neither hide nor drop-down the pane is hidden unless a custom element is
    // shown.
    const Case cases[] = {
        {true, true, true, false, true},    {true, true, false, false, false},
        {false, false, false, false, true}, {false, false, false, true, false},
        {true, false, false, false, false}, {false, true, false, false, false},
    };
    for (const Case& c : cases) {
        setup.hide = c.hide;
        setup.autodropdown = c.autodropdown;
        setup.listbehaveslikedropdown = c.likedropdown;
        view.customElement = c.custom;
        shownOnce();
        shell.AppDeactivate();
        EXPECT_EQ(view.did("hideResultPane"), c.paneHidden)
            << c.hide << c.autodropdown << c.likedropdown << c.custom;
    }
}

// refocus names the one focusing call expected on return. Every row must end with the pending
// focus reset to the input.
TEST_F(ShowHideTest, FocusReturnsToWhereItWasInThePane) {
    using Part = ShowHideView::FocusedPart;
    struct Case {
        Part focused;
        bool clearlast, infoonfocus, holdtext, browserfocus;
        const char* refocus; // nullptr: the input keeps it
    };
    // clearlast alone stops the editor regaining focus, and holdtext restores it. The browser page
    // regains focus only with browserfocus, and focus that was elsewhere is never moved into the
    // pane.
    const Case cases[] = {
        {Part::PaneEditor, false, false, false, false, "focusPaneEditor"},
        {Part::PaneEditor, true, false, false, false, nullptr},
        {Part::PaneEditor, true, false, true, false, "focusPaneEditor"},
        {Part::PaneBrowserPage, false, false, false, true, "focusBrowserPage"},
        {Part::PaneBrowserPage, false, false, false, false, nullptr},
        {Part::Elsewhere, false, false, false, true, nullptr},
    };
    for (const Case& c : cases) {
        setup.hide = true;
        setup.clearlast = c.clearlast;
        setup.infoonfocus = c.infoonfocus;
        setup.holdtext = c.holdtext;
        setup.browserfocus = c.browserfocus;
        view.focused = c.focused;
        shownOnce();
        shell.AppDeactivate();
        time.advance(1000);
        // The pane is made visible before activation, as the refocusing rows expect.
        view.paneVisible = true;
        view.calls.clear();
        shell.AppActivate();
        const bool editor = view.did("focusPaneEditor"), page = view.did("focusBrowserPage");
        SCOPED_TRACE(int(c.focused));
        if (c.refocus) {
            EXPECT_TRUE(view.did(c.refocus));
        } else {
            EXPECT_FALSE(editor || page);
        }
        EXPECT_EQ(shell.pendingFocus(), ShowHide::PendingFocus::Input);
    }
}

TEST_F(ShowHideTest, HotkeyHideRule) {
    struct Case {
        bool hotkeyhide, visible, hide, foreground, settingsOpen, settingsForeground;
        bool hides;
    };
    // A hotkeyhide of false or an invisible launcher never hides. Otherwise hide on with the
    // launcher in the background hides, and hide off hides only when it is in the foreground. An
    // open settings dialog in the background blocks the hide, while one in the foreground does
    // not.
    const Case cases[] = {
        {false, true, true, true, false, false, false},
        {true, false, true, true, false, false, false},
        {true, true, true, false, false, false, true},
        {true, true, false, false, false, false, false},
        {true, true, false, true, false, false, true},
        {true, true, true, true, true, false, false},
        {true, true, true, false, true, true, true},
    };
    for (const Case& c : cases) {
        setup.hotkeyhide = c.hotkeyhide;
        setup.hide = c.hide;
        shownOnce();
        view.visible = c.visible;
        view.foreground = c.foreground;
        view.settingsOpen = c.settingsOpen;
        view.settingsForeground = c.settingsForeground;
        EXPECT_EQ(shell.CheckAutoHideLogic(), c.hides)
            << c.hotkeyhide << c.visible << c.hide << c.foreground << c.settingsOpen
            << c.settingsForeground;
        EXPECT_EQ(view.did("hideLauncher"), c.hides);
    }
}

// A silent start counts as a hide and shows the tray icon. The first activation after it is
// swallowed, and the flag is cleared by it.
TEST_F(ShowHideTest, AfterASilentStartTheFirstActivationDoesNotShow) {
    setup.hide = true;
    shell.startHidden();
    EXPECT_TRUE(view.did("showTrayIcon")) << "hidden from the start, as after a hide";
    shell.AppActivate();
    EXPECT_FALSE(view.did("showMainWindow"));
    EXPECT_FALSE(shell.skipsFirstActivation());
    // A hotkey shows it at once (no hide's guard to wait out); the
    // activation that follows is an ordinary one.
    shell.ManageShowHide(true);
    EXPECT_TRUE(view.did("showMainWindow"));
    shell.AppDeactivate();
    time.advance(1000);
    view.calls.clear();
    shell.AppActivate();
    EXPECT_TRUE(view.did("showMainWindow"));
}

TEST_F(ShowHideTest, ActivationSkipsBrowserAndNotesWindowsAndRefreshesTheIndex) {
    view.browserOrNotesActive = true;
    shell.AppActivate();
    EXPECT_TRUE(view.calls.isEmpty());
    view.browserOrNotesActive = false;
    // -1 is "on startup and on focus", or "only on startup" with noindexrefresh.
    for (const auto& [autoindex, noRefresh, refreshes] :
         {std::tuple{-1, false, true}, std::tuple{-1, true, false}, std::tuple{1, false, false},
          std::tuple{2, false, true}, std::tuple{3, false, true}}) {
        setup.autoindex = autoindex;
        setup.noindexrefresh = noRefresh;
        view.calls.clear();
        shell.AppActivate();
        EXPECT_TRUE(view.did("rejoinClipboardViewer"));
        EXPECT_EQ(view.did("refreshIndexOnFocus"), refreshes) << autoindex << " " << noRefresh;
    }
}

// 255 and anything above it leave the window opacity empty, meaning opaque; 0 to 254 are applied
// as they are. The pane gets the same value only with listinherittransparency. The pane field is
// reset before each row to show whether it was passed at all.
TEST_F(ShowHideTest, OpacityOfTheWindowAndThePane) {
    struct Case {
        int trans;
        bool inherit;
        Opacity window;
        Opacity pane;
    };
    const Case cases[] = {
        {255, true, std::nullopt, std::nullopt},
        {254, true, 254, 254},
        {200, true, 200, 200},
        {200, false, 200, std::nullopt},
        {300, true, std::nullopt, std::nullopt},
        {0, true, 0, 0},
    };
    for (const Case& c : cases) {
        setup.transinactive = c.trans;
        setup.listinherittransparency = c.inherit;
        view.paneOpacity.reset();
        shell.SetBlend(false);
        EXPECT_EQ(view.windowOpacity, c.window) << c.trans << c.inherit;
        EXPECT_EQ(view.paneOpacity, c.pane) << c.trans << c.inherit;
    }
    setup.transactive = 180;
    shell.FormActivate();
    // Form activation uses transactive rather than transinactive.
    EXPECT_EQ(view.windowOpacity, Opacity(180)) << "the active value on activation";
}

TEST_F(ShowHideTest, FormActivationHidesThePaneWithoutDropDown) {
    struct Case {
        bool autodropdown, custom, paneActivating, onewindow;
        bool paneHidden;
    };
    // The pane is hidden only in the first row, where there is no drop-down, no custom element and
    // no pane activation. onewindow adds a one-window repaint, and every row clears the list
    // selection.
    const Case cases[] = {
        {false, false, false, false, true},
        {true, false, false, false, false},
        {false, true, false, false, false},
        {false, false, true, true, false},
    };
    for (const Case& c : cases) {
        setup.autodropdown = c.autodropdown;
        setup.onewindow = c.onewindow;
        view.customElement = c.custom;
        view.paneActivating = c.paneActivating;
        view.calls.clear();
        shell.FormActivate();
        EXPECT_EQ(view.did("hideResultPane"), c.paneHidden);
        EXPECT_EQ(view.did("repaintAsOneWindow"), c.onewindow);
        EXPECT_TRUE(view.did("clearListSelection"));
    }
}

TEST_F(ShowHideTest, ShowingClearsOrKeepsTheInput) {
    struct Case {
        bool clearlast, infoonfocus, holdtext, calc, keepInput;
        const char* text;
    };
    // clearlast empties the input unless it starts with the calc character, holdtext is on, or the
    // caller keeps the input. infoonfocus puts in the first expansion, "INFO1", under the same
    // exceptions.
    const Case cases[] = {
        {false, false, false, false, false, "old"}, {true, false, false, false, false, ""},
        {true, false, false, true, false, "old"},   {true, false, true, false, false, "old"},
        {true, false, false, false, true, "old"},   {false, true, false, false, false, "INFO1"},
        {false, true, true, false, false, "old"},   {false, true, false, false, true, "old"},
    };
    for (const Case& c : cases) {
        setup.clearlast = c.clearlast;
        setup.infoonfocus = c.infoonfocus;
        setup.holdtext = c.holdtext;
        view.calcInput = c.calc;
        view.text = s("old");
        view.selStart = 3; // the caret after the text, nothing selected
        view.selLength = 0;
        // Resetting the counter makes the expected expansion "INFO1" in every row.
        expansions = 0;
        // Each row's show must fall outside the previous show's lock.
        time.advance(1000);
        shell.ManageShowHide(true, c.keepInput);
        EXPECT_EQ(view.text, s(c.text))
            << c.clearlast << c.infoonfocus << c.holdtext << c.calc << c.keepInput;
        // What stays is selected, so that typing replaces it; kept input
        // stays as its caller put it.
        EXPECT_EQ(view.selStart, c.keepInput ? 3 : 0);
        EXPECT_EQ(view.selLength, c.keepInput ? 0 : int(view.text.size()));
        EXPECT_EQ(view.did("showStartPage"), !c.keepInput);
        // Stops IdleInfo's focus refresh before this row's hide and the next row's show.
        idle.stopFocusRefresh();
        view.calls.clear();
        shell.ManageShowHide(false);
    }
}

// A show of the launcher the user is typing in (a command bringing it
// forward, a late activation) leaves the caret where it is; one behind
// another window comes forward with the text selected.
TEST_F(ShowHideTest, AShowOfTheLauncherInFrontKeepsTheCaret) {
    // shownOnce already advanced a second, so the show here is not locked.
    shownOnce();
    view.text = s("g ");
    view.selStart = 2;
    view.selLength = 0;
    shell.ManageShowHide(true);
    ASSERT_TRUE(view.did("showMainWindow")) << "past the lock, the show runs again";
    EXPECT_FALSE(view.did("selectWholeInput"));
    EXPECT_EQ(view.selStart, 2);
    // Once the launcher is no longer foreground, the next show selects all two characters.
    view.foreground = false;
    time.advance(1000);
    shell.ManageShowHide(true);
    EXPECT_EQ(view.selStart, 0);
    EXPECT_EQ(view.selLength, 2);
}

// The expected corners match centring in the first rectangle: x = (1000 - 400) / 2 = 300 and y =
// (800 - 242) / 2 = 279. Without the start page the height stays 40, so y = (800 - 40) / 2 = 380.
TEST_F(ShowHideTest, CentringOnShowCountsTheStartPage) {
    view.screens = {{QRect(0, 0, 1000, 800), QRect(0, 0, 1000, 760)}};
    view.window = QRect(10, 10, 400, 40);
    setup.center = 1;
    setup.listrowheight = 20;
    setup.maxvisible = 10;
    setup.autodropdown = false;
    view.startPage = true;
    shell.ManageShowHide(true);
    // 40 + 10 x 20 + 2 = 242 high on the primary screen.
    EXPECT_EQ(view.window.topLeft(), QPoint(300, 279));
    time.advance(1000);
    view.startPage = false;
    shell.ManageShowHide(true);
    EXPECT_EQ(view.window.topLeft(), QPoint(300, 380)) << "without a start page";
}

} // namespace
