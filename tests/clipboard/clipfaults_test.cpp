// The clipboard history when things go wrong: a damaged store, saves on a
// full disk or a read-only file system, copies too large to keep. Real
// files, and a small tmpfs of the test's own where a disk must be full.

#include "clipboard/clipboardhistory.h"
#include "clipboard/clipstore.h"
#include "clipboard/cliptext.h"
#include "clipboard/clipwatcher.h"
#include "core/settings/setup.h"
#include "core/util/notices.h"
#include "core/util/seams.h"
#include "smalldisk.h"
#include "testsupport.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>

using namespace lorvanta;
using lorvanta::test::readFile;
using lorvanta::test::s;
using lorvanta::test::writeFile;

namespace {

const QDateTime kStart(QDate(2026, 12, 8), QTime(14, 0));

// A tmpfs of 256 KiB of the test's own.
struct Disk {
    QTemporaryDir root;
    lorvanta::test::SmallDisk disk{root.path()};
    QString file(const QString& name) const { return root.path() + u'/' + name; }
};

// The history and its watcher on the offscreen platform's clipboard, with
// the store at `store`.
struct History {
    Setup setup;
    FixedClock clock{kStart};
    QString store;
    std::unique_ptr<ClipboardHistory> history;
    std::unique_ptr<ClipboardWatcher> watcher;

    explicit History(QString storePath) : store(std::move(storePath)) {
        setup.clipboardhours = 2;
        notices::takePending();
    }
    void start() {
        history = std::make_unique<ClipboardHistory>(setup, clock, store);
        history->startUp(false);
        watcher = std::make_unique<ClipboardWatcher>(*history);
    }
    IoStatus stop() {
        watcher.reset();
        const IoStatus status = history->shutDown();
        history.reset();
        return status;
    }
    void copy(const QString& text) {
        clock.set(clock.now().addSecs(1));
        QGuiApplication::clipboard()->setText(text);
    }
    // A copy, and its background save done.
    void copySaved(const QString& text) {
        copy(text);
        history->saver().waitIdle();
    }
    QStringList texts() const {
        QStringList out;
        for (const TMyClipItem& c : history->list().items())
            out.append(c.clipb);
        return out;
    }
    QStringList stored() const {
        QStringList out;
        for (const TMyClipItem& c : readClipStore(store, clock.now(), 2))
            out.append(c.clipb);
        return out;
    }
};

QStringList noticeTexts() {
    QStringList out;
    for (const notices::Notice& n : notices::takePending())
        out.append(n.text);
    return out;
}

std::vector<TMyClipItem> tenClips() {
    std::vector<TMyClipItem> clips;
    for (int i = 0; i < 10; ++i) {
        TMyClipItem c;
        c.clipb = s("clip %1").arg(i);
        c.ts = kStart.addSecs(-600 + i * 10);
        clips.push_back(c);
    }
    return clips;
}

QStringList textsOf(const std::vector<TMyClipItem>& clips) {
    QStringList out;
    for (const TMyClipItem& c : clips)
        out.append(c.clipb);
    return out;
}

} // namespace

// covers: clip store | one unreadable time in c.dat lost every later clip at the next exit
TEST(ClipFaults, OneUnreadableClipCostsThatClipOnlyAndTheFileIsKeptAside) {
    lorvanta::test::TempDataFolder dir;
    History h(dir.file(s("c.dat")));
    ASSERT_TRUE(writeClipStore(h.store, tenClips(), kStart, 2).ok());
    const QByteArray damaged =
        readFile(h.store).replace(HexEncodeUTF16(formatClipTime(tenClips()[2].ts)).toLatin1(),
                                  HexEncodeUTF16(u"the day before").toLatin1());
    writeFile(h.store, damaged);

    h.start();
    QStringList nine = textsOf(tenClips());
    nine.removeAt(2);
    EXPECT_EQ(h.texts(), nine);
    const QString kept = h.store + s(".damaged");
    EXPECT_EQ(readFile(kept), damaged);
    const QStringList told = noticeTexts();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(kept)) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(s("1 clip could not be read"))) << told[0].toStdString();

    // After the exit and a new start: the nine, and nothing more to say.
    ASSERT_TRUE(h.stop().ok());
    EXPECT_EQ(h.stored(), nine);
    h.start();
    EXPECT_EQ(h.texts(), nine);
    EXPECT_TRUE(noticeTexts().isEmpty());
    EXPECT_EQ(readFile(kept), damaged);
}

