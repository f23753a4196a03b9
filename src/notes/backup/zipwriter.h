#pragma once

// Zip archives of the notes, through libzip: deflate entries written in one
// go, and a check that reads every entry back.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace lorvanta {

struct ZipEntry {
    QString name; // path inside the archive, "/"-separated
    QByteArray data;
    QDateTime modified;
};

// Writes `entries` as a new archive at `path` (replacing a file there),
// deflated, and flushes it to disk. Empty on success, else why not.
QString writeZipArchive(const QString& path, const std::vector<ZipEntry>& entries);

// Opens the archive at `path`, checks its structure and reads every entry
// to its end (so each checksum is checked). The number of entries, or -1
// with `error` set.
int checkZipArchive(const QString& path, QString* error = nullptr);

// The entries of the archive at `path` with their bytes (tests and tools);
// empty when it cannot be read.
std::vector<ZipEntry> readZipArchive(const QString& path);

} // namespace lorvanta
