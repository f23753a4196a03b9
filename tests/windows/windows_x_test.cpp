// The window operations on the test X server and its window manager: real
// windows of window_probe processes of two classes.

#include "commands/windows/windowops.h"
#include "platform/linux/linuxplatform.h"
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace lorvanta;
using namespace lorvanta::windows;
using test::s;
using test::waitUntil;

namespace {

// Owns one started `window_probe` process. Its destructor kills the process, so a test that stops
// at a failed assertion leaves no probe running. A pid of 0 means nothing was started, and nothing
// is killed.
struct Probe {
    qint64 pid = 0;
    platform::WindowHandle window = 0;
    ~Probe() {
        if (pid > 0) ::kill(pid_t(pid), SIGKILL);
    }
};

class WindowsOnX : public ::testing::Test {
protected:
    // Each probe gets its own report file in the temporary folder, numbered from 1, and the probe
    // writes its window handle there. The wait lasts up to 20000 ms: until the report has a
    // "normal" line and the platform's window list holds that handle.
    void start(Probe& probe, const QString& windowClass) {
        const QString report = dir_.filePath(QString::number(++probes_));
        ASSERT_TRUE(QProcess::startDetached(s(WINDOW_PROBE), {report, s("--class"), windowClass},
                                            {}, &probe.pid));
        ASSERT_TRUE(waitUntil(
            [&] {
                QFile file(report);
                if (!file.open(QIODevice::ReadOnly)) return false;
                for (const QByteArray& line : file.readAll().split('\n'))
                    if (line.startsWith("normal ")) probe.window = line.mid(7).toUInt();
                // Waiting for the platform as well as the report means later calls are not made
                // before the window is known to the window manager.
                return probe.window != 0 && windows().windows().contains(probe.window);
            },
            20000));
    }
    platform::Windows& windows() { return os_.platform().windows; }
    // An empty rectangle stands for a window that has no facts, so the failure message below can
    // be printed for a window that has gone.
    QRect frameOf(platform::WindowHandle h) {
        const auto f = windows().facts(h);
        return f ? f->frame : QRect();
    }

    QTemporaryDir dir_;
    int probes_ = 0;
    // Declared before `ops_`, whose initialiser reads `os_.platform()`, so the platform is built
    // first.
    platform::LinuxPlatform os_;
    WindowOperations ops_{os_.platform().windows, os_.platform().focus, ::getpid()};
};

} // namespace

TEST_F(WindowsOnX, ListsFindsPlacesAndClosesRealWindows) {
    // Declared before the probes start, so both processes are killed at the end, even when an
    // assertion stops the test early.
    Probe alpha, beta;
    start(alpha, s("AlphaProbe"));
    start(beta, s("BetaProbe"));

    const auto facts = windows().facts(beta.window);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->className, s("BetaProbe"));
    EXPECT_EQ(facts->title, s("window BetaProbe"));
    EXPECT_EQ(facts->pid, beta.pid);
    QList<platform::WindowHandle> listed;
    for (const TMyWindowItem& item : ops_.applicationWindows())
        listed << item.hand;
    EXPECT_TRUE(listed.contains(alpha.window) && listed.contains(beta.window));

    // Found by class, by program file and by title; activated.
    EXPECT_TRUE(ops_.findWindows(s("class,AlphaProbe"), false));
    EXPECT_TRUE(
        waitUntil([&] { return os_.platform().focus.activeWindow() == alpha.window; }, 10000));
    // The lower-case "window beta" finds the title "window BetaProbe" and brings that window to
    // the front.
    EXPECT_TRUE(ops_.findWindows(s("window beta"), false));
    EXPECT_TRUE(
        waitUntil([&] { return os_.platform().focus.activeWindow() == beta.window; }, 10000));
    EXPECT_TRUE(ops_.findWindows(s("file,sub,window_probe"), false));
    EXPECT_FALSE(ops_.findWindows(s("class,NoSuchProbe"), false));

    // Placed and sized as outer areas within the work area.
    const QRect area = windows().monitors().value(0).workArea;
    // The check below shows how "400x300,0,0" is read: the client area becomes 400 by 300, and the
    // frame's top-left corner goes to the work area's top-left.
    ASSERT_TRUE(ops_.arrange(beta.window, s("400x300,0,0"), {}));
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto f = windows().facts(beta.window);
            return f && f->client.size() == QSize(400, 300) && f->frame.topLeft() == area.topLeft();
        },
        10000))
        << "frame " << frameOf(beta.window).x() << "," << frameOf(beta.window).y();
    ASSERT_TRUE(ops_.snap(beta.window, Side::Right, s("300px"), {}));
    EXPECT_TRUE(waitUntil(
        [&] {
            const QRect f = frameOf(beta.window);
            // The right edge is compared as x plus width, because `QRect::right()` is one less.
            // For a work area at x 0 that is 1920 wide, the frame must sit at x 1620 with width
            // 300.
            return f.width() == 300 && f.x() + f.width() == area.x() + area.width();
        },
        10000));

    // Minimised, restored, maximised.
    ASSERT_TRUE(ops_.minimize(alpha.window));
    EXPECT_TRUE(waitUntil([&] { return windows().facts(alpha.window)->minimized; }, 10000));
    ASSERT_TRUE(ops_.restore(alpha.window));
    EXPECT_TRUE(waitUntil([&] { return !windows().facts(alpha.window)->minimized; }, 10000));
    ASSERT_TRUE(ops_.maximize(alpha.window));
    EXPECT_TRUE(waitUntil([&] { return windows().facts(alpha.window)->maximized; }, 10000));

    // "Only one instance": the running probe comes to the front.
    EXPECT_TRUE(ops_.findRunningProgram(s("window_probe"), true));
    EXPECT_FALSE(ops_.findRunningProgram(s("no_such_program_here"), true));

    // Closed through the window manager; a vanished window is a quiet failure.
    ASSERT_TRUE(ops_.close(beta.window));
    EXPECT_TRUE(waitUntil([&] { return !windows().exists(beta.window); }, 10000));
    // A window that is already gone gives false, with no error from the window manager.
    EXPECT_FALSE(ops_.close(beta.window));
    EXPECT_FALSE(ops_.arrange(beta.window, s("400x300"), {}));
    // The info text for a vanished window names its handle, not its facts.
    EXPECT_EQ(ops_.windowInfoText(beta.window),
              QStringLiteral("No such window (WindowHandle: %1).").arg(beta.window));
}
