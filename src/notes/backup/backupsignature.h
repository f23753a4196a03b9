#pragma once

// What tells whether the notes changed since the last archive: the names,
// sizes and write times of the files, digested. The last archive's
// signature is kept in "last-backup.sig" beside the archives.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace lorvanta {

// One file of a notes backup.
struct TBackupItem {
    QString FileName;    // full path of the note file
    QString ArchiveName; // "notes.txt" for the default note, "notes/<name>" for the others
};

// A write time as an MS-DOS date and time (the form zip entries carry):
// two-second steps, local time; 0 for a time the form cannot hold (before
// 1980, after 2107, or none).
quint32 dosDateTime(const QDateTime& time);

// The signature's text for `items` (in the order given): per item
// "<archive name>|<size>|<DOS time>\n", size and time read from the file now.
QString signatureText(const std::vector<TBackupItem>& items);
// The MD5 digest of the text's UTF-8 form, as 32 lowercase hex digits.
QString signatureOf(const std::vector<TBackupItem>& items);

// The signature held in a "last-backup.sig" file's bytes: trimmed, read as
// UTF-8 (a byte order mark another editor put there is dropped). Nothing
// when it is not a signature (32 hex digits), so a damaged file never
// matches and the next backup is written.
std::optional<QString> parseSignatureFile(const QByteArray& bytes);

} // namespace lorvanta