// covers: clip store | a damaged digit that cut a clip's time short or turned its text's hex into
// lower case, or a damaged key or section name, was read silently and written over
TEST(ClipFaults, ADamagedDigitIsSeenAndTheFileKeptAside) {
    const struct {
        const char* what;
        const char* from;
        const char* to;
        const char* told;
    } cases[] = {
        // "2026-12-08 13:..." cut to its day: it would read as midnight.
        {"a time cut to its day", "2000310033003A00", "2000w10033003A00",
         "1 clip could not be read"},
        {"text in lower case hex", "6C00", "6c00", "the text of a clip is cut or broken"},
        {"a damaged key name", "\ntxt=", "\ntx~=", "1 clip could not be read"},
        {"a damaged section name", "[C1]", "[A1]", "1 clip could not be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lorvanta::test::TempDataFolder dir;
        History h(dir.file(s("c.dat")));
        ASSERT_TRUE(writeClipStore(h.store, tenClips(), kStart, 2).ok());
        QByteArray damaged = readFile(h.store);
        const qsizetype at = damaged.indexOf(c.from);
        ASSERT_GE(at, 0);
        damaged.replace(at, qsizetype(strlen(c.from)), c.to);
        writeFile(h.store, damaged);

        h.start();
        EXPECT_EQ(readFile(h.store + s(".damaged")), damaged);
        const QStringList told = noticeTexts();
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(s(c.told))) << told[0].toStdString();
        ASSERT_TRUE(h.stop().ok());
    }
}

// covers: clip store | random bytes in c.dat were replaced by an empty store
TEST(ClipFaults, RandomBytesAreKeptAsideEveryTimeAndTheHistoryStartsEmpty) {
    lorvanta::test::TempDataFolder dir;
    History h(dir.file(s("c.dat")));
    QRandomGenerator random(26);
    const auto randomBytes = [&random] {
        QByteArray bytes(64 * 1024, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        return bytes;
    };
    const QByteArray first = randomBytes();
    writeFile(h.store, first);
    h.start();
    EXPECT_TRUE(h.texts().isEmpty());
    QStringList told = noticeTexts();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(h.store + s(".damaged"))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(s("starts empty"))) << told[0].toStdString();

    h.copySaved(s("after the damage"));
    ASSERT_TRUE(h.stop().ok());
    EXPECT_EQ(h.stored(), QStringList{s("after the damage")});
    EXPECT_EQ(readFile(h.store + s(".damaged")), first);

    // Damaged again: a second copy beside the first, which stays.
    const QByteArray second = randomBytes();
    writeFile(h.store, second);
    h.start();
    EXPECT_TRUE(h.texts().isEmpty());
    told = noticeTexts();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(h.store + s(".damaged.2"))) << told[0].toStdString();
    EXPECT_EQ(readFile(h.store + s(".damaged")), first);
    EXPECT_EQ(readFile(h.store + s(".damaged.2")), second);
}

TEST(ClipFaults, ADamagedStoreThatCannotBeMovedAsideIsNeverWrittenOver) {
    Disk d;
    if (!d.disk.mounted()) GTEST_SKIP() << d.disk.whyNot().toStdString();
    auto& disk = d.disk;
    History h(d.file(s("c.dat")));
    const QByteArray damaged = "[C0]\r\ntxt=6100\r\ntime=not hex\r\n\r\n";
    writeFile(h.store, damaged);
    ASSERT_TRUE(disk.setReadOnly(true));
    h.start();
    const QStringList told = noticeTexts();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(s("could not be moved aside"))) << told[0].toStdString();
    // Writable again, yet this run leaves the file alone.
    ASSERT_TRUE(disk.setReadOnly(false));
    h.copySaved(s("new"));
    EXPECT_TRUE(h.stop().ok());
    EXPECT_EQ(readFile(h.store), damaged);
    EXPECT_FALSE(QFile::exists(h.store + s(".damaged")));
}

