#include "clipboardhistory.h"

#include "cliptext.h"
#include "core/history/entrylist.h"
#include "core/ini/damagedfile.h"
#include "core/settings/setup.h"
#include "core/util/notices.h"
#include "core/util/seams.h"

#include <QFile>
#include <algorithm>

namespace lorvanta {

namespace {

// A bound below 1 KiB is taken as the table's default.
int kibOr(int value, const char16_t* key) {
    if (value > 0) return value;
    const SetupKeyDef* def = findSetupKey(key);
    return def ? QString::fromUtf16(def->defaultText).toInt() : 1024;
}

const QString kProblemCaption = QStringLiteral("Lorvanta clipboard history problem");

} // namespace

ClipboardHistory::ClipboardHistory(const Setup& setup, const Clock& clock, QString storePath)
    : setup_(setup), clock_(clock), storePath_(std::move(storePath)) {}

ClipboardHistory::~ClipboardHistory() {
    saver_.shutDown();
}

void ClipboardHistory::startUp(bool safeMode) {
    safeMode_ = safeMode;
    list_.clear();
    if (!safeMode) ReadClipBoard();
    startupFinished_ = true;
}

bool ClipboardHistory::storing() const {
    return setup_.clipboardsniffer && setup_.clipboardhours > 0;
}

qint64 ClipboardHistory::maxStoreBytes() const {
    return qint64(kibOr(setup_.clipmaxstore, u"clipmaxstore")) * 1024;
}

qint64 ClipboardHistory::maxClipBytes() const {
    return std::min(qint64(kibOr(setup_.clipmaxsize, u"clipmaxsize")) * 1024, maxStoreBytes());
}

void ClipboardHistory::ReadClipBoard() {
    if (!storing()) return;
    ClipStoreRead read = loadClipStore(storePath_, clock_.now(), setup_.clipboardhours,
                                       {maxClipBytes(), maxStoreBytes()});
    if (!read.status.ok()) {
        // Perhaps only for now (a disk error, permissions): the clips in it
        // must not be replaced by this run's.
        leaveStore_ = true;
        notices::post(kProblemCaption,
                      QStringLiteral("The clipboard history could not be read (%1). The file is "
                                     "left as it is, and this session's clips are not saved.")
                          .arg(read.status.detail()));
        return;
    }
    if (!read.damage.isEmpty()) storeDamaged(read.damage, int(read.clips.size()));
    for (TMyClipItem& clip : read.clips)
        list_.append(std::move(clip));
    list_.dropOldestBeyond(maxStoreBytes());
}

void ClipboardHistory::storeDamaged(const QString& damage, int loaded) {
    const QString kept = keepDamagedAside(storePath_);
    if (kept.isEmpty()) {
        leaveStore_ = true;
        notices::post(kProblemCaption,
                      QStringLiteral("The clipboard history %1 is damaged (%2) and could not be "
                                     "moved aside. It is left as it is, and this session's clips "
                                     "are not saved.")
                          .arg(storePath_, damage));
        return;
    }
    const QString loadedText =
        loaded == 0   ? QStringLiteral("The history starts empty.")
        : loaded == 1 ? QStringLiteral("The 1 clip that could be read was loaded.")
                      : QStringLiteral("The %1 clips that could be read were loaded.").arg(loaded);
    notices::post(kProblemCaption,
                  QStringLiteral("The clipboard history %1 is damaged (%2). It was kept as %3. %4")
                      .arg(storePath_, damage, kept, loadedText));
}

ClipSnapshot ClipboardHistory::snapshot() const {
    return ClipSnapshot{storePath_, list_.items(), clock_.now(), setup_.clipboardhours};
}

IoStatus ClipboardHistory::WriteClipBoard(bool forc) {
    // The user was told at start that this run's clips are not saved.
    if ((!storing() && !forc) || leaveStore_) return {};
    return saver_.saveNow(snapshot());
}

IoStatus ClipboardHistory::shutDown() {
    saver_.shutDown();
    return WriteClipBoard(false);
}

void ClipboardHistory::requestSave() {
    if (!storing() || safeMode_ || !startupFinished_ || leaveStore_) return;
    saver_.request(snapshot());
}

bool ClipboardHistory::recording() const {
    return setup_.clipboardsniffer && !incognitoSuppresses(setup_, u"c");
}

void ClipboardHistory::clipboardChanged(const ClipboardChange& change) {
    const QDateTime now = clock_.now();
    lastClipChange_ = now;
    if (!change.hasText) return;
    lastTextClipChange_ = now;
    // Too large a text is not recorded, as a text that could not be read.
    if (change.tooLarge || clipTextBytes(change.text) > maxClipBytes()) {
        lastClipText_.clear();
        return;
    }
    lastClipText_ = LineBreaksToBR(change.text);
    if (change.secret || !recording()) return;
    if (!list_.capture(lastClipText_, now)) return;
    list_.dropOldestBeyond(maxStoreBytes());
    requestSave();
}

QStringList ClipboardHistory::newestClips(int count) const {
    QStringList out;
    for (int n = 1; n <= count; ++n)
        if (const TMyClipItem* clip = list_.newest(n)) out.append(BRToLineBreaks(clip->clipb));
    return out;
}

QString ClipboardHistory::useClip(const TMyClipItem& clip) {
    int i = list_.indexOfClip(clip);
    if (i < 0) i = list_.indexOfText(clip.clipb);
    if (i >= 0) list_.removeAt(i);
    // Added here rather than by the capture of the clipboard change that
    // follows: that capture may be off (sniffer, incognito), and the clip
    // must not be lost by being used.
    TMyClipItem moved;
    moved.clipb = clip.clipb;
    moved.ts = clock_.now();
    list_.append(std::move(moved));
    requestSave();
    return BRToLineBreaks(clip.clipb);
}

bool ClipboardHistory::deleteClip(const TMyClipItem& clip) {
    const int i = list_.indexOfClip(clip);
    if (i < 0) return false;
    list_.removeAt(i);
    requestSave();
    return true;
}

int ClipboardHistory::ClearClipboard() {
    const int count = list_.size();
    list_.clear();
    // A save still running would bring the file back after the removal.
    saver_.waitIdle();
    // A store left alone is the user's to look at, not the program's to delete.
    if (!leaveStore_ && QFile::exists(storePath_)) QFile::remove(storePath_);
    return count;
}

} // namespace lorvanta
