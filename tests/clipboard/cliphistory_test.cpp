// The history through the real QClipboard of the offscreen platform: every
// change goes through the watcher as it would on the desktop.

#include "clipboard/clipboardhistory.h"
#include "clipboard/clipstore.h"
#include "clipboard/cliptext.h"
#include "clipboard/clipwatcher.h"
#include "clipboard/richclipboard.h"
#include "core/settings/setup.h"
#include "core/util/seams.h"
#include "testsupport.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

using namespace lorvanta;
using lorvanta::test::readFile;
using lorvanta::test::s;
using lorvanta::test::TempDataFolder;
using lorvanta::test::writeFile;

namespace {

// Test fixture for the history: its own temporary folder, a two-hour history and a fixed clock
// that only moves when a test moves it. The constructor starts the history at once, so each test
// begins with a live watcher on the offscreen clipboard.
struct History {
    TempDataFolder dir;
    Setup setup;
    FixedClock clock{QDateTime(QDate(2026, 12, 8), QTime(14, 0))};
    std::unique_ptr<ClipboardHistory> history;
    std::unique_ptr<ClipboardWatcher> watcher;

    History() {
        // Set before start() so the history is built with a two-hour window, the same window
        // stored() reads with.
        setup.clipboardhours = 2;
        start();
    }
    // The watcher is made last, over the history just started; safeMode goes straight to startUp.
    void start(bool safeMode = false) {
        history = std::make_unique<ClipboardHistory>(setup, clock, store());
        history->startUp(safeMode);
        watcher = std::make_unique<ClipboardWatcher>(*history);
    }
    // The orderly end, then a new start on the same folder.
    void restart() {
        // The watcher is dropped before the history it was built on, so no clipboard change
        // arrives during shutDown.
        watcher.reset();
        history->shutDown();
        history.reset();
        start();
    }
    QString store() const { return dir.file(s("c.dat")); }
    // The clock moves one second before each copy, so every capture gets its own time and clips
    // with equal text stay distinct by time.
    void copy(const QString& text) {
        clock.set(clock.now().addSecs(1));
        QGuiApplication::clipboard()->setText(text);
    }
    void offer(QMimeData* data) {
        clock.set(clock.now().addSecs(1));
        QGuiApplication::clipboard()->setMimeData(data);
    }
    QStringList texts() const {
        QStringList out;
        for (const TMyClipItem& c : history->list().items())
            out.append(c.clipb);
        return out;
    }
    QStringList stored() const {
        QStringList out;
        // Reads the file itself rather than memory, at the clock's current time, so clips past two
        // hours are left out here too.
        for (const TMyClipItem& c : readClipStore(store(), clock.now(), 2))
            out.append(c.clipb);
        return out;
    }
};

} // namespace

TEST(ClipHistory, RecordsCopiedTextByTheDuplicateRule) {
    History h;
    for (const char* text : {"A", "A", "B", "A", "a", "x\r\ny\nz\rw"})
        h.copy(s(text));
    // "A" twice in a row gives one clip, a later "A" after "B" is kept again, and case counts. CR,
    // LF and CRLF are all kept as {BR}.
    EXPECT_EQ(h.texts(), (QStringList{s("A"), s("B"), s("A"), s("a"), s("x{BR}y{BR}z{BR}w")}));
    // newestClips gives newest first and turns {BR} back into CRLF, while items() runs oldest
    // first.
    EXPECT_EQ(h.history->newestClips(2), (QStringList{s("x\r\ny\r\nz\r\nw"), s("a")}));
    EXPECT_EQ(h.history->clips().front().clipb, s("x{BR}y{BR}z{BR}w")); // newest first
}

TEST(ClipHistory, ChangesWithoutTextOrMarkedSecretAreNotKept) {
    History h;
    h.copy(s("visible"));
    auto* image = new QMimeData;
    image->setImageData(QImage(4, 4, QImage::Format_RGB32));
    h.offer(image);
    // An image-only change counts as a clipboard change but not as a text change.
    EXPECT_EQ(h.history->lastClipChange(), h.clock.now());
    EXPECT_LT(h.history->lastTextClipChange(), h.clock.now());

    auto* secret = new QMimeData;
    secret->setText(s("hunter2"));
    secret->setData(s("x-kde-passwordManagerHint"), "secret");
    h.offer(secret);
    EXPECT_EQ(h.texts(), QStringList{s("visible")});
    // Waits for any background save, so the file check below cannot pass just because the save had
    // not run yet.
    h.history->saver().waitIdle();
    EXPECT_FALSE(QString::fromUtf8(readFile(h.store())).contains(HexEncodeUTF16(u"hunter2")));
}

TEST(ClipHistory, IncognitoAndSnifferOffRecordNothingButKeepTheCaptureState) {
    History h;
    h.setup.incognito = true;
    h.setup.incognitoconfig = s("12C");
    h.copy(s("private"));
    // Under incognito nothing is recorded, yet the last clipboard text is still tracked.
    EXPECT_EQ(h.history->lastClipText(), s("private"));
    h.setup.incognitoconfig = s("1");
    h.copy(s("public"));
    h.setup.incognito = false;
    h.setup.clipboardsniffer = false;
    h.copy(s("off"));
    EXPECT_EQ(h.history->lastClipText(), s("off"));
    EXPECT_EQ(h.texts(), QStringList{s("public")});
}

