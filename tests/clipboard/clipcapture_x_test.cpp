// Capture on a real X server: another client owns the clipboard and the
// history hears of it through QClipboard, as on the desktop.

#include "clipboard/clipboardhistory.h"
#include "clipboard/clipwatcher.h"
#include "core/settings/setup.h"
#include "core/util/seams.h"
#include "testsupport.h"

#include <QGuiApplication>
#include <QProcess>

using namespace lorvanta;
using lorvanta::test::s;
using lorvanta::test::waitUntil;

namespace {

// The other client; it owns the clipboard until it is stopped.
struct Owner {
    QProcess process;
    Owner(const QString& mode, const QString& text) {
        process.start(QStringLiteral(CLIPOWNER_BIN), {mode, text});
        EXPECT_TRUE(process.waitForStarted(10000));
        EXPECT_TRUE(waitUntil([this] { return process.canReadLine(); }, 20000));
    }
    ~Owner() {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000)) process.kill(), process.waitForFinished(5000);
    }
};

struct Capture {
    lorvanta::test::TempDataFolder dir;
    Setup setup;
    SystemClock clock;
    ClipboardHistory history{setup, clock, dir.file(s("c.dat"))};
    ClipboardWatcher watcher{history};
    Capture() { history.startUp(false); }
    QStringList texts() const {
        QStringList out;
        for (const TMyClipItem& c : history.list().items())
            out.append(c.clipb);
        return out;
    }
};

} // namespace

TEST(ClipCaptureX, TextOfAnotherClientIsRecordedSecretsAndImagesAreNot) {
    ASSERT_EQ(QGuiApplication::platformName(), s("xcb"));
    Capture c;
    {
        Owner owner(s("text"), s("from another client\nsecond line"));
        ASSERT_TRUE(waitUntil([&] { return c.history.list().size() == 1; }));
        EXPECT_EQ(c.texts(), QStringList{s("from another client{BR}second line")});
    }
    {
        const QDateTime before = c.history.lastTextClipChange();
        Owner owner(s("secret"), s("hunter2"));
        ASSERT_TRUE(waitUntil([&] { return c.history.lastTextClipChange() != before; }));
        EXPECT_EQ(c.history.list().size(), 1);
    }
    {
        const QDateTime textBefore = c.history.lastTextClipChange();
        const QDateTime before = c.history.lastClipChange();
        Owner owner(s("image"), QString());
        ASSERT_TRUE(waitUntil([&] { return c.history.lastClipChange() != before; }));
        // Let any late notice arrive before looking.
        waitUntil([] { return false; }, 300);
        EXPECT_EQ(c.history.lastTextClipChange(), textBefore);
    }
    {
        Owner owner(s("text"), s("again"));
        ASSERT_TRUE(waitUntil([&] { return c.history.list().size() == 2; }));
    }
    EXPECT_EQ(c.texts(), (QStringList{s("from another client{BR}second line"), s("again")}));
}
