#pragma once

#include "core/ini/iostatus.h"

#include <QString>
#include <QStringList>

namespace lorvanta {

// Reading and writing single note files. Every write goes to a temporary
// file in the same folder first, so a crash or a full disk leaves the old
// note or the new one, never a part. Files are written as UTF-8 with a byte
// order mark and CR LF; reading accepts any byte order mark, plain UTF-8 and
// Windows-1252, through the program's one text decoder.

// The whole text with trailing CR and LF removed; empty when the file is
// missing or unreadable.
QString ReadNoteText(const QString& file);
// The file as a line list, for a change that writes it back; empty when
// missing. A damaged file (bytes no text file holds: NUL characters outside
// UTF-16 or UTF-32, binary data) is kept aside under a numbered ".damaged"
// name and the user told, and the note starts empty. `ok` is false when the
// file exists but cannot be read or kept aside (the caller must then not
// write it back).
QStringList ReadNoteLines(const QString& file, bool* ok = nullptr);
// Replaces the file with the lines, creating its folder.
IoStatus WriteNoteLines(const QString& file, const QStringList& lines);

// Creates `file` holding `text`, never replacing a file of that name, even
// one that appears while the note is being written.
enum class CreateOutcome { Created, Exists, Failed };
struct CreateResult {
    CreateOutcome outcome = CreateOutcome::Failed;
    QString error; // the system's message on failure
};
CreateResult CreateNoteFileExclusive(const QString& file, const QString& text);

// Moves `from` to `to` unless `to` exists (atomically where the file system
// allows). `to` may differ from `from` only in case.
enum class MoveOutcome { Moved, TargetExists, Failed };
MoveOutcome MoveNoteFile(const QString& from, const QString& to);

} // namespace lorvanta