// covers: clip store | a clip save on a full disk failed silently
TEST(ClipFaults, AFailedSaveIsToldOnceTheClipsStayAndTheNextSaveWritesThem) {
    Disk d;
    if (!d.disk.mounted()) GTEST_SKIP() << d.disk.whyNot().toStdString();
    auto& disk = d.disk;
    History h(d.file(s("c.dat")));
    h.start();
    h.copySaved(s("before"));
    ASSERT_EQ(h.stored(), QStringList{s("before")});

    ASSERT_TRUE(disk.fill());
    h.copySaved(s("a"));
    h.copySaved(s("b"));
    QStringList told = noticeTexts();
    ASSERT_EQ(told.size(), 1) << "once for the streak, not once per copy";
    EXPECT_TRUE(told[0].contains(h.store)) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(s("No space left on device"))) << told[0].toStdString();
    EXPECT_EQ(h.texts(), (QStringList{s("before"), s("a"), s("b")}));
    EXPECT_EQ(h.stored(), QStringList{s("before")}); // the old file is whole
    EXPECT_TRUE(h.history->saver().failing());

    disk.free();
    h.copySaved(s("c"));
    EXPECT_EQ(h.stored(), (QStringList{s("before"), s("a"), s("b"), s("c")}));
    EXPECT_FALSE(h.history->saver().failing());
    EXPECT_TRUE(noticeTexts().isEmpty());

    // A read-only file system is a new streak with its own reason; the exit
    // save retries too, and tells how it went.
    ASSERT_TRUE(disk.setReadOnly(true));
    h.copySaved(s("d"));
    told = noticeTexts();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(s("Read-only file system"))) << told[0].toStdString();
    EXPECT_FALSE(h.stop().ok());
    EXPECT_TRUE(noticeTexts().isEmpty()) << "still the same streak";
    ASSERT_TRUE(disk.setReadOnly(false));
    h.start();
    EXPECT_EQ(h.texts(), (QStringList{s("before"), s("a"), s("b"), s("c")}));
    h.copy(s("d"));
    EXPECT_TRUE(h.stop().ok());
    EXPECT_EQ(h.stored(), (QStringList{s("before"), s("a"), s("b"), s("c"), s("d")}));
}

// covers: clip store | a 100 MB copy was stored and every later copy rewrote all of it
TEST(ClipFaults, ACopyAboveTheClipBoundIsNotRecordedAndTheOldestGiveWay) {
    lorvanta::test::TempDataFolder dir;
    History h(dir.file(s("c.dat")));
    h.start();
    h.copySaved(s("small"));
    const qint64 bound = 1024 * 1024; // the default clip bound
    for (const qint64 size : {qint64(5) * 1024 * 1024, bound + 1}) {
        h.copySaved(QString(size, u'x'));
        EXPECT_EQ(h.texts(), QStringList{s("small")}) << size;
        EXPECT_EQ(h.history->lastTextClipChange(), h.clock.now()) << "a text change all the same";
        EXPECT_TRUE(h.history->lastClipText().isEmpty());
    }
    // Counted in UTF-8: 'é' takes two bytes.
    h.copySaved(QString(bound / 2 + 1, u'é'));
    EXPECT_EQ(h.texts(), QStringList{s("small")});
    h.copySaved(QString(bound, u'y'));
    EXPECT_EQ(h.history->list().size(), 2);
    EXPECT_LT(QFileInfo(h.store).size(), 5 * bound);
    // A clip at the bound comes back whole after a restart.
    ASSERT_TRUE(h.stop().ok());
    h.start();
    EXPECT_EQ(h.texts(), (QStringList{s("small"), QString(bound, u'y')}));

    // Bounds of 1 KiB a clip and 4 KiB in all: the four newest stay, in
    // memory and on disk.
    h.setup.clipmaxsize = 1;
    h.setup.clipmaxstore = 4;
    QStringList copied;
    for (int i = 0; i < 10; ++i) {
        copied.append(QString(1000, QChar(u'a' + i)));
        h.copySaved(copied.back());
    }
    EXPECT_EQ(h.texts(), copied.mid(6));
    EXPECT_EQ(h.stored(), copied.mid(6));
    EXPECT_LE(h.history->list().textBytes(), 4096);
}
