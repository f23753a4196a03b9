#include "clipboardhistory.h"

#include "cliptext.h"
#include "core/history/entrylist.h"
#include "core/settings/setup.h"
#include "core/util/seams.h"

#include <QFile>

namespace lorvanta {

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

void ClipboardHistory::ReadClipBoard() {
    if (!storing()) return;
    for (TMyClipItem& clip : readClipStore(storePath_, clock_.now(), setup_.clipboardhours))
        list_.append(std::move(clip));
}

ClipSnapshot ClipboardHistory::snapshot() const {
    return ClipSnapshot{storePath_, list_.items(), clock_.now(), setup_.clipboardhours};
}

IoStatus ClipboardHistory::WriteClipBoard(bool forc) {
    if (!storing() && !forc) return {};
    return saver_.saveNow(snapshot());
}

void ClipboardHistory::shutDown() {
    saver_.shutDown();
    WriteClipBoard(false);
}

void ClipboardHistory::requestSave() {
    if (!storing() || safeMode_ || !startupFinished_) return;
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
    lastClipText_ = LineBreaksToBR(change.text);
    if (change.secret || !recording()) return;
    if (list_.capture(lastClipText_, now)) requestSave();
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
    if (QFile::exists(storePath_)) QFile::remove(storePath_);
    return count;
}

} // namespace lorvanta
