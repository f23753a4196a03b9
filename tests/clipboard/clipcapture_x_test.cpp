// Capture on a real X server: another client owns the clipboard and the
// history hears of it as on the desktop, read through the launcher's own
// X11 reader off the main thread.

#include "clipboard/clipboardhistory.h"
#include "clipboard/clipwatcher.h"
#include "core/settings/setup.h"
#include "core/util/seams.h"
#include "platform/linux/x11clipboardreader.h"
#include "testsupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <memory>

using namespace lorvanta;
using lorvanta::test::s;
using lorvanta::test::waitUntil;

namespace {

// Another client; it owns the clipboard until it is stopped.
struct Owner {
    QProcess process;
    // The program and its arguments.
    explicit Owner(const QStringList& command) {
        process.start(command[0], command.mid(1));
        EXPECT_TRUE(process.waitForStarted(10000));
        EXPECT_TRUE(waitOwned());
    }
    Owner(const QString& mode, const QString& text)
        : Owner(QStringList{s(CLIPOWNER_BIN), mode, text}) {}
    ~Owner() {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000)) process.kill(), process.waitForFinished(5000);
    }
    // Until it said it took the clipboard (again).
    bool waitOwned() {
        const bool owned = waitUntil([this] { return process.canReadLine(); }, 20000);
        process.readLine();
        return owned;
    }
};

struct Capture {
    lorvanta::test::TempDataFolder dir;
    Setup setup;
    SystemClock clock;
    ClipboardHistory history{setup, clock, dir.file(s("c.dat"))};
    std::unique_ptr<platform::X11ClipboardReader> reader =
        platform::X11ClipboardReader::forThisSession();
    ClipboardWatcher watcher{history, reader.get()};
    Capture() { history.startUp(false); }
    QStringList texts() const {
        QStringList out;
        for (const TMyClipItem& c : history.list().items())
            out.append(c.clipb);
        return out;
    }
    // Until a change after `before` has reached the history.
    bool changedSince(const QDateTime& before) {
        return waitUntil([&] { return history.lastClipChange() != before && !watcher.reading(); });
    }
};

} // namespace

// Each owner takes the clipboard over from the one before while that one
// still runs: an owner that ends while it holds the clipboard empties it,
// and that change could reach the history after the next step began.
TEST(ClipCaptureX, TextOfAnotherClientIsRecordedSecretsAndImagesAreNot) {
    ASSERT_EQ(QGuiApplication::platformName(), s("xcb"));
    Capture c;
    ASSERT_NE(c.reader, nullptr);
    auto owner = std::make_unique<Owner>(s("text"), s("from another client\nsecond line"));
    ASSERT_TRUE(waitUntil([&] { return c.history.list().size() == 1; }));
    EXPECT_EQ(c.texts(), QStringList{s("from another client{BR}second line")});
    {
        const QDateTime before = c.history.lastTextClipChange();
        auto next = std::make_unique<Owner>(s("secret"), s("hunter2"));
        owner = std::move(next);
        ASSERT_TRUE(waitUntil([&] { return c.history.lastTextClipChange() != before; }));
        EXPECT_EQ(c.history.list().size(), 1);
    }
    {
        const QDateTime textBefore = c.history.lastTextClipChange();
        const QDateTime before = c.history.lastClipChange();
        auto next = std::make_unique<Owner>(s("image"), QString());
        owner = std::move(next);
        ASSERT_TRUE(c.changedSince(before));
        EXPECT_EQ(c.history.lastTextClipChange(), textBefore);
    }
    {
        auto next = std::make_unique<Owner>(s("text"), s("again"));
        owner = std::move(next);
        ASSERT_TRUE(waitUntil([&] { return c.history.list().size() == 2; }));
    }
    // The launcher's own copy is taken at once, without asking the server.
    QGuiApplication::clipboard()->setText(s("our own"));
    EXPECT_EQ(c.texts(),
              (QStringList{s("from another client{BR}second line"), s("again"), s("our own")}));
}

