#include "datafolderlock.h"

#include "handover.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lorvanta {

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Only a folder that the instance's own code would have chosen is trusted
// with our messages: ours, and closed to everyone else.
bool isPrivateFolder(const QString& folder) {
    struct stat st {};
    return folder.startsWith(u'/') && ::stat(QFile::encodeName(folder).constData(), &st) == 0 &&
           S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

} // namespace

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

QString DataFolderLock::lockPath(const QString& dataFolder) {
    return QDir(dataFolder).filePath(QStringLiteral("lorvanta.lock"));
}

DataFolderLock::Result DataFolderLock::take(const QString& dataFolder,
                                            const QString& runtimeFolder) {
    if (fd_ >= 0) return Result::Held;
    path_ = lockPath(dataFolder);
    const QByteArray name = QFile::encodeName(path_);
    // Held open for reading only: a lock needs no more, and a file open for
    // writing would keep the folder's file system from being made read-only.
    // Never inherited: a program the launcher starts must not keep the lock.
    int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT)
        fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error_ = path_ + QStringLiteral(": ") + systemError(errno);
        return Result::Unavailable;
    }
    int locked;
    do
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            error_ = path_ + QStringLiteral(": held by another instance");
            readHolder(nullptr);
            return Result::HeldElsewhere;
        }
        error_ = path_ + QStringLiteral(": ") + systemError(error);
        return Result::Unavailable;
    }
    fd_ = fd;
    // The record for later starts. What a dead holder wrote is replaced; a
    // record that cannot be written only means that later starts on another
    // runtime folder cannot hand over, and say so.
    const QByteArray record =
        QByteArray::number(qint64(::getpid())) + '\n' + QFile::encodeName(runtimeFolder) + '\n';
    const int out = ::open(name.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (out >= 0) {
        if (::ftruncate(out, 0) != 0 ||
            ::write(out, record.constData(), size_t(record.size())) != ssize_t(record.size()))
            error_ = path_ + QStringLiteral(": ") + systemError(errno);
        ::close(out);
    } else {
        error_ = path_ + QStringLiteral(": ") + systemError(errno);
    }
    return Result::Held;
}

bool DataFolderLock::readHolder(QString* runtimeFolder) {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> lines = file.read(8192).split('\n');
    // "<pid>\n<folder>\n": whole only with the folder's line ended.
    if (lines.size() < 3) return false;
    bool numeric = false;
    holderPid_ = lines[0].toLongLong(&numeric);
    if (!numeric) holderPid_ = 0;
    if (runtimeFolder) *runtimeFolder = QFile::decodeName(lines[1]);
    return numeric && !lines[1].isEmpty();
}

bool DataFolderLock::handOver(const InstanceMessage& m, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // The holder writes its record a moment after it takes the lock, and
    // listens a moment after that: both are waited for.
    for (;;) {
        QString folder;
        if (readHolder(&folder) && isPrivateFolder(folder)) {
            InstanceClient client(folder);
            if (client.connect()) {
                const bool delivered =
                    client.deliver(m, int(qMax<qint64>(deadline.remainingTime(), 1)));
                if (!delivered) error_ = client.errorString();
                return delivered;
            }
            error_ = client.errorString();
        } else if (!folder.isEmpty()) {
            error_ = folder + QStringLiteral(": not a private folder of this user");
        } else {
            error_ = path_ + QStringLiteral(": the instance that holds it left no address");
        }
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
}

} // namespace lorvanta
