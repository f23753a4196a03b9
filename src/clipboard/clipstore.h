#pragma once

#include "core/ini/iostatus.h"
#include "core/list/listitems.h"

#include <QDateTime>
#include <QStringList>
#include <vector>

namespace lorvanta {

// The clips in memory, oldest first, newest last. Not sorted, duplicates
// allowed; a capture equal (exactly) to the newest clip is not added. There
// is no limit in memory: only the store on disk is limited, by age.
class ClipList {
public:
    const std::vector<TMyClipItem>& items() const { return items_; }
    int size() const { return int(items_.size()); }
    bool empty() const { return items_.empty(); }

    // Adds a captured (marked) text as the newest clip unless the newest
    // already reads exactly so; whether it was added.
    bool capture(const QString& marked, const QDateTime& when);
    void append(TMyClipItem clip) { items_.push_back(std::move(clip)); }
    // The first (oldest) clip with this text, ignoring case; -1 when none.
    int indexOfText(const QString& marked) const;
    // The clip itself: the same text, exactly, and the same capture time;
    // -1 when none.
    int indexOfClip(const TMyClipItem& clip) const;
    void removeAt(int i) { items_.erase(items_.begin() + i); }
    void clear() { items_.clear(); }

    // The n-th newest clip, n >= 1; nullptr when there are fewer.
    const TMyClipItem* newest(int n) const;
    std::vector<TMyClipItem> newestFirst() const;

private:
    std::vector<TMyClipItem> items_;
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

// The clips of a store, oldest first, without the expired ones. Reading
// stops at the first missing section or at a time that cannot be read; the
// clips before it stay.
std::vector<TMyClipItem> readClipStore(const QString& path, const QDateTime& now, int hours);
std::vector<TMyClipItem> parseClipStore(const QString& text, const QDateTime& now, int hours);

} // namespace lorvanta
