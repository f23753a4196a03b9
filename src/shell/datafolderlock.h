#pragma once

#include "commandline.h"

#include <QString>

namespace lorvanta {

// The data folder's own lock: one launcher per data folder, whatever runtime
// folder each start sees. Starts without $XDG_RUNTIME_DIR (cron, su, ssh -X)
// find their lock and socket in another folder than the session's launcher,
// yet share its data folder, and two launchers there would overwrite each
// other's saves.
//
// The lock is flock() on "lorvanta.lock" in the data folder: the system lets
// go of it when its process ends however it ends, so a lock is never stale,
// and it holds across runtime folders and across the programs' environment.
// Its holder writes its process id and its runtime folder into the file, so
// that a start that finds the lock taken can hand over to it.
class DataFolderLock {
public:
    enum class Result {
        Held,          // this process holds the lock now
        HeldElsewhere, // another process holds it: hand over to it
        Unavailable,   // no lock can be made here (errorString() says why)
    };

    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    static QString lockPath(const QString& dataFolder);

    // Takes the lock on `dataFolder` and records `runtimeFolder` (the folder
    // of this instance's socket) for later starts. Never waits.
    Result take(const QString& dataFolder, const QString& runtimeFolder);
    bool held() const { return fd_ >= 0; }

    // For HeldElsewhere: delivers `m` to the holder through the socket in the
    // runtime folder it recorded, waiting up to `timeoutMs` for a holder that
    // is still starting. False when nobody received it (errorString() says why).
    bool handOver(const InstanceMessage& m, int timeoutMs = 5000);
    // The holder's process id as it recorded it; 0 when not known.
    qint64 holderProcess() const { return holderPid_; }

    QString errorString() const { return error_; }

private:
    // The holder's record, read anew: false while it is not (yet) whole.
    bool readHolder(QString* runtimeFolder);

    QString path_;
    QString error_;
    qint64 holderPid_ = 0;
    int fd_ = -1;
};

} // namespace lorvanta
