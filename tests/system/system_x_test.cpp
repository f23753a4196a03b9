/*
 * Runs the pointer keywords against a real X server through an XTest pointer placed on the
 * otherwise fake platform. The fixture binds four short keywords to the system commands and shows
 * a frameless window in a solid colour with a button at its foot. The test first waits for a
 * pointer position and for that colour on screen, since both come from the server. It then moves
 * the pointer, reads the position back and reads the colour under the pointer or at a given point.
 * Finally it clicks the button, checking the host's input and the click counter.
 */
#include "commands/system/systemcommands.h"
#include "enginefixture.h"
#include "platform/linux/xtestpointer.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace lorvanta;
using lorvanta::test::s;
using lorvanta::test::waitUntil;

namespace {

// The mouse rows against the real X server: a window painted in a known
// colour with a button on it, the rows driving the real pointer.
struct PointerFixture : test::EngineFixture {
    PointerFixture() {
        // Only the pointer is real, so the rows move the actual X pointer while every other
        // platform service stays the recording fake.
        dir.fake.pointerOverride = &pointer;
        registerSystemCommands(engine.dispatcher, core.setup, nullptr, dir.fake.platform(), host,
                               {});
        // Each keyword maps a short name to an internal command, so a row is entered as a user
        // would type it, with any coordinates after a space.
        keyword("sp", "$SETMOUSEPOS");
        keyword("gp", "$GETMOUSEPOS$");
        keyword("col", "$GETMOUSEPOSCOLOR$");
        keyword("mc", "$MOUSECLICK");

        // The background is filled in (200, 30, 90), the colour the test later waits for and
        // expects back as R=200 G=30 B=90 and #C81E5A.
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.setAutoFillBackground(true);
        QPalette p = window.palette();
        p.setColor(QPalette::Window, QColor(200, 30, 90));
        window.setPalette(p);
        auto* layout = new QVBoxLayout(&window);
        layout->addStretch();
        layout->addWidget(&button);
        button.setText(s("Press"));
        window.setGeometry(100, 100, 300, 200);
        window.show();
        QObject::connect(&button, &QPushButton::clicked, [this] { ++clicks; });
    }
    // Formats a point as "x,y", the form the rows take as a parameter and the form the position
    // row writes back.
    QString at(QPoint p) const { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); }

    platform::XTestPointer pointer;
    QWidget window;
    QPushButton button;
    int clicks = 0;
};

TEST(SystemPointer, RowsMoveTheRealPointerAndReadTheScreen) {
    PointerFixture f;
    // An absent position means no X server answered, so the test stops here rather than failing
    // every row below.
    ASSERT_TRUE(waitUntil([&] { return f.window.isVisible() && f.pointer.position(); }, 10000))
        << "no X server";
    // A point of the window's own background, above the button.
    const QPoint inside = f.window.mapToGlobal(QPoint(30, 20));
    // Drawing reaches the server asynchronously, so the pixel is polled until it shows the
    // window's colour, not read once.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto c = f.pointer.pixel(inside);
            return c && c->red == 200 && c->green == 30 && c->blue == 90;
        },
        10000))
        << "the window was never drawn";

    f.enter(s("sp ") + f.at(inside));
    EXPECT_EQ(f.pointer.position(), inside);
    f.enter(s("gp"));
    EXPECT_EQ(f.host.input, f.at(inside));
    f.enter(s("col"));
    EXPECT_EQ(f.host.input, s("R=200 G=30 B=90 - #C81E5A"));

    // With the pointer parked at the origin, the colour row can only report the window's colour by
    // reading the point it was given.
    f.pointer.moveTo(QPoint(0, 0));
    f.enter(s("col ") + f.at(inside)); // a point of its own, the pointer elsewhere
    EXPECT_EQ(f.host.input, s("R=200 G=30 B=90 - #C81E5A"));

    const QPoint centre = f.button.mapToGlobal(f.button.rect().center());
    f.enter(s("mc ") + f.at(centre));
    // The click arrives through the event loop, so the counter is polled; the pointer must also
    // end on the clicked point.
    EXPECT_TRUE(waitUntil([&] { return f.clicks == 1; }, 10000));
    EXPECT_EQ(f.pointer.position(), centre);
}

} // namespace
