#pragma once

#include "core/ini/iostatus.h"
#include "core/list/listitems.h"

#include <QDateTime>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace lorvanta {

// What one save writes: a copy of the clips taken on the main thread, so
// the worker never reads the list that capture keeps changing.
struct ClipSnapshot {
    QString path;
    std::vector<TMyClipItem> clips;
    QDateTime now;
    int hours = 0;
};

// Writes the clip store off the main thread, one save at a time. A request
// while a save runs is kept (only the latest) and written right after it,
// so the last capture reaches the disk without waiting for the exit. Every
// write, in the background or not, holds one lock: two writes of "c.dat"
// never overlap, and each replaces the file atomically.
//
// Every save writes the whole store: the format numbers the clips from the
// oldest, so an expired or deleted clip renumbers all that follow, and an
// in-place append could not be atomic. The bounds of the history keep the
// file small, and the background saves coalesce.
//
// A save that fails (a full disk, a read-only folder) is told to the user
// once (a notice naming the file and the reason), not again until a save
// has gone through; the clips stay in memory and every later save, the
// exit's included, tries again.
class ClipSaver {
public:
    ClipSaver() = default;
    ~ClipSaver();
    ClipSaver(const ClipSaver&) = delete;
    ClipSaver& operator=(const ClipSaver&) = delete;

    // Starts a background save, or queues it behind the running one.
    // Ignored once shutDown() has been called.
    void request(ClipSnapshot snapshot);
    // Writes on the calling thread, after a running save has ended; a queued
    // one is dropped since this one is newer.
    IoStatus saveNow(const ClipSnapshot& snapshot);
    // From now on requests do nothing; a queued save is dropped and a
    // running one is waited for.
    void shutDown();
    // Waits until no save runs or is queued (tests, benchmarks).
    void waitIdle();
    bool busy() const;
    // How many saves have been written (tests).
    int written() const;
    // The last save failed.
    bool failing() const;

private:
    void run(ClipSnapshot snapshot);
    IoStatus write(const ClipSnapshot& snapshot);
    void joinWorker();

    mutable std::mutex mutex_;
    std::condition_variable idle_;
    std::mutex fileMutex_;
    std::thread worker_;
    std::optional<ClipSnapshot> queued_;
    bool running_ = false;
    bool closing_ = false;
    bool failing_ = false;
    int written_ = 0;
};

} // namespace lorvanta
