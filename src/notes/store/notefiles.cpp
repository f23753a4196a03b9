#include "notefiles.h"

#include "core/datafolder.h"
#include "core/ini/atomicfile.h"
#include "core/ini/damagedfile.h"
#include "core/ini/textcodec.h"
#include "core/util/notices.h"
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

const QString kNoteProblem = QStringLiteral("Lorvanta note problem");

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
    const DecodedText decoded = readText(bytes);
    if (decoded.damage.isEmpty()) return SplitNoteLines(decoded.text);
    // Writing the lines back would replace bytes that may still be a note
    // with what a decoder made of them: the file goes aside, the note starts
    // empty.
    const QString aside = keepDamagedAside(file);
    if (aside.isEmpty()) {
        notices::post(kNoteProblem, QStringLiteral("The note %1 is damaged: %2.\nIt could not be "
                                                   "moved aside, so it was left as it is.")
                                        .arg(file, decoded.damage));
        if (ok) *ok = false;
        return {};
    }
    notices::post(kNoteProblem,
                  QStringLiteral("The note %1 is damaged: %2.\nIt was kept as %3, and the note "
                                 "starts empty.")
                      .arg(file, decoded.damage, aside));
    return {};
}

IoStatus WriteNoteLines(const QString& file, const QStringList& lines) {
    if (IoStatus made = makePrivateFolder(QFileInfo(file).absolutePath()); !made.ok()) return made;
    return writeFileAtomically(file, encodeUtf8WithBom(JoinNoteLines(lines)), {}, kPrivateFileMode);
}

CreateResult CreateNoteFileExclusive(const QString& file, const QString& text) {
    CreateResult r;
    const QString folder = QFileInfo(file).absolutePath();
    if (const IoStatus made = makePrivateFolder(folder); !made.ok()) {
        r.error = QStringLiteral("Cannot create the folder ") + made.detail();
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
