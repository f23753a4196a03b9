#pragma once

#include "core/ini/iostatus.h"
#include "core/list/listitems.h"

#include <QDateTime>
#include <QStringList>
#include <vector>

namespace lorvanta {

// The size a clip's text counts for against the bounds: its UTF-8 bytes.
qint64 clipTextBytes(QStringView text);

// The clips in memory, oldest first, newest last. Not sorted, duplicates
// allowed; a capture equal (exactly) to the newest clip is not added. The
// history bounds the size of all texts together (dropOldestBeyond).
class ClipList {
public:
    const std::vector<TMyClipItem>& items() const { return items_; }
    int size() const { return int(items_.size()); }
    bool empty() const { return items_.empty(); }
    // The clipTextBytes of all clips together.
    qint64 textBytes() const { return bytes_; }

    // Adds a captured (marked) text as the newest clip unless the newest
    // already reads exactly so; whether it was added.
    bool capture(const QString& marked, const QDateTime& when);
    void append(TMyClipItem clip);
    // The first (oldest) clip with this text, ignoring case; -1 when none.
    int indexOfText(const QString& marked) const;
    // The clip itself: the same text, exactly, and the same capture time;
    // -1 when none.
    int indexOfClip(const TMyClipItem& clip) const;
    void removeAt(int i);
    void clear();
    // Removes the oldest clips until the texts take at most `maxBytes`;
    // how many went.
    int dropOldestBeyond(qint64 maxBytes);

    // The n-th newest clip, n >= 1; nullptr when there are fewer.
    const TMyClipItem* newest(int n) const;
    std::vector<TMyClipItem> newestFirst() const;

private:
    std::vector<TMyClipItem> items_;
    qint64 bytes_ = 0;
};

// The clip store "c.dat": one section "C0", "C1", ... per clip, oldest
// first, with the hex-encoded marked text ("txt") and time text ("time").

// Whether a clip is still kept on disk at `now`: younger than `hours`, on
// the wall clock (as the times are stored).
bool clipKept(const TMyClipItem& clip, const QDateTime& now, int hours);

// The store's text for the clips that are still kept, numbered without gaps.
QString clipStoreText(const std::vector<TMyClipItem>& clips, const QDateTime& now, int hours);
// Writes that text to `path` atomically (UTF-8 with byte order mark, CR LF).
IoStatus writeClipStore(const QString& path, const std::vector<TMyClipItem>& clips,
                        const QDateTime& now, int hours);

// Bounds applied while reading; 0 is no bound.
struct ClipStoreLimits {
    qint64 clipBytes = 0;  // a larger clip is left out
    qint64 storeBytes = 0; // beyond it the oldest clips are left out
};

// A store as read: the clips, and whether the file can be trusted.
struct ClipStoreRead {
    std::vector<TMyClipItem> clips;
    // Why the file is damaged, for the user ("" when it is sound): bytes no
    // text file holds, lines that are not the store's, an end cut off in
    // the middle of a clip, clips that could not be read. The next save
    // would lose what could not be read, so the caller keeps it aside.
    QString damage;
    int unreadable = 0; // clips left out because they could not be read
    IoStatus status;    // a file that is there but could not be read
};

// The clips of a store, oldest first, without the expired ones. Sections
// are taken in the order of their numbers, the first of each number; one
// whose time cannot be read is left out (and counted) and the others are
// kept. The file is read a line at a time, and of a line longer than a
// clip may be only the start is held: an old store holding one huge copy
// costs its other clips only.
ClipStoreRead loadClipStore(const QString& path, const QDateTime& now, int hours,
                            const ClipStoreLimits& limits = {});
// The clips alone (read-only readers: the command-line client, tools).
std::vector<TMyClipItem> readClipStore(const QString& path, const QDateTime& now, int hours);
ClipStoreRead parseClipStoreText(const QString& text, const QDateTime& now, int hours,
                                 const ClipStoreLimits& limits = {});
std::vector<TMyClipItem> parseClipStore(const QString& text, const QDateTime& now, int hours);

} // namespace lorvanta
