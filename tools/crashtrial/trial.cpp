/*
 * Runs the phases of a crash trial over a WorkFolder. prepare saves every file in both versions
 * and keeps copies as references. drive saves each file to its other version in a loop and
 * announces each step, so an outside process can kill it mid-save. check, run after the kill,
 * requires each data file to equal one reference byte for byte and to load as that version.
 * versionOnDisk, the InPlace writer and restoreVersion all read the references, so prepare has to
 * run first.
 */
#include "trial.h"

#include "childprocess.h"
#include "core/ini/atomicfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <vector>

namespace lorvanta::crashtrial {

namespace {

// Creates the parent folder for the notes subfolder. The old target is removed first because
// QFile::copy will not overwrite an existing file.
bool copyInto(const QString& fromFolder, const QString& toFolder, const QString& relative) {
    const QString target = toFolder + u'/' + relative;
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    return QFile::copy(fromFolder + u'/' + relative, target);
}

void complain(const QString& text) {
    std::fprintf(stderr, "crashtrial: %s\n", qPrintable(text));
}

// InPlace writes version v's reference bytes with writeInPlace. Program goes through
// Session::save. Either way, a failure is reported on standard error.
bool saveOne(Session& session, const WorkFolder& work, int i, Version v, Writer writer) {
    if (writer == Writer::InPlace) {
        const bool ok = writeInPlace(work.data + u'/' + savedFiles()[i],
                                     readBytes(work.ref(v) + u'/' + savedFiles()[i]));
        if (!ok) complain(savedFiles()[i] + QStringLiteral(": cannot write"));
        return ok;
    }
    const IoStatus status = session.save(i, v);
    if (!status.ok()) complain(savedFiles()[i] + QStringLiteral(": ") + status.detail());
    return status.ok();
}

// Stops at the first file that fails, leaving the later files unsaved.
bool saveAll(Session& session, Version v) {
    for (int i = 0; i < savedFiles().size(); ++i) {
        if (const IoStatus status = session.save(i, v); !status.ok()) {
            complain(savedFiles()[i] + QStringLiteral(": ") + status.detail());
            return false;
        }
    }
    return true;
}

bool copyAll(const WorkFolder& work, Version v) {
    for (const QString& f : savedFiles())
        if (!copyInto(work.data, work.ref(v), f)) return false;
    return true;
}

// Two references of equal size fail the check, as does any reference that does not load back as
// its own version.
bool referencesSound(const WorkFolder& work) {
    for (int i = 0; i < savedFiles().size(); ++i) {
        const QString& f = savedFiles()[i];
        if (QFileInfo(work.refA + u'/' + f).size() == QFileInfo(work.refB + u'/' + f).size()) {
            complain(f + QStringLiteral(": both versions have the same size"));
            return false;
        }
        for (Version v : {Version::A, Version::B}) {
            if (const QString why = verifyLoaded(work.ref(v), i, v); !why.isEmpty()) {
                complain(QStringLiteral("reference %1: %2").arg(letter(v)).arg(why));
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Truncates the file and then writes it in 256-byte pieces; a 600-byte file takes 256, 256 and 88.
// A kill between pieces leaves a short file. A write returning 0 or -1 stops the loop and gives
// false. Empty bytes leave an empty file and give true.
bool writeInPlace(const QString& path, const QByteArray& bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    bool ok = true;
    for (qsizetype at = 0; ok && at < bytes.size(); at += 256)
        ok = ::write(fd, bytes.constData() + at, size_t(qMin<qsizetype>(256, bytes.size() - at))) >
             0;
    ::close(fd);
    return ok;
}

QByteArray readBytes(const QString& path, bool* exists) {
    QFile f(path);
    const bool open = f.open(QIODevice::ReadOnly);
    if (exists) *exists = open;
    return open ? f.readAll() : QByteArray();
}

// A missing file gives no version. A is compared before B.
std::optional<Version> versionOnDisk(const WorkFolder& work, const QString& relative) {
    bool exists = false;
    const QByteArray bytes = readBytes(work.data + u'/' + relative, &exists);
    if (!exists) return std::nullopt;
    for (Version v : {Version::A, Version::B})
        if (bytes == readBytes(work.ref(v) + u'/' + relative)) return v;
    return std::nullopt;
}

bool restoreVersion(const WorkFolder& work, Version v) {
    for (const QString& f : savedFiles())
        if (!copyInto(work.ref(v), work.data, f)) return false;
    return true;
}

WorkFolder::WorkFolder(const QString& r)
    : WorkFolder(r, QDir(r).absolutePath() + QStringLiteral("/data")) {}

WorkFolder::WorkFolder(const QString& r, const QString& d)
    : root(QDir(r).absolutePath()), data(QDir(d).absolutePath()),
      refA(root + QStringLiteral("/ref/A")), refB(root + QStringLiteral("/ref/B")) {}

// Clears the data and reference folders, then one Session saves everything as A and copies it,
// then as B and copies it. A must come first because a note's B version is made by adding a line
// to A.
bool prepare(const WorkFolder& work) {
    for (const QString& folder : {work.data, work.refA, work.refB}) {
        QDir(folder).removeRecursively();
        if (!QDir().mkpath(folder)) {
            complain(QStringLiteral("cannot create ") + folder);
            return false;
        }
    }
    Session session(work.data);
    if (!saveAll(session, Version::A) || !copyAll(work, Version::A)) return false;
    if (!saveAll(session, Version::B) || !copyAll(work, Version::B)) return false;
    return referencesSound(work);
}

// Each file starts at the version opposite to what is on disk. A missing file, or one matching
// neither reference, counts as B, so it is saved as A first.
int drive(const WorkFolder& work, int cycles, Writer writer) {
    Session session(work.data);
    std::vector<Version> next;
    for (const QString& f : savedFiles())
        next.push_back(other(versionOnDisk(work, f).value_or(Version::B)));
    say("ready");
    for (int cycle = 0; cycles == 0 || cycle < cycles; ++cycle) {
        for (int i = 0; i < savedFiles().size(); ++i) {
            // For example "writing 2 A" before file 2 is saved as version A.
            say(QByteArray("writing ") + QByteArray::number(i) + ' ' + letter(next[size_t(i)]));
            if (!saveOne(session, work, i, next[size_t(i)], writer)) return 1;
            say(QByteArray("saved ") + QByteArray::number(i));
            next[size_t(i)] = other(next[size_t(i)]);
        }
    }
    return 0;
}

// Flushes first so earlier output still reaches the real standard output. Total nanoseconds are
// divided by 1e6 and by cycles, so 50,000,000 ns over 10 cycles gives 5 ms. A failed drive gives
// -1.
double measureCycleMs(const WorkFolder& work, int cycles, Writer writer) {
    // Silence the announcements while measuring in this process.
    const int saved = ::dup(STDOUT_FILENO);
    std::fflush(stdout);
    if (FILE* null = std::fopen("/dev/null", "w")) {
        ::dup2(::fileno(null), STDOUT_FILENO);
        std::fclose(null);
    }
    QElapsedTimer timer;
    timer.start();
    const int rc = drive(work, cycles, writer);
    const double ms = double(timer.nsecsElapsed()) / 1e6 / cycles;
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    return rc == 0 ? ms : -1;
}

// Hidden files are listed too.
QStringList savingFiles(const QString& dataFolder) {
    QStringList found;
    for (const QString& folder : QStringList{dataFolder, dataFolder + QStringLiteral("/notes")}) {
        const QDir dir(folder);
        for (const QString& name :
             dir.entryList({QStringLiteral("*.saving")}, QDir::Files | QDir::Hidden))
            found << dir.filePath(name);
    }
    return found;
}

// Counts ".saving" files before and after the start-up cleanup. A file matching neither reference
// is reported with its size and both reference sizes. Any other file must load as the version it
// matches.
CheckResult check(const WorkFolder& work) {
    CheckResult r;
    r.staleSaving = int(savingFiles(work.data).size());
    // What the launcher's start does before it reads anything.
    removeStaleSavingFiles(ownDataFiles(work.data));
    r.staleAfterCleanup = int(savingFiles(work.data).size());
    for (int i = 0; i < savedFiles().size(); ++i) {
        const QString& f = savedFiles()[i];
        const std::optional<Version> v = versionOnDisk(work, f);
        if (!v) {
            r.damage << QStringLiteral("%1: %2 bytes, neither version (%3 or %4 bytes)")
                            .arg(f)
                            .arg(QFileInfo(work.data + u'/' + f).size())
                            .arg(QFileInfo(work.refA + u'/' + f).size())
                            .arg(QFileInfo(work.refB + u'/' + f).size());
            continue;
        }
        if (const QString why = verifyLoaded(work.data, i, *v); !why.isEmpty()) r.damage << why;
    }
    return r;
}

} // namespace lorvanta::crashtrial
