#pragma once

// The program's log of things that went wrong quietly: the data folder's
// "exelog.txt", UTF-8 with a byte order mark, one entry a line.

#include <QDateTime>
#include <QString>

namespace lorvanta {

// The entry's line: "dd-MMM-yyyy hh:mm -> <message>" (English month names).
QString logLine(const QDateTime& time, const QString& message);

// Appends the entry to `logFile`, starting the file with a byte order mark
// when it is new or empty. Line breaks in the message become blanks, so an
// entry stays one line. False when the file cannot be written.
bool appendLogLine(const QString& logFile, const QDateTime& time, const QString& message);

} // namespace lorvanta
