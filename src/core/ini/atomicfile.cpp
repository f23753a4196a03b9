#include "atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lorvanta {

namespace {

QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool writeAll(int fd, const QByteArray& data) {
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// The replacement keeps who owns the old file and who may read it: a file
// root saves for a user stays the user's, a file shared with a group stays
// shared, a private one private. Only root may give a file away and anyone
// may pass one to a group of theirs; whatever is refused stays ours.
void keepOwnerAndMode(int fd, const struct stat& old) {
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), old.st_gid);
    // After the owner: a change of owner clears the set-id bits.
    (void)::fchmod(fd, old.st_mode & 07777);
}

} // namespace

QString atomicTempPath(const QString& path) {
    return path + QStringLiteral(".saving");
}

namespace {

IoStatus writeAtomically(const QString& linkOrPath, const QByteArray& data,
                         const std::function<void()>& beforeRename, int newFileMode) {
    QString path = linkOrPath;
    if (const QFileInfo link(linkOrPath); link.isSymLink() && link.exists())
        path = link.canonicalFilePath();
    const QString temp = atomicTempPath(path);
    const QByteArray tempName = QFile::encodeName(temp);
    // What a killed save left, or a link someone put there, goes first: the
    // new file is created afresh, with the mode asked for, and nothing is
    // written through a link to somewhere else.
    ::unlink(tempName.constData());
    const int fd = ::open(tempName.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, newFileMode);
    // The temporary name here: it may be what is in the way.
    if (fd < 0)
        return IoStatus::failure(IoStatus::Code::OpenFailed,
                                 temp + QStringLiteral(": ") + errnoText());

    const QByteArray target = QFile::encodeName(path);
    struct stat st {};
    if (::stat(target.constData(), &st) == 0) keepOwnerAndMode(fd, st);

    const bool written = writeAll(fd, data) && ::fdatasync(fd) == 0;
    const QString writeError = written ? QString() : errnoText();
    ::close(fd);
    if (!written) {
        ::unlink(tempName.constData());
        return IoStatus::failure(IoStatus::Code::WriteFailed,
                                 path + QStringLiteral(": ") + writeError);
    }
    if (beforeRename) beforeRename();
    if (::rename(tempName.constData(), target.constData()) != 0) {
        const QString why = errnoText();
        ::unlink(tempName.constData());
        return IoStatus::failure(IoStatus::Code::RenameFailed, path + QStringLiteral(": ") + why);
    }
    return syncFolderOf(path);
}

} // namespace

IoStatus writeFileAtomically(const QString& linkOrPath, const QByteArray& data,
                             const std::function<void()>& beforeRename, int newFileMode) {
    return writeAtomically(linkOrPath, data, beforeRename, newFileMode).aboutFile(linkOrPath);
}

IoStatus syncFolderOf(const QString& file) {
    const QString folder = QFileInfo(file).absolutePath();
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder one may write but not read: the rename stands, nothing more can be done.
    if (fd < 0) return {};
    int rc;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    const int error = rc == 0 ? 0 : errno;
    ::close(fd);
    // EINVAL: a file system that has nothing to flush for folders.
    if (error == 0 || error == EINVAL) return {};
    return IoStatus::failure(IoStatus::Code::WriteFailed,
                             folder + QStringLiteral(": ") +
                                 QString::fromLocal8Bit(std::strerror(error)));
}

QStringList removeStaleSavingFiles(const QStringList& files) {
    QStringList removed;
    for (const QString& file : files) {
        const QFileInfo info(file); // follows a link, as the writer does
        if (!info.isFile()) continue;
        const QString temp =
            atomicTempPath(info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath());
        const QFileInfo stale(temp);
        if (stale.isSymLink() || !stale.isFile()) continue;
        if (QFile::remove(temp)) removed << temp;
    }
    return removed;
}

namespace {

// The plain files of `folder` matching `pattern` (ignoring case, as their
// owners list them); links are never written through there.
QStringList filesIn(const QDir& folder, const QString& pattern) {
    QStringList out;
    for (const QString& name :
         folder.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        if (!name.endsWith(QStringLiteral(".saving"))) out << folder.filePath(name);
    return out;
}

} // namespace

QStringList ownDataFiles(const QString& dataFolder) {
    const QDir dir(dataFolder);
    QStringList files;
    for (const char* name : {"lorvanta.ini", "lorvanta.ini.bak", "notes.txt", "notes.txt.bak",
                             "c.dat", "scancache.dat", "lorvanta-report.txt", "plugins/plugins.ini",
                             "Apps/uwp.csv", "Apps/index.dat", "spelling.txt"})
        files << dir.filePath(QString::fromLatin1(name));
    // The copy kept before a settings upgrade, one per version.
    QDir exact(dir);
    exact.setFilter(QDir::Files | QDir::CaseSensitive);
    for (const QString& name : exact.entryList({QStringLiteral("lorvanta.ini.migrate.backup.*")}))
        if (!name.endsWith(QStringLiteral(".saving"))) files << dir.filePath(name);
    files += filesIn(QDir(dir.filePath(QStringLiteral("notes"))), QStringLiteral("*.txt"));
    files += filesIn(QDir(dir.filePath(QStringLiteral("Apps"))), QStringLiteral("*.desktop"));
    return files;
}

} // namespace lorvanta
