// The tray icon's clicks on the real launcher window and its shell, on the
// test X server and its window manager (the platform otherwise the recording
// one): which clicks bring a hidden launcher up.

#include "app/desktopservices.h"
#include "app/launchershell.h"
#include "app/launcherwindow.h"
#include "commands/engine.h"
#include "core/exec/recording.h"
#include "testsupport.h"
#include "windowparts.h"

#include <QApplication>
#include <QMenu>

using namespace lorvanta;
using lorvanta::test::waitUntil;

namespace {

struct TrayTest : ::testing::Test, test::ShellParts {};

// A left click and a double click show the launcher. The right click opens
// the menu, which Qt pops up by itself; the menu takes the focus, and that
// activation of the program must not bring the launcher up behind it. A
// middle click does nothing.
TEST_F(TrayTest, OnlyALeftOrDoubleClickShowsTheLauncher) {
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        const char* name;
        bool shows;
    };
    const Case cases[] = {
        {QSystemTrayIcon::Trigger, "left click", true},
        {QSystemTrayIcon::DoubleClick, "double click", true},
        {QSystemTrayIcon::Context, "right click", false},
        {QSystemTrayIcon::MiddleClick, "middle click", false},
        {QSystemTrayIcon::Unknown, "unknown", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startShell();
        LauncherWindow& window = *this->window;
        LauncherShell& shell = *this->shell;
        ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }, 10000));
        shell.showHide().ManageShowHide(false, false, ShowHide::kLockMs);
        ASSERT_FALSE(window.isVisible());
        ASSERT_TRUE(waitUntil(
            [] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }, 10000));
        ASSERT_TRUE(shell.tray().visible());

        QMenu& menu = shell.tray().menu();
        if (c.reason == QSystemTrayIcon::Context) menu.popup(QPoint(20, 20));
        Q_EMIT shell.tray().icon().activated(c.reason);
        if (c.reason == QSystemTrayIcon::Context) {
            // The program is active once the menu has the focus.
            ASSERT_TRUE(waitUntil(
                [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; },
                10000));
            EXPECT_TRUE(menu.isVisible());
        }
        EXPECT_EQ(window.isVisible(), c.shows);
        EXPECT_EQ(shell.tray().visible(), !c.shows)
            << "the icon lives while the launcher is hidden";
        menu.close();
    }
}

} // namespace