TEST(ClipHistory, UsingAClipMovesItToTheNewestPlaceEvenWhenNotRecording) {
    History h;
    for (const char* text : {"one", "two", "three"})
        h.copy(s(text));
    const TMyClipItem oldest = h.history->list().items().front();
    h.setup.clipboardsniffer = false;
    h.clock.set(h.clock.now().addSecs(60));
    // The use is stamped with the moved clock, 60 seconds on, which puts the clip at the newest
    // place.
    const QString text = h.history->useClip(oldest);
    EXPECT_EQ(text, s("one"));
    EXPECT_EQ(h.texts(), (QStringList{s("two"), s("three"), s("one")}));
    EXPECT_EQ(h.history->list().items().back().ts, h.clock.now());
    // Its return to the clipboard adds nothing more once recording again.
    h.setup.clipboardsniffer = true;
    // The same text now matches the newest clip, so the duplicate rule adds nothing.
    QGuiApplication::clipboard()->setText(text);
    EXPECT_EQ(h.texts(), (QStringList{s("two"), s("three"), s("one")}));
}

TEST(ClipHistory, DeletingARowDeletesThatClipOnly) {
    History h;
    for (const char* text : {"Same", "other", "SAME", "same"})
        h.copy(s(text));
    // The third clip is "SAME", kept apart from "Same" and "same" only by case and time.
    const TMyClipItem third = h.history->list().items()[2];
    EXPECT_TRUE(h.history->deleteClip(third));
    EXPECT_EQ(h.texts(), (QStringList{s("Same"), s("other"), s("same")}));
    // A second delete finds no match and returns false.
    EXPECT_FALSE(h.history->deleteClip(third));
    EXPECT_EQ(h.history->list().size(), 3);
}

TEST(ClipHistory, SurvivesARestartAndDropsWhatExpired) {
    History h;
    h.copy(s("early"));
    h.clock.set(h.clock.now().addSecs(3600));
    h.copy(s("late{BR}"));
    h.copy(s("line\r\nbreak"));
    // Worked times: "early" at 14:00:01, "late{BR}" at 15:00:02, the clock ends at 16:01:03; only
    // "early" is past two hours.
    h.clock.set(h.clock.now().addSecs(3600 + 60)); // "early" is now 2 h 1 min old
    h.restart();
    // A literal "{BR}" and a CRLF read back the same.
    EXPECT_EQ(h.texts(), (QStringList{s("late{BR}"), s("line{BR}break")}));
}

TEST(ClipHistory, NoHoursMeansTheStoreIsNeitherReadNorWritten) {
    History h;
    // Set before restart so the new history starts with no hours at all.
    h.setup.clipboardhours = 0;
    writeFile(h.store(), "left from earlier");
    h.restart();
    h.copy(s("kept in memory"));
    h.history->shutDown();
    EXPECT_EQ(readFile(h.store()), "left from earlier");
    EXPECT_EQ(h.texts(), QStringList{s("kept in memory")});
}

TEST(ClipHistory, SafeModeNeitherReadsNorSavesInTheBackground) {
    History h;
    h.copy(s("from before"));
    h.watcher.reset();
    // This shutDown writes "from before" to the file, which the safe-mode start below does not
    // read.
    h.history->shutDown();
    h.start(true);
    EXPECT_TRUE(h.texts().isEmpty());
    h.copy(s("new"));
    h.history->saver().waitIdle();
    // No background save ran; the file still holds only the earlier clip.
    EXPECT_EQ(h.history->saver().written(), 0);
    EXPECT_EQ(h.stored(), QStringList{s("from before")});
}

TEST(ClipHistory, BackgroundSavesKeepUpAndNeverOverlapTheExitSave) {
    History h;
    for (int i = 0; i < 200; ++i) {
        h.copy(s("clip %1").arg(i));
        // Whatever moment a reader picks, the file holds a whole history.
        const QStringList stored = h.stored();
        for (int j = 0; j < stored.size(); ++j)
            ASSERT_EQ(stored[j], s("clip %1").arg(j));
    }
    h.history->saver().waitIdle();
    EXPECT_EQ(h.stored().size(), 200); // the queued save brought the last capture
    h.copy(s("last"));
    h.history->shutDown(); // waits for the background save, then writes
    EXPECT_EQ(h.stored().size(), 201);
    // No temporary save file is left behind after the exit.
    EXPECT_FALSE(QFile::exists(h.store() + s(".saving")));
}

TEST(ClipHistory, ClearingEmptiesMemoryAndDisk) {
    History h;
    for (const char* text : {"a", "b", "c"})
        h.copy(s(text));
    // Returns the number of clips removed, here 3.
    EXPECT_EQ(h.history->ClearClipboard(), 3);
    EXPECT_TRUE(h.texts().isEmpty());
    EXPECT_FALSE(QFile::exists(h.store()));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), s("c")); // the system's is untouched
}

TEST(RichClipboard, OffersPlainRtfAndHtmlTogether) {
    setRichClipboard(s("plain ü"), "{\\rtf1 plain}", s("<b>plain ü</b>"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), s("plain ü"));
    EXPECT_EQ(data->data(s("text/rtf")), "{\\rtf1 plain}");
    EXPECT_EQ(data->html(), s("<b>plain ü</b>"));

    // Empty RTF and HTML leave those formats off the offer entirely.
    setRichClipboard(s("only"), {}, {});
    data = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(data->text(), s("only"));
    EXPECT_FALSE(data->hasFormat(s("text/rtf")));
    EXPECT_FALSE(data->hasHtml());
}
