/*
 * Writes timestamped zip archives of the notes into a backup folder under the data folder and
 * removes the oldest ones. NotesBackupCheck gates on the setting and on lastBackup_, which is
 * filled lazily from the newest archive and moved forward after each attempt. BackupNotes collects
 * the files and compares their signature with the stored one. It writes the zip to a temporary
 * file, reads it back and renames it into place, then stores the signature and rotates. Every
 * failure goes through failed, which logs it and posts a notice at most once per kind.
 */
#include "notesbackup.h"

#include "backuplog.h"
#include "core/datafolder.h"
#include "core/ini/atomicfile.h"
#include "core/settings/setup.h"
#include "core/util/notices.h"
#include "core/util/seams.h"
#include "notes/store/notestore.h"
#include "zipwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace lorvanta {

namespace {

// 86,400,000 ms; multiplied by a day count it gives a qint64, so large day counts do not overflow
// int.
constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;

bool isTxt(const QString& name) {
    return name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
}

// Only names shaped like the archives written here count, so other files in the folder are neither
// listed nor rotated away.
bool isArchiveName(const QString& name) {
    return name.startsWith(QStringLiteral("notes-"), Qt::CaseInsensitive) &&
           name.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive);
}

} // namespace

NotesBackup::NotesBackup(const Setup& setup, const NoteStore& store, QString dataFolder,
                         const Clock& clock)
    : setup_(setup), store_(store), dataFolder_(std::move(dataFolder)), clock_(clock) {
    // Every path below is built by appending to this folder, so it must end with a slash.
    if (!dataFolder_.endsWith(u'/')) dataFolder_ += u'/';
}

QString NotesBackup::backupFolder() const {
    return dataFolder_ + QStringLiteral("notes-backup/");
}

QString NotesBackup::signatureFile() const {
    return backupFolder() + QStringLiteral("last-backup.sig");
}

QString NotesBackup::logFile() const {
    return dataFolder_ + QStringLiteral("exelog.txt");
}

std::vector<TBackupItem> NotesBackup::CollectNotes() const {
    std::vector<TBackupItem> items;
    const QString location = store_.GetNotesLocation();
    // The default note goes in at the archive's top level under its own file name; the folder loop
    // skips it, so it is never stored twice.
    if (QFileInfo(location).isFile()) items.push_back({location, QFileInfo(location).fileName()});
    const QString folder = store_.NotesFolder();
    // Links are not notes (the store neither lists nor writes them).
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString file = folder + name;
        if (!isTxt(name) || store_.isDefaultNote(file)) continue;
        items.push_back({file, QStringLiteral("notes/") + name});
    }
    // The sort ignores case and breaks ties by case, so the order is total and the same on every
    // run. The signature text depends on this order, and a changing order would look like changed
    // notes.
    std::sort(items.begin(), items.end(), [](const TBackupItem& a, const TBackupItem& b) {
        const int c = a.ArchiveName.compare(b.ArchiveName, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.ArchiveName < b.ArchiveName;
    });
    return items;
}

QStringList NotesBackup::ListBackups() const {
    const QString folder = backupFolder();
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString& n) { return !isArchiveName(n); }),
                names.end());
    // The names carry yyyy-MM-dd_hhmmss, so name order is time order for archives written here,
    // and last() is the newest.
    std::sort(names.begin(), names.end());
    QStringList paths;
    for (const QString& name : names)
        paths << folder + name;
    return paths;
}

QDateTime NotesBackup::lastBackupTime() {
    if (!lastBackup_.isValid()) {
        const QStringList archives = ListBackups();
        // The folder is read only while the cache is invalid. With no archive the epoch is used,
        // so the first check finds the age large enough.
        lastBackup_ = archives.isEmpty() ? QDateTime::fromSecsSinceEpoch(0)
                                         : QFileInfo(archives.last()).lastModified();
    }
    return lastBackup_;
}

void NotesBackup::NotesBackupCheck() {
    if (!setup_.backup) return;
    const QDateTime now = clock_.now();
    if (lastBackupTime().msecsTo(now) < kMinAgeDays * kDayMs) return;
    BackupNotes(false, kKeep, kMinAgeDays);
    // Moved forward even when BackupNotes wrote nothing (unchanged notes, no notes, a failure), so
    // the next attempt waits another kMinAgeDays instead of repeating at every check.
    lastBackup_ = now;
}

