#pragma once

// Zip backups of the notes: the default note and every named note packed
// into a dated archive in the data folder's "notes-backup" folder, at most
// once every two days and only when a note changed, the ten newest kept.
//
// An archive is written under a temporary name, checked (read back whole)
// and only then given its name; older archives are deleted only after the
// new one is in place, so a full disk or a read-only folder never costs a
// backup that existed. A failure is logged in "exelog.txt" and the user
// hears of it once (a notice); the notes themselves are only read.

#include "backupsignature.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace lorvanta {

class Clock;
class NoteStore;
struct Setup;

class NotesBackup {
public:
    static constexpr int kKeep = 10;
    static constexpr int kMinAgeDays = 2;

    NotesBackup(const Setup& setup, const NoteStore& store, QString dataFolder, const Clock& clock);

    // The check after a named note was written: when `backup` is on and two
    // days passed since the last archive, writes one when the notes changed.
    void NotesBackupCheck();

    // Writes an archive when due (always with `force`): keeps the newest
    // `keep` archives. True when one was written.
    bool BackupNotes(bool force, int keep, int minAgeDays);

    // The default note (when it exists) and the ".txt" files of the notes
    // folder, sorted by archive name ignoring case.
    std::vector<TBackupItem> CollectNotes() const;
    // The archives ("notes-*.zip"), oldest first (by name).
    QStringList ListBackups() const;

    // The folder of the archives, ending with "/".
    QString backupFolder() const;
    QString signatureFile() const;
    QString logFile() const;
    // Why the last backup failed; empty after a success.
    const QString& lastError() const { return lastError_; }

private:
    QDateTime lastBackupTime();
    bool writeArchive(const std::vector<TBackupItem>& items, const QString& archive,
                      const QString& temporary);
    void rotate(int keep);
    enum class Failure { Folder, Read, Write, Check, Rename, Signature };
    void failed(Failure kind, const QString& message);

    const Setup& setup_;
    const NoteStore& store_;
    QString dataFolder_;
    const Clock& clock_;
    QDateTime lastBackup_; // invalid: not known yet this run
    QString lastError_;
    unsigned told_ = 0; // the failures the user heard of this run, a bit each
};

} // namespace lorvanta
