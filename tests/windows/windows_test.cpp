// The window commands' arithmetic and texts on a fake desktop: two monitors
// side by side, each with a panel, and a small table of windows and processes.

#include "commands/windows/layout.h"
#include "commands/windows/windowops.h"
#include "core/exec/executionhost.h"
#include "platform/fake/fakeplatform.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace lorvanta;
using namespace lorvanta::windows;
using platform::FakeWindows;
using test::s;

namespace {

// The launcher's own process id, given both to the fake table and to WindowOperations, so window
// 17 and process 100 count as the launcher's own.
constexpr qint64 kOwnPid = 100;

// Monitor 1: 1920x1080 with a 40 pixel panel at the bottom; monitor 2 to its
// right: 1280x1024 with a 30 pixel panel on top.
QList<Monitor> twoMonitors() {
    // Each Monitor is the whole screen, then its work area. Monitor 1's work area loses 40 rows at
    // the bottom (1080 - 40 = 1040); monitor 2's starts at y 30 and is 1024 - 30 = 994 tall.
    return {{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
            {QRect(1920, 0, 1280, 1024), QRect(1920, 30, 1280, 994)}};
}

// A window whose frame adds 4 pixels on three sides and 20 on top.
WindowFacts windowAt(const QRect& frame) {
    // Handle 7 is not in any fixture table; only the geometry of this window matters to the layout
    // tests.
    WindowFacts w;
    w.handle = 7;
    w.frame = frame;
    // Frame 408x324, for example, gives a 400x300 client, so a client size grows by 8 across and
    // 24 down.
    w.client = frame.adjusted(4, 20, -4, -4);
    return w;
}

// Members initialise in declaration order, so fake must come before table, which refers into it,
// and before ops, which is built from table and the fake focus.
struct Desktop : ::testing::Test {
    platform::FakePlatform fake;
    FakeWindows& table = fake.windowTable;
    WindowOperations ops{table, fake.platform().focus, kOwnPid};

    // Processes are pid, program file and name; pid 400 runs python3 under a script name. Windows
    // 11 to 13 are ordinary, while 14 to 18 carry one trait each: untitled, owned, tool,
    // launcher's own, minimised.
    void SetUp() override {
        table.monitorList = twoMonitors();
        table.ownPid = kOwnPid;
        table.processTable = {{200, s("/usr/bin/gedit"), s("gedit")},
                              {300, s("/usr/lib/firefox/firefox"), s("/usr/lib/firefox/firefox")},
                              {400, s("/usr/bin/python3"), s("/home/u/bin/notes-tool")},
                              {kOwnPid, s("/opt/lorvanta/lorvanta-main"), s("lorvanta-main")}};
        table.add(11, s("notes.txt - gedit"), s("Gedit"), 200, QRect(100, 100, 600, 400));
        table.add(12, s("Mozilla Firefox"), s("firefox"), 300, QRect(2000, 100, 800, 600));
        table.add(13, s("Private Browsing - Mozilla Firefox"), s("firefox"), 300,
                  QRect(50, 50, 500, 500));
        table.add(14, s(""), s("Gedit"), 200, QRect(0, 0, 10, 10));
        table.add(15, s("Find"), s("Gedit"), 200, QRect(0, 0, 300, 100)).owned = true;
        table.add(16, s("Panel"), s("Tint2"), 200, QRect(0, 1040, 1920, 40)).tool = true;
        table.add(17, s("Lorvanta"), s("lorvanta-main"), kOwnPid, QRect(500, 0, 700, 40));
        table.add(18, s("Notes tool"), s("Tk"), 400, QRect(300, 300, 200, 200)).minimized = true;
    }
    // find() is dereferenced unchecked, so callers pass only handles still in the table.
    QRect frameOf(platform::WindowHandle h) { return table.find(h)->frame; }
};

} // namespace

// The first case column is the typed text, the second the keyword argument; an empty typed text
// with the layout in the keyword parses the same. "px", "%" and "pct" are accepted, "%" and "pct"
// set widthPct, "n" leaves a height of 0 and coordinates at kUnset, and a missing monitor is -1.
TEST(WindowLayout, ParsesTheLayoutText) {
    struct Case {
        const char* typed;
        const char* keyword;
        bool parsed, hasWidth;
        int width, height, x, y, monitor;
        bool widthPct, center;
    };
    const int U = Layout::kUnset;
    const Case cases[] = {
        {"800x600", "", true, true, 800, 600, U, U, -1, false, false},
        {"800px, 600px", "", true, true, 800, 600, U, U, -1, false, false},
        {"", "800X600,0,0", true, true, 800, 600, 0, 0, -1, false, false},
        {"50%x100%,0,0,2", "", true, true, 50, 100, 0, 0, 2, true, false},
        {"50pctx100pct,0,0", "", true, true, 50, 100, 0, 0, -1, true, false},
        {"800x600,center", "", true, true, 800, 600, U, U, -1, false, true},
        {"800x600,CENTER,2", "", true, true, 800, 600, U, U, 2, false, true},
        {"1024,n,n,n", "", true, true, 1024, 0, U, U, -1, false, false},
        {"800,abc,5,5", "", true, true, 800, 0, U, U, -1, false, false}, // stops at "abc"
        {"wide", "", true, false, 0, 0, U, U, -1, false, false},
        {"  ", "", false, false, 0, 0, U, U, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto l = parseLayout(QString::fromUtf8(c.typed), QString::fromUtf8(c.keyword));
        ASSERT_EQ(l.has_value(), c.parsed);
        // A case expected not to parse has no fields to compare.
        if (!l) continue;
        EXPECT_EQ(l->hasWidth, c.hasWidth);
        EXPECT_EQ(l->width, c.width);
        EXPECT_EQ(l->height, c.height);
        EXPECT_EQ(l->x, c.x);
        EXPECT_EQ(l->y, c.y);
        EXPECT_EQ(l->monitor, c.monitor);
        EXPECT_EQ(l->widthPct, c.widthPct);
        EXPECT_EQ(l->center, c.center);
    }
}

// Each layout is applied to this window, whose client is 400x300 inside a frame 8 wider and 24
// taller.
TEST(WindowLayout, ArrangesOnTwoMonitorsWithPanels) {
    const WindowFacts w = windowAt(QRect(100, 200, 408, 324)); // client 400x300
    struct Case {
        const char* layout;
        QRect frame;
    };
    // Traced: 50% of monitor 2's full width 1280 is 640, placed at its work-area origin (1920,
    // 30). With "n,0,2", the x offset of 100 within monitor 1 becomes 1920 + 100 = 2020. The
    // centred case gives 1920 + (1280 - 808) / 2 = 2156 and (1024 - 624) / 2 = 200, using the full
    // monitor height.
    const Case cases[] = {
        // client sizes: the frame is added, the place kept
        {"800x600", QRect(100, 200, 808, 624)},
        // percent sizes are outer sizes of the monitor, placed in the work area
        {"50%,100%,0,0", QRect(0, 0, 960, 1080)},
        {"50%x100%,0,0,2", QRect(1920, 30, 640, 1024)},
        // unset coordinates keep the offset within the work area
        {"800x600,n,0,2", QRect(2020, 30, 808, 624)},
        // a monitor that does not exist is the nearest one
        {"800x600,10,10,9", QRect(10, 10, 808, 624)},
        // "n" keeps the size as it is, without growing it by the frame
        {"n,n,0,0", QRect(0, 0, 408, 324)},
        // centred: (R - w) / 2 + L / 2 on the second monitor
        {"800x600,center,2", QRect((3200 - 808) / 2 + 960, (1024 - 624) / 2, 808, 624)},
        {"800x600,center,5", QRect(100, 200, 808, 624)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        const auto frame =
            arrangedFrame(*parseLayout(QString::fromUtf8(c.layout), {}), w, twoMonitors());
        ASSERT_TRUE(frame);
        EXPECT_EQ(*frame, c.frame);
    }
    // "abc" parses but gives no width, and no frame can be arranged from it.
    EXPECT_FALSE(arrangedFrame(*parseLayout(QStringLiteral("abc"), {}), w, twoMonitors()));
}

TEST(WindowLayout, GeometryTextPutsTheWindowBackWhereItIs) {
    // Frame 508x424 is client 500x400. Its offset from monitor 2's work-area origin (1920, 30) is
    // 180,100, which the text records with monitor number 2.
    const WindowFacts w = windowAt(QRect(2100, 130, 508, 424));
    const QString text = geometryText(w, twoMonitors());
    EXPECT_EQ(text, QStringLiteral("500,400,180,100,2"));
    EXPECT_EQ(arrangedFrame(*parseLayout(text, {}), w, twoMonitors()), w.frame);
}

// The frame sits 100,200 from monitor 1's work-area origin.
TEST(WindowLayout, SnapsSpansAndAdjusts) {
    const QRect frame(100, 200, 400, 300); // on monitor 1, offset (100, 200)
    const QList<Monitor> m = twoMonitors();
    // 50 is read as a percent: half of 1920 is 960, with y and height kept.
    EXPECT_EQ(snappedFrame(Side::Left, s("50"), frame, m), QRect(0, 200, 960, 300));
    // On monitor 2 the 300 px strip ends at 3200, so it starts at x 2900; y becomes 30 + 200 =
    // 230.
    EXPECT_EQ(snappedFrame(Side::Right, s("300px,2"), frame, m), QRect(2900, 230, 300, 300));
    EXPECT_EQ(snappedFrame(Side::Top, s("n"), frame, m), QRect(100, 0, 400, 300));
    // The height is 50% of the full 1080, and the frame ends at the work-area bottom: 1040 - 540 =
    // 500.
    EXPECT_EQ(snappedFrame(Side::Bottom, s("50 %"), frame, m), QRect(100, 500, 400, 540));
    // Monitor 7 does not exist, so the first monitor is used, and the width comes out at 10000.
    EXPECT_EQ(snappedFrame(Side::Left, s("20000px,7"), frame, m), QRect(0, 200, 10000, 300));
    EXPECT_THROW(snappedFrame(Side::Left, s("half"), frame, m), InvalidInteger);
    EXPECT_THROW(snappedFrame(Side::Left, s("50,two"), frame, m), InvalidInteger);

    // Spanning vertically fills monitor 1's work-area height, 0 to 1040; horizontally the window
    // fills monitor 2's width from 1920.
    EXPECT_EQ(spannedFrame(true, frame, m), QRect(100, 0, 400, 1040));
    EXPECT_EQ(spannedFrame(false, QRect(2000, 100, 400, 300), m), QRect(1920, 100, 1280, 300));

    // Two numbers change the size: 400 + 10 and 300 - 20. With four, the third and fourth move the
    // window by 5, -5.
    EXPECT_EQ(adjustedFrame(s("10,-20"), frame, m), QRect(100, 200, 410, 280));
    EXPECT_EQ(adjustedFrame(s("0,0,5px,-5"), frame, m), QRect(105, 195, 400, 300));
    // Monitor 2 keeps the work-area offset: 1920 + 100 and 30 + 200.
    EXPECT_EQ(adjustedFrame(s("0,0,1,1,2"), frame, m), QRect(2020, 230, 400, 300));
    EXPECT_EQ(adjustedFrame(s("0,0,0,0,3"), frame, m), frame); // no third monitor
    EXPECT_FALSE(adjustedFrame(s("10"), frame, m));
}

// A spec's prefix picks title, class or program file, and "sub" or "all" change how matching
// works. Calls are cleared for each case, so only that spec's activations are compared.
TEST_F(Desktop, FindModesMatchTitleClassAndFile) {
    struct Case {
        const char* spec;
        bool found;
        QList<platform::WindowHandle> activated;
    };
    const Case cases[] = {
        {"notes", true, {11}},                     // title prefix, any case
        {"Mozilla", true, {12}},                   // not the private window: prefix
        {"sub,mozilla", true, {12}},               // first substring match only
        {"sub,all,mozilla", true, {12, 13}},       // every match
        {"class,GED", true, {11}},                 // class prefix (untitled windows count)
        {"class,sub,refo", true, {12}},            // class substring
        {"file,/usr/lib/fire", true, {12}},        // program file prefix
        {"file,sub,python", true, {18}},           // program file substring
        {"class,file,/usr/bin/gedit", true, {11}}, // "file," wins over "class,"
        {"Lorvanta", false, {}},                   // the launcher's own windows never match
        {"nothing like it", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        fake.clearCalls();
        EXPECT_EQ(ops.findWindows(QString::fromUtf8(c.spec), false), c.found);
        QStringList expected;
        for (auto h : c.activated)
            expected << QStringLiteral("activateWindow %1").arg(h);
        QStringList activations = fake.calls().filter(QStringLiteral("activateWindow"));
        EXPECT_EQ(activations, expected);
    }
    // With the second argument true, every matched window leaves the fake table.
    EXPECT_TRUE(ops.findWindows(QStringLiteral("class,all,firefox"), true));
    EXPECT_FALSE(table.find(12));
    EXPECT_FALSE(table.find(13));
}

TEST_F(Desktop, WindowAndProcessTexts) {
    EXPECT_EQ(ops.windowInfoText(0), QStringLiteral("No previous window detected."));
    EXPECT_EQ(ops.windowInfoText(999), QStringLiteral("No such window (WindowHandle: 999)."));
    // The size shown is the client size, the 600x400 frame less 8 and 24. Every window of process
    // 200 is listed by handle, including the untitled, owned and tool ones.
    EXPECT_EQ(
        ops.windowInfoText(11),
        QStringLiteral("WindowHandle: 11\nWindowTitle: notes.txt - gedit\nWindowClass: Gedit\n"
                       "WindowInfo(width,height,x,y,screen-num): 592,376,100,100,1\n"
                       "ProcessID: 200\nBaseName: gedit\nFileName: /usr/bin/gedit\n\n"
                       "All windows of process:\n"
                       "HANDLE: 11 - TITLE: notes.txt - gedit CLASS: Gedit\n"
                       "HANDLE: 14 - TITLE:  CLASS: Gedit\n"
                       "HANDLE: 15 - TITLE: Find CLASS: Gedit\n"
                       "HANDLE: 16 - TITLE: Panel CLASS: Tint2"));
    EXPECT_EQ(ops.processInfoText(300), QStringLiteral("Process id: 300\nBaseName: firefox\n"
                                                       "Filename: /usr/lib/firefox/firefox"));
    // For an unknown pid only the id line is given.
    EXPECT_EQ(ops.processInfoText(555), QStringLiteral("Process id: 555"));
}

// Windows 14 to 17 drop out (untitled, owned, tool, own process), while the minimised 18 stays.
// Each item's moreinfo is the process text of its pid.
TEST_F(Desktop, ApplicationListLeavesOutOwnToolOwnedAndUntitledWindows) {
    QList<platform::WindowHandle> listed;
    for (const TMyWindowItem& item : ops.applicationWindows())
        listed << item.hand;
    EXPECT_EQ(listed, (QList<platform::WindowHandle>{11, 12, 13, 18}));
    EXPECT_EQ(ops.applicationWindows().front().moreinfo, ops.processInfoText(200));
}

// Window 17 belongs to pid 100. Closing, killing, arranging and spanning it fail, and its frame
// stays the same.
TEST_F(Desktop, OwnProcessIsNeverClosedKilledOrMoved) {
    EXPECT_FALSE(ops.close(17));
    EXPECT_FALSE(ops.kill(17));
    EXPECT_FALSE(ops.arrange(17, QStringLiteral("800x600,0,0"), {}));
    EXPECT_FALSE(ops.span(17, true));
    EXPECT_EQ(frameOf(17), QRect(500, 0, 700, 40));
    EXPECT_TRUE(ops.minimize(17)); // only placing and ending are refused
    EXPECT_FALSE(ops.kill(999));   // vanished: a quiet failure
    EXPECT_FALSE(ops.center(999, -1));
    // Killing terminates the whole process 300, so window 13 also leaves the table.
    EXPECT_TRUE(ops.kill(12));
    EXPECT_TRUE(table.calls.contains(QStringLiteral("terminate 300")));
    EXPECT_FALSE(table.find(13)); // its other window went with it
}

// Arranging first clears the maximised flag. Centring on monitor 1 uses its work area: (1920 -
// 640) / 2 = 640 and (1040 - 1024) / 2 = 8. Snapping right at 25% gives 480 wide, from 1920 - 480
// = 1440, keeping y 8 and the height.
TEST_F(Desktop, OperationsRestoreAndPlace) {
    table.find(11)->maximized = true;
    EXPECT_TRUE(ops.arrange(11, QStringLiteral("50%,100%,0,0,2"), {}));
    EXPECT_FALSE(table.find(11)->maximized);
    EXPECT_EQ(frameOf(11), QRect(1920, 30, 640, 1024));
    EXPECT_TRUE(ops.center(11, 1));
    EXPECT_EQ(frameOf(11), QRect((1920 - 640) / 2, (1040 - 1024) / 2, 640, 1024));
    EXPECT_TRUE(ops.snap(11, Side::Right, QStringLiteral("25"), {}));
    EXPECT_EQ(frameOf(11), QRect(1440, 8, 480, 1024));
}

// A program matches by name ("gedit", or the script name "notes-tool" though its file is python3)
// or by exact file path. The launcher's own name and a different path to firefox do not match.
TEST_F(Desktop, FindsRunningProgramsByFileAndName) {
    EXPECT_TRUE(ops.findRunningProgram(QStringLiteral("gedit"), false));
    EXPECT_TRUE(ops.findRunningProgram(QStringLiteral("/usr/lib/firefox/firefox"), false));
    EXPECT_TRUE(ops.findRunningProgram(QStringLiteral("notes-tool"), false)); // a script
    EXPECT_FALSE(ops.findRunningProgram(QStringLiteral("lorvanta-main"), false));
    EXPECT_FALSE(ops.findRunningProgram(QStringLiteral("/usr/bin/firefox"), false));
    fake.clearCalls();
    EXPECT_TRUE(ops.findRunningProgram(QStringLiteral("notes-tool"), true));
    // Activating a minimised window is all it takes: the window manager
    // shows it again as it was, maximised ones maximised.
    EXPECT_TRUE(fake.calls().contains(QStringLiteral("activateWindow 18")));
}
