/*
 * Runs the clip-store writes on one worker thread at a time. `mutex_` guards the flags and the
 * queued snapshot, `idle_` wakes anyone waiting for `running_` to drop, and `fileMutex_`
 * serialises the actual writes. The foreground saveNow and the background worker therefore never
 * write the file at once. shutDown must run before destruction so that the thread is joined.
 */
#include "clipsaver.h"

#include "clipstore.h"
#include "core/ini/savefailure.h"

namespace lorvanta {

ClipSaver::~ClipSaver() {
    // A joinable std::thread must be joined before it is destroyed, which shutDown ensures.
    shutDown();
}

void ClipSaver::request(ClipSnapshot snapshot) {
    std::unique_lock lock(mutex_);
    if (closing_) return;
    if (running_) {
        // A newer request replaces any earlier queued one, so only the latest snapshot is written.
        queued_ = std::move(snapshot);
        return;
    }
    running_ = true;
    lock.unlock();
    // The previous worker has left its loop (running_ was false); joining
    // it only reaps the thread.
    joinWorker();
    worker_ = std::thread(&ClipSaver::run, this, std::move(snapshot));
}

void ClipSaver::run(ClipSnapshot snapshot) {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (closing_) break;
        }
        write(snapshot);
        std::lock_guard lock(mutex_);
        // `running_` stays true until the loop ends, so requests made meanwhile queue instead of
        // starting a second thread.
        if (!queued_ || closing_) break;
        snapshot = std::move(*queued_);
        queued_.reset();
    }
    std::lock_guard lock(mutex_);
    running_ = false;
    // Wakes saveNow, shutDown and waitIdle.
    idle_.notify_all();
}

IoStatus ClipSaver::write(const ClipSnapshot& snapshot) {
    // `mutex_` is not held while writing, so request can still queue during a long write.
    std::lock_guard file(fileMutex_);
    const IoStatus status =
        writeClipStore(snapshot.path, snapshot.clips, snapshot.now, snapshot.hours);
    {
        std::lock_guard lock(mutex_);
        if (status.ok()) ++written_;
        // Reflects only the most recent write.
        failing_ = !status.ok();
    }
    reportSaveOnce(status, QStringLiteral("Lorvanta could not save the clipboard history"),
                   QStringLiteral("Could not save %1 (%2). The clips stay in memory, and the "
                                  "next save tries again.")
                       .arg(snapshot.path, status.detail()));
    return status;
}

IoStatus ClipSaver::saveNow(const ClipSnapshot& snapshot) {
    {
        std::unique_lock lock(mutex_);
        // Dropping the queue first lets the worker leave after its current write.
        queued_.reset();
        idle_.wait(lock, [this] { return !running_; });
    }
    return write(snapshot);
}

void ClipSaver::shutDown() {
    {
        std::unique_lock lock(mutex_);
        closing_ = true;
        queued_.reset();
        idle_.wait(lock, [this] { return !running_; });
    }
    // Joined outside the lock, since the worker itself takes `mutex_` on its way out.
    joinWorker();
}

void ClipSaver::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !running_; });
}

bool ClipSaver::busy() const {
    std::lock_guard lock(mutex_);
    return running_;
}

bool ClipSaver::failing() const {
    std::lock_guard lock(mutex_);
    return failing_;
}

int ClipSaver::written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

void ClipSaver::joinWorker() {
    if (worker_.joinable()) worker_.join();
}

} // namespace lorvanta
