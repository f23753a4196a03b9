// The launcher window with its shell on Qt's offscreen platform, against the
// recording platform: hotkey presses, the tray icon and its menu, hiding and
// showing through the show/hide logic.

#include "app/desktopservices.h"
#include "app/launchershell.h"
#include "app/launcherwindow.h"
#include "commands/engine.h"
#include "core/exec/recording.h"
#include "core/util/notices.h"
#include "shell/hotkeys/hotkeyhandler.h"
#include "testsupport.h"
#include "windowparts.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QTest>

using namespace lorvanta;
using lorvanta::test::s;
using lorvanta::test::waitUntil;

namespace {

struct ShellTest : ::testing::Test, test::ShellParts {
    // A keyword with the hotkey Ctrl+Alt+`key`.
    void hotkeyed(const char* name, const char* command, int key) {
        auto w = std::make_unique<TExeWord>();
        w->keywords = s(name);
        w->command = s(command);
        w->key = key;
        w->keymod = platform::kModCtrl | platform::kModAlt;
        core.store.append(std::move(w));
    }
    void start(bool silent) { startShell(silent); }
    QStringList calls(const char* prefix) const { return dir.fake.calls().filter(s(prefix)); }
    QAction* trayEntry(const char* text) {
        for (QAction* a : shell->tray().menu().actions())
            if (a->text() == s(text)) return a;
        return nullptr;
    }
    // Past the lock that swallows a second show or hide right after one.
    void pastTheLock() {
        waitUntil([] { return false; }, 300);
    }
};

TEST_F(ShellTest, StartUpRegistersTheMainHotkeyAndEveryKeywordHotkey) {
    hotkeyed("notes", "/usr/bin/true", 'N');
    start(false);
    EXPECT_EQ(calls("hotkeyAdd"), (QStringList{s("hotkeyAdd 1 90 12"), s("hotkeyAdd 2 78 3")}));
    shell.reset();
    EXPECT_EQ(calls("hotkeyRemove").size(), 2) << "every grab is given back at the end";
}

TEST_F(ShellTest, TheMainHotkeyShowsAHiddenLauncherAsThePressAskedAndHoldsTheFirstKeys) {
    start(true);
    ASSERT_FALSE(window->isVisible());
    EXPECT_TRUE(shell->tray().visible()) << "hidden from the start: the icon is up";
    dir.fake.pressHotkey(1, 4242);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(shell->tray().visible());
    EXPECT_EQ(calls("presentWindow").value(0),
              QStringLiteral("presentWindow %1 4242").arg(window->winId()));
    EXPECT_EQ(calls("holdKeyboard"), QStringList{s("holdKeyboard 4242")});
    EXPECT_TRUE(waitUntil([&] { return !calls("releaseKeyboard").isEmpty(); }, 5000))
        << "the kept keys go to the input box once it has the focus";
}

TEST_F(ShellTest, EscapeHidesThroughTheShowHideLogicAndTheTrayBringsTheLauncherBack) {
    core.setup.hide = true;
    start(false);
    ASSERT_TRUE(window->isVisible());
    pastTheLock();
    QTest::keyClick(&window->input(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(shell->tray().visible());
    EXPECT_EQ(shell->showHide().showState(), ShowHide::kHidden);

    shell->tray().activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window->isVisible()) << "a left click shows the launcher";
}

TEST_F(ShellTest, TheTrayMenuHoldsItsEntriesAndSaysWhatIsNotThereYet) {
    start(true);
    QStringList texts;
    for (QAction* a : shell->tray().menu().actions())
        if (!a->isSeparator()) texts << a->text();
    EXPECT_EQ(texts, (QStringList{s("Add Keyword..."), s("Keywords..."), s("Settings..."),
                                  s("Open Lorvanta..."), s("Exit...")}));
    trayEntry("Settings...")->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->lastToast(), s("The settings dialog is not available yet"));
    bool closing = false;
    QObject::connect(window.get(), &LauncherWindow::closeRequested, [&] { closing = true; });
    trayEntry("Exit...")->trigger();
    EXPECT_TRUE(closing);
}

TEST_F(ShellTest, ToggleHidesAnActiveLauncherAndShowsAHiddenOne) {
    start(false);
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }, 5000));
    pastTheLock();
    shell->toggle();
    EXPECT_FALSE(window->isVisible());
    pastTheLock();
    shell->toggle();
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ShellTest, AKeywordHotkeyRunsItsKeyword) {
    hotkeyed("editor", "/usr/bin/editor", 'E');
    start(true);
    dir.fake.pressHotkey(2, 7);
    EXPECT_TRUE(waitUntil([&] { return !calls("shellExecute").isEmpty(); }, 5000));
    EXPECT_TRUE(calls("shellExecute").value(0).contains(s("/usr/bin/editor")));
}

// A clean-up that could not finish (a browser still held the folder) is
// tried again after every line the user runs, and never while the mode is on.
TEST_F(ShellTest, EachRunLineRetriesTheIncognitoCleanUp) {
    start(false);
    const QString folder = this->folder.path() + s("incognito");
    for (const bool mode : {true, false}) {
        test::writeFile(folder + s("/Default/Cookies"), "secret");
        core.setup.incognito = mode;
        shell->incognito().markDirty();
        ASSERT_FALSE(shell->incognito().clearing());
        window->input().setText(s("/usr/bin/true"));
        QTest::keyClick(&window->input(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !shell->incognito().clearing(); }, 10000));
        EXPECT_EQ(QFileInfo::exists(folder), mode) << (mode ? "mode on" : "mode off");
    }
    EXPECT_FALSE(shell->incognito().dirty());
}

} // namespace

// A refused main hotkey is reported only once start-up is over, from the
// event loop: a warning where another program holds the key, and where
// nothing can be grabbed at all (a Wayland session without an X server) no
// warning but the advice to bind "lorvanta -toggle", as a notice.
// covers: hotkeys | a Wayland session without an X server showed the X11 hotkey warning
TEST_F(ShellTest, ARefusedMainHotkeyIsReportedFromTheEventLoopAsWarningOrAdvice) {
    const struct {
        const char* what;
        bool available, refused;
        int hotkey;
        const char* message; // "" none
        bool advice;
    } cases[] = {
        {"registered", true, false, 90, "", false},
        {"another program holds it", true, true, 90, "message Warning: Unable to assign hotkey.",
         false},
        {"nothing can be grabbed here", false, true, 90, "", true},
        {"none is set", false, true, 0, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notices::takePending();
        dir.fake.clearCalls();
        dir.fake.hotkeysAvailable = c.available;
        dir.fake.refusedHotkeys.clear();
        if (c.refused) dir.fake.refusedHotkeys.append({90, 12});
        core.setup.hotkey = c.hotkey;
        start(true);
        EXPECT_TRUE(calls("message").isEmpty()) << "nothing is asked during start-up";
        waitUntil([] { return false; }, 100);
        EXPECT_EQ(calls("message").join(u';'), s(c.message));
        const QList<notices::Notice> told = notices::takePending();
        ASSERT_EQ(told.size(), c.advice ? 1 : 0);
        if (c.advice) {
            EXPECT_EQ(told[0].text, HotkeyHandler::kMainHotkeyUnavailable);
        }
    }
}

// A launcher ended before the event loop came round does not warn after it.
TEST_F(ShellTest, AShellStoppedBeforeTheLoopRunsDoesNotWarn) {
    dir.fake.refusedHotkeys.append({90, 12});
    start(true);
    shell->stop();
    waitUntil([] { return false; }, 100);
    EXPECT_TRUE(calls("message").isEmpty());
}
