// The window in front and handing the focus back, on the test X server and
// its window manager: real windows of window_probe processes.

#include "platform/linux/linuxplatform.h"
#include "platform/linux/x11desktop.h"
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

using namespace lorvanta::platform;
using lorvanta::test::s;
using lorvanta::test::waitUntil;

namespace {

// WINDOW_PROBE must be defined when this file is compiled; its text is the path of the
// window_probe program started by every test here.
const QString kProbe = QStringLiteral(WINDOW_PROBE);

// A probe started for the test, ended with it.
struct ProbeWindow {
    // Zero means no process to end: end() resets it, so the destructor after an explicit end()
    // sends no second signal.
    qint64 pid = 0;
    WindowId window = 0;
    ~ProbeWindow() { end(); }
    void end() {
        // The probe would otherwise live until its own two-minute alarm, outliving the test.
        if (pid > 0) ::kill(pid_t(pid), SIGTERM);
        pid = 0;
    }
};

class WindowFocusTest : public ::testing::Test {
protected:
    // Starts a probe and waits until the window manager manages its window.
    void start(ProbeWindow& probe) {
        // One report file per probe, numbered by probes_, so a second probe's report is never read
        // as the first's.
        const QString report = dir_.filePath(QString::number(++probes_));
        ASSERT_TRUE(QProcess::startDetached(kProbe, {report}, {}, &probe.pid));
        ASSERT_TRUE(waitUntil(
            [&] {
                QFile file(report);
                if (!file.open(QIODevice::ReadOnly)) return false;
                // The probe writes its report under another name and renames it, so a file that
                // opens is complete; "normal " is 7 characters, so mid(7) leaves the id.
                for (const QByteArray& line : file.readAll().split('\n'))
                    if (line.startsWith("normal ")) probe.window = line.mid(7).toUInt();
                // Both conditions are needed: the id alone does not mean the window manager has
                // taken the window on yet.
                return probe.window != 0 && desktop_.clientWindows().contains(probe.window);
            },
            20000))
            << "the probe did not show its window";
    }
    // activate() returning true does not mean the focus has moved; this polls for up to 10 seconds
    // until it has.
    bool becomesActive(WindowId window) {
        return waitUntil([&] { return focus().activeWindow() == window; }, 10000);
    }
    WindowFocus& focus() { return os_.platform().focus; }

    QTemporaryDir dir_;
    int probes_ = 0;
    X11Desktop desktop_;
    LinuxPlatform os_;
};

} // namespace

TEST_F(WindowFocusTest, TheWindowInFrontIsReadAndActivatedAgain) {
    ASSERT_TRUE(desktop_.connected()) << "no X server";
    ProbeWindow first, second;
    start(first);
    ASSERT_TRUE(focus().activate(first.window));
    ASSERT_TRUE(becomesActive(first.window));
    // The handle read back here is what is later handed to activate() to return the focus.
    const WindowHandle previous = focus().activeWindow();
    EXPECT_EQ(previous, first.window);

    start(second);
    ASSERT_TRUE(focus().activate(second.window));
    ASSERT_TRUE(becomesActive(second.window)) << "another window took the focus";
    EXPECT_TRUE(focus().activate(previous));
    EXPECT_TRUE(becomesActive(first.window)) << "the focus went back";
}

TEST_F(WindowFocusTest, AClosedWindowIsNotActivated) {
    ASSERT_TRUE(desktop_.connected()) << "no X server";
    ProbeWindow probe;
    start(probe);
    const WindowId window = probe.window;
    // The test waits until the window has gone, so activate() meets a closed window rather than
    // one still closing.
    probe.end();
    ASSERT_TRUE(waitUntil([&] { return !desktop_.exists(window); }, 10000));
    EXPECT_FALSE(focus().activate(window));
    EXPECT_FALSE(focus().activate(0));
    EXPECT_FALSE(focus().geometry(window).has_value());
}

// Centring on the previous window's screen asks where that window is; the
// window manager's frame moved it, so the place is asked of the root.
TEST_F(WindowFocusTest, AWindowsPlaceOnTheScreenIsRead) {
    ASSERT_TRUE(desktop_.connected()) << "no X server";
    ProbeWindow probe;
    start(probe);
    const std::optional<QRect> place = focus().geometry(probe.window);
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->size(), QSize(320, 200));
    // The test X server's screen is 1280 x 1024, so a window placed anywhere on it falls inside
    // this rectangle.
    EXPECT_TRUE(QRect(0, 0, 1280, 1024).contains(*place)) << "on the test screen";
}

TEST_F(WindowFocusTest, AWindowsIconIsReadAtTheSizeNearestTheOneAsked) {
    ProbeWindow probe;
    start(probe);
    const struct {
        int asked;
        int width;
        quint32 colour;
    } cases[] = {
        {16, 16, 0xFFFF0000u}, {20, 32, 0xFF0000FFu}, {8, 16, 0xFFFF0000u}, {64, 32, 0xFF0000FFu}};
    // The cases expect the smallest picture no smaller than the size asked, or the largest when
    // none is that big: 20 gets 32 rather than the closer 16, and 64 gets 32. Red marks the 16
    // picture, blue the 32.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const WindowIconPixels icon = focus().windowIcon(probe.window, c.asked);
        ASSERT_EQ(icon.width, c.width);
        ASSERT_EQ(icon.height, c.width);
        ASSERT_EQ(icon.argb.size(), c.width * c.width);
        EXPECT_EQ(icon.argb.first(), c.colour);
    }
    const WindowId gone = probe.window;
    probe.end();
    ASSERT_TRUE(waitUntil([&] { return !desktop_.exists(gone); }, 10000));
    EXPECT_TRUE(focus().windowIcon(gone, 16).isNull()) << "a vanished window has no icon";
    EXPECT_TRUE(focus().windowIcon(0, 16).isNull());
}

// The property is the window's own text: sizes that lie about the data
// that follows end the list there, and never read past it.
TEST(WindowIconChoice, MalformedPropertiesAreCutWhereTheyStopMakingSense) {
    // Each picture is width, height, then width times height pixels; the pixel value counts up
    // from 1, one value per picture.
    const auto pictures = [](std::initializer_list<std::pair<quint32, quint32>> sizes) {
        QList<quint32> data;
        quint32 colour = 1;
        for (const auto& [w, h] : sizes) {
            data << w << h;
            for (quint32 i = 0; i < w * h; ++i)
                data << colour;
            ++colour;
        }
        return data;
    };
    const struct {
        const char* name;
        QList<quint32> data;
        int width; // 0: none
    } cases[] = {
        {"empty", {}, 0},
        {"only a size", {16, 16}, 0},
        {"truncated", pictures({{4, 4}}).mid(0, 10), 0},
        {"huge size that would wrap", {0x10000u, 0x10000u, 1, 2, 3}, 0},
        {"zero size", {0, 5, 1, 2}, 0},
        {"good then truncated", pictures({{2, 2}}) + QList<quint32>{8, 8, 1}, 2},
        {"three sizes", pictures({{48, 48}, {24, 24}, {16, 16}}), 24},
    };
    // "truncated" keeps 10 of 18 values, 8 of its 16 pixels; 0x10000 squared is 2^32, which is 0
    // in 32 bits; "good then truncated" keeps the complete 2 x 2 picture. Asked 20, the three
    // sizes 48, 24 and 16 give 24.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowIconPixels icon = chooseWindowIcon(c.data.constData(), c.data.size(), 20);
        EXPECT_EQ(icon.width, c.width);
        EXPECT_EQ(icon.argb.size(), qsizetype(c.width) * c.width);
    }
}