bool NotesBackup::BackupNotes(bool force, int keep, int minAgeDays) {
    const std::vector<TBackupItem> items = CollectNotes();
    if (items.empty()) return false;
    const QString signature = signatureOf(items);
    const QStringList archives = ListBackups();
    const QDateTime now = clock_.now();
    // Without force, two gates apply: a newest archive younger than minAgeDays, or a stored
    // signature equal to the current one, means no archive. An unreadable or malformed signature
    // file never matches.
    if (!force) {
        if (!archives.isEmpty() &&
            QFileInfo(archives.last()).lastModified().msecsTo(now) < minAgeDays * kDayMs)
            return false;
        QFile sig(signatureFile());
        if (sig.open(QIODevice::ReadOnly) && parseSignatureFile(sig.read(4096)) == signature)
            return false;
    }
    const IoStatus folder = makePrivateFolder(backupFolder());
    if (!folder.ok()) {
        failed(Failure::Folder, QStringLiteral("could not create the folder ") + backupFolder() +
                                    QStringLiteral(": ") + folder.detail());
        return false;
    }
    const QString archive = backupFolder() + QStringLiteral("notes-") +
                            now.toString(QStringLiteral("yyyy-MM-dd_hhmmss")) +
                            QStringLiteral(".zip");
    // Two runs within one second give the same name, and the later one returns false without a
    // message. A symbolic link of that name is not written through.
    if (QFileInfo(archive).exists() || QFileInfo(archive).isSymLink()) return false;
    const QString temporary = archive + QStringLiteral(".tmp");
    // Any leftover temporary of that name is removed, so the write starts on a fresh file.
    QFile::remove(temporary);
    if (!writeArchive(items, archive, temporary)) {
        QFile::remove(temporary);
        return false;
    }
    // From here the archive counts as written. The run's time and the cleared error are kept even
    // if the signature write below fails.
    lastBackup_ = now;
    lastError_.clear();
    const IoStatus sig = writeFileAtomically(signatureFile(), signature.toUtf8());
    // The archive is in place: without the signature the next check merely
    // writes another one.
    if (!sig.ok())
        failed(Failure::Signature, QStringLiteral("could not write ") + signatureFile() +
                                       QStringLiteral(": ") + sig.detail());
    // Rotation runs only after a successful archive, so a failing run never deletes older backups.
    rotate(keep);
    return true;
}

bool NotesBackup::writeArchive(const std::vector<TBackupItem>& items, const QString& archive,
                               const QString& temporary) {
    std::vector<ZipEntry> entries;
    entries.reserve(items.size());
    for (const TBackupItem& item : items) {
        QFile file(item.FileName);
        if (!file.open(QIODevice::ReadOnly)) {
            failed(Failure::Read, QStringLiteral("could not read ") + item.FileName +
                                      QStringLiteral(": ") + file.errorString());
            return false;
        }
        ZipEntry entry{item.ArchiveName, file.readAll(), QFileInfo(item.FileName).lastModified()};
        // readAll does not report errors in its result, so the device error is checked afterwards;
        // otherwise a failed read could archive a truncated note.
        if (file.error() != QFileDevice::NoError) {
            failed(Failure::Read, QStringLiteral("could not read ") + item.FileName +
                                      QStringLiteral(": ") + file.errorString());
            return false;
        }
        entries.push_back(std::move(entry));
    }
    // As used here, an empty result means success, and anything else describes what failed.
    const QString written = writeZipArchive(temporary, entries);
    if (!written.isEmpty()) {
        failed(Failure::Write, QStringLiteral("could not write ") + written);
        return false;
    }
    QString why;
    const int count = checkZipArchive(temporary, &why);
    // The temporary must read back with one entry per note: 5 notes and a count of 4 reject it,
    // and the caller then removes the temporary.
    if (count != int(items.size())) {
        failed(Failure::Check, QStringLiteral("the new archive did not read back whole: ") +
                                   (why.isEmpty() ? temporary : why));
        return false;
    }
    // Checked that no archive of that name is there: rename(2) is atomic,
    // where a copy that QFile::rename may fall back to is not.
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(archive).constData()) != 0) {
        failed(Failure::Rename, QStringLiteral("could not rename ") + temporary +
                                    QStringLiteral(": ") +
                                    QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    syncFolderOf(archive);
    return true;
}

void NotesBackup::rotate(int keep) {
    QStringList archives = ListBackups();
    // At least one archive is kept: keep 0 or less acts as 1. With keep 3 and five archives, the
    // two oldest by name are removed.
    while (archives.size() > std::max(keep, 1)) {
        const QString oldest = archives.takeFirst();
        // A failed delete is only logged; the name has already left the list, so the loop still
        // ends.
        if (!QFile::remove(oldest))
            appendLogLine(logFile(), clock_.now(),
                          QStringLiteral("Notes backup: could not delete the old backup ") +
                              oldest);
    }
}

void NotesBackup::failed(Failure kind, const QString& message) {
    lastError_ = message;
    const QString line = QStringLiteral("Notes backup failed: ") + message;
    const bool logged = appendLogLine(logFile(), clock_.now(), line);
    // Once a run for each kind of failure: a full disk is said once, not at
    // every save.
    const unsigned bit = 1u << unsigned(kind);
    // told_ holds one bit per Failure kind. Once a kind's bit is set its notice is skipped, though
    // each occurrence is still logged above.
    if (told_ & bit) return;
    told_ |= bit;
    QString text = QStringLiteral("The notes could not be backed up: ") + message +
                   QStringLiteral("\nThe earlier backups in ") + backupFolder() +
                   QStringLiteral(" are kept; the notes themselves are not affected.");
    // When the log write failed too, the notice says so, since the notice is then the only trace.
    if (!logged)
        text += QStringLiteral("\nThe log ") + logFile() +
                QStringLiteral(" could not be written either.");
    notices::post(QStringLiteral("Lorvanta notes backup"), text);
}

} // namespace lorvanta
