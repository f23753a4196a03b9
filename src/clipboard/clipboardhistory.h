#pragma once

#include "clipsaver.h"
#include "clipstore.h"
#include "core/list/sources.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace lorvanta {

struct Setup;
class Clock;

// One change of the system clipboard as capture sees it.
struct ClipboardChange {
    bool hasText = false;
    QString text; // as offered, line breaks unmarked
    // The owner marked the entry as a secret (a password manager's
    // "x-kde-passwordManagerHint: secret"): never recorded.
    bool secret = false;
    // The text is larger than a clip may be and was not read.
    bool tooLarge = false;
};

// The clipboard history: the clips in memory, capture, the clip store
// "c.dat" in the data folder and its background saves. Lives on the main
// thread; only the saver works elsewhere, on copies.
//
// Settings are read live: `clipboardsniffer` (record clips),
// `clipboardhours` (hours a clip is kept on disk; 0: the store is neither
// read nor written), `incognito` with the letter "c" in `incognitoconfig`,
// `clipmaxsize` (KiB of one clip: a larger copy is not recorded) and
// `clipmaxstore` (KiB of all clips: beyond it the oldest give way).
//
// A damaged store is kept aside (keepDamagedAside) with the clips that
// could be read loaded, and the user is told; one that can be neither read
// nor moved is never written over in this run.
class ClipboardHistory final : public ClipCollection {
public:
    ClipboardHistory(const Setup& setup, const Clock& clock, QString storePath);
    ~ClipboardHistory() override;

    // --- life cycle ---
    // Empties the list, reads the store unless in safe mode, and from then
    // on allows background saves (never in safe mode).
    void startUp(bool safeMode);
    // Appends the store's kept clips (when recording and hours > 0).
    void ReadClipBoard();
    // Writes the store on this thread when recording with hours > 0, or
    // when `forc`; waits for a background save first.
    IoStatus WriteClipBoard(bool forc);
    // The end: no more background saves, the running one waited for, the
    // final save written; how that save went.
    IoStatus shutDown();

    // --- capture ---
    void clipboardChanged(const ClipboardChange& change);
    // The capture state the selection grab polls; kept even while clips are
    // not recorded.
    const QDateTime& lastClipChange() const { return lastClipChange_; }
    const QDateTime& lastTextClipChange() const { return lastTextClipChange_; }
    const QString& lastClipText() const { return lastClipText_; } // marked
    // Whether captures become clips now (sniffer on, not incognito "c").
    bool recording() const;
    // The bounds in bytes, from the settings.
    qint64 maxClipBytes() const;
    qint64 maxStoreBytes() const;

    // --- the clips ---
    const ClipList& list() const { return list_; }
    std::vector<TMyClipItem> clips() const override { return list_.newestFirst(); }
    // The `count` newest clips, newest first, unmarked (for pasting).
    QStringList newestClips(int count) const;
    // A chosen clip becomes the newest one, with the current time, whether
    // or not captures are recorded; its unmarked text is returned for the
    // clipboard. The clip is found as itself, else by its text ignoring
    // case; one that is gone is added again.
    QString useClip(const TMyClipItem& clip);
    // Removes exactly this clip (same text and time); false when it is gone.
    bool deleteClip(const TMyClipItem& clip);
    // Empties the list and deletes the store; the number of clips it held.
    int ClearClipboard();

    QString storePath() const { return storePath_; }
    ClipSaver& saver() { return saver_; }
    // The store could be neither read nor kept aside: it is left alone.
    bool storeLeftAlone() const { return leaveStore_; }

private:
    bool storing() const;
    void storeDamaged(const QString& damage, int loaded);
    void requestSave();
    ClipSnapshot snapshot() const;

    const Setup& setup_;
    const Clock& clock_;
    QString storePath_;
    ClipList list_;
    ClipSaver saver_;
    QDateTime lastClipChange_;
    QDateTime lastTextClipChange_;
    QString lastClipText_;
    bool startupFinished_ = false;
    bool safeMode_ = false;
    bool leaveStore_ = false;
};

} // namespace lorvanta
