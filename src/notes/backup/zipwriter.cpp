/*
 * Writes, checks and reads zip archives through libzip. writeZipArchive builds a new archive from
 * entries held in memory, deflating each one, and then fsyncs the result. checkZipArchive reopens
 * an archive with consistency checks and reads every entry through readEntry, and readZipArchive
 * does the same while keeping each entry's name, bytes and time. Each call opens and releases its
 * own zip_t, so calls share no state, and every failure comes back as text that starts with the
 * path.
 */
#include "zipwriter.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

namespace lorvanta {

namespace {

// No zip_t exists when an open fails, so the message is built from the bare error code.
QString openError(const QString& path, int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return path + QStringLiteral(": ") + text;
}

// Reads the archive's last error, so it must run before zip_discard frees the archive.
QString archiveError(const QString& path, zip_t* archive) {
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(zip_strerror(archive));
}

// The archive's bytes reach the disk before it gets its final name.
bool syncFile(const QString& path) {
    // The file is opened again because libzip has already closed its own handle. A failed open and
    // a failed fsync both count as not flushed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Every entry read to its end, so libzip checks its size and checksum.
bool readEntry(zip_t* archive, zip_uint64_t index, QByteArray* out) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0) return false;
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file) return false;
    QByteArray data;
    char buffer[16384];
    zip_int64_t n = 0;
    // zip_fread returns 0 at the end and a negative value on error. Either one ends the loop, and
    // n keeps the value that ended it.
    while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
        data.append(buffer, qsizetype(n));
    const bool closed = zip_fclose(file) == 0;
    if (n < 0 || !closed) return false;
    if ((stat.valid & ZIP_STAT_SIZE) && zip_uint64_t(data.size()) != stat.size) return false;
    if (out) *out = std::move(data);
    return true;
}

} // namespace

QString writeZipArchive(const QString& path, const std::vector<ZipEntry>& entries) {
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // ZIP_TRUNCATE empties any archive already at the path, so its old entries cannot reach the
    // new one.
    if (!archive) return openError(path, code);
    for (const ZipEntry& entry : entries) {
        // The bytes stay with `entries` until zip_close has written them.
        zip_source_t* source =
            zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        if (!source) {
            const QString error = archiveError(path, archive);
            zip_discard(archive);
            return error;
        }
        const zip_int64_t index =
            zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // zip_file_add did not take the source when it failed, so it is freed here.
            zip_source_free(source);
            const QString error = archiveError(path, archive);
            zip_discard(archive);
            return error;
        }
        const auto at = zip_uint64_t(index);
        // A compression flag of 0 asks for the library's default level. An invalid modified time
        // skips setting the time.
        if (zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, 0) != 0 ||
            (entry.modified.isValid() &&
             zip_file_set_mtime(archive, at, time_t(entry.modified.toSecsSinceEpoch()), 0) != 0)) {
            const QString error = archiveError(path, archive);
            zip_discard(archive);
            return error;
        }
    }
    // Entries are compressed and written only at this point. A close that fails leaves the archive
    // open, so it still has to be discarded.
    if (zip_close(archive) != 0) {
        const QString error = archiveError(path, archive);
        zip_discard(archive);
        return error;
    }
    if (!syncFile(path)) return path + QStringLiteral(": could not flush it to disk");
    return {};
}

int checkZipArchive(const QString& path, QString* error) {
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        if (error) *error = openError(path, code);
        return -1;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (!readEntry(archive, zip_uint64_t(i), nullptr)) {
            if (error) *error = archiveError(path, archive);
            zip_discard(archive);
            return -1;
        }
    }
    zip_discard(archive);
    return int(count);
}

std::vector<ZipEntry> readZipArchive(const QString& path) {
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) return {};
    std::vector<ZipEntry> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        ZipEntry entry;
        zip_stat_t stat;
        zip_stat_init(&stat);
        // One bad entry empties the whole result, so a caller never gets part of a list.
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 ||
            !readEntry(archive, zip_uint64_t(i), &entry.data)) {
            entries.clear();
            break;
        }
        entry.name = QString::fromUtf8(stat.name);
        // The time is set only when stat reports one; otherwise modified stays invalid.
        if (stat.valid & ZIP_STAT_MTIME) entry.modified = QDateTime::fromSecsSinceEpoch(stat.mtime);
        entries.push_back(std::move(entry));
    }
    zip_discard(archive);
    return entries;
}

} // namespace lorvanta