// An owner that never answers: the main thread goes on with its events while
// the reader waits, the change is dropped, and an owner that takes the
// clipboard again and again changes nothing of that. Progress is counted in
// events handled while a read was under way, not in time.
// covers: clipboard | an owner of CLIPBOARD that never answers froze the launcher for 5 s per
// change
TEST(ClipCaptureX, AnOwnerThatNeverAnswersNeitherHoldsTheMainThreadNorLeavesAClip) {
    Capture c;
    ASSERT_NE(c.reader, nullptr);
    QObject context;
    int seen = 0;
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &context,
                     [&] { ++seen; });
    {
        // Another client owns the clipboard first, and then no one.
        Owner owner(s("text"), s("first"));
        ASSERT_TRUE(waitUntil([&] { return c.texts().contains(s("first")); }));
        seen = 0;
    }
    ASSERT_TRUE(waitUntil([&] { return seen > 0 && !c.watcher.reading(); }));

    int ticksWhileReading = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &context, [&] {
        if (c.watcher.reading()) ++ticksWhileReading;
    });
    ticker.start(0);
    // Connected after the watcher: runs right after it saw the change.
    int changes = 0;
    bool handledAtOnce = false;
    const QDateTime before = c.history.lastClipChange();
    const QDateTime textBefore = c.history.lastTextClipChange();
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &ticker, [&] {
        if (changes++ == 0) handledAtOnce = c.history.lastClipChange() != before;
    });

    Owner mute(QStringList{s(CLIPXOWNER_BIN), s("mute")});
    ASSERT_TRUE(c.changedSince(before));
    EXPECT_FALSE(handledAtOnce) << "the main thread waited for the owner";
    EXPECT_GT(ticksWhileReading, 0);
    EXPECT_EQ(c.history.lastTextClipChange(), textBefore) << "dropped";

    // It takes the clipboard again, three times in a row.
    const int ticksBefore = ticksWhileReading;
    for (int i = 0; i < 3; ++i) {
        mute.process.write("again\n");
        ASSERT_TRUE(mute.waitOwned());
    }
    {
        // A client that answers: its text is recorded, the mute owner's never.
        Owner owner(s("text"), s("answered"));
        ASSERT_TRUE(waitUntil([&] { return c.texts().contains(s("answered")); }));
    }
    EXPECT_EQ(c.texts().mid(c.texts().indexOf(s("first"))),
              (QStringList{s("first"), s("answered")}));
    EXPECT_GT(ticksWhileReading, ticksBefore);
}

// A 5 MB copy is never taken whole: not from a Qt owner (one property), not
// from an owner that sends it in pieces. A text in pieces below the bound
// arrives whole.
TEST(ClipCaptureX, LargeTextsAreBoundedAndTextsInPiecesArriveWhole) {
    Capture c;
    ASSERT_NE(c.reader, nullptr);
    const QString fiveMB = QString::number(5 * 1024 * 1024);
    const QStringList qtOwner{s(CLIPOWNER_BIN), s("big"), fiveMB};
    const QStringList xcbOwner{s(CLIPXOWNER_BIN), s("incr"), fiveMB};
    for (const QStringList& command : {qtOwner, xcbOwner}) {
        const QDateTime before = c.history.lastTextClipChange();
        Owner owner(command);
        const std::string name = command[0].toStdString();
        ASSERT_TRUE(waitUntil([&] { return c.history.lastTextClipChange() != before; })) << name;
        EXPECT_TRUE(c.history.lastClipText().isEmpty()) << name;
        EXPECT_TRUE(c.texts().isEmpty()) << name;
    }
    Owner owner(QStringList{s(CLIPXOWNER_BIN), s("incr"), s("300000")});
    ASSERT_TRUE(waitUntil([&] { return !c.texts().isEmpty(); }));
    EXPECT_EQ(c.texts(), QStringList{QString(300000, u'i')});
}
