#include "notefiles.h"

#include "core/ini/atomicfile.h"
#include "core/ini/textcodec.h"
#include "notetext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace lorvanta {

namespace {

bool readBytes(const QString& file, QByteArray& bytes) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    bytes = f.readAll();
    return f.error() == QFileDevice::NoError;
}

// Moves without replacing: renameat2 refuses an existing target atomically;
// file systems without it get link + unlink, which refuses just as well.
int moveNoReplace(const QByteArray& from, const QByteArray& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
#endif
    if (::link(from.constData(), to.constData()) != 0) return errno;
    ::unlink(from.constData());
    return 0;
}

} // namespace

QString ReadNoteText(const QString& file) {
    QByteArray bytes;
    if (!readBytes(file, bytes)) return {};
    QString text = decodeText(bytes);
    while (!text.isEmpty() && (text.back() == u'\r' || text.back() == u'\n'))
        text.chop(1);
    return text;
}

QStringList ReadNoteLines(const QString& file, bool* ok) {
    if (ok) *ok = true;
    if (!QFileInfo::exists(file)) return {};
    QByteArray bytes;
    if (!readBytes(file, bytes)) {
        if (ok) *ok = false;
        return {};
    }
    return SplitNoteLines(decodeText(bytes));
}

IoStatus WriteNoteLines(const QString& file, const QStringList& lines) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    return writeFileAtomically(file, encodeUtf8WithBom(JoinNoteLines(lines)), {}, kPrivateFileMode);
}

CreateResult CreateNoteFileExclusive(const QString& file, const QString& text) {
    CreateResult r;
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder)) {
        r.error = QStringLiteral("Cannot create the folder %1").arg(folder);
        return r;
    }
    if (QFileInfo(file).exists() || QFileInfo(file).isSymLink()) {
        r.outcome = CreateOutcome::Exists;
        return r;
    }
    // Not ending in ".txt", so a half-written file is never listed as a note.
    QTemporaryFile temp(folder + QStringLiteral("/.new-note-XXXXXX"));
    const QByteArray bytes = encodeUtf8WithBom(JoinNoteLines(SplitNoteLines(text)));
    if (!temp.open() || temp.write(bytes) != bytes.size() || !temp.flush() ||
        ::fsync(temp.handle()) != 0) {
        r.error = temp.errorString();
        return r;
    }
    temp.close();
    const int err = moveNoReplace(QFile::encodeName(temp.fileName()), QFile::encodeName(file));
    if (err == 0) {
        temp.setAutoRemove(false);
        r.outcome = CreateOutcome::Created;
        // The new name is durable only once the folder is on disk too; the
        // note is there either way, so a failing flush does not undo it.
        (void)syncFolderOf(file);
    } else if (err == EEXIST) {
        r.outcome = CreateOutcome::Exists;
    } else {
        r.error = QString::fromLocal8Bit(std::strerror(err));
    }
    return r;
}

MoveOutcome MoveNoteFile(const QString& from, const QString& to) {
    const int err = moveNoReplace(QFile::encodeName(from), QFile::encodeName(to));
    if (err == 0) return MoveOutcome::Moved;
    return err == EEXIST ? MoveOutcome::TargetExists : MoveOutcome::Failed;
}

} // namespace lorvanta
