#include "trial.h"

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

QByteArray readAll(const QString& path, bool* exists = nullptr) {
    QFile f(path);
    const bool open = f.open(QIODevice::ReadOnly);
    if (exists) *exists = open;
    return open ? f.readAll() : QByteArray();
}

bool copyInto(const QString& fromFolder, const QString& toFolder, const QString& relative) {
    const QString target = toFolder + u'/' + relative;
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    return QFile::copy(fromFolder + u'/' + relative, target);
}

// Unbuffered, so that what was announced before a kill is in the pipe.
void say(const QByteArray& line) {
    const QByteArray l = line + '\n';
    const char* p = l.constData();
    qsizetype left = l.size();
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, size_t(left));
        if (n <= 0) return;
        p += n;
        left -= n;
    }
}

void complain(const QString& text) {
    std::fprintf(stderr, "crashtrial: %s\n", qPrintable(text));
}

// Which reference a file equals byte for byte, if any.
std::optional<Version> versionOnDisk(const WorkFolder& work, const QString& relative) {
    bool exists = false;
    const QByteArray bytes = readAll(work.data + u'/' + relative, &exists);
    if (!exists) return std::nullopt;
    for (Version v : {Version::A, Version::B})
        if (bytes == readAll(work.ref(v) + u'/' + relative)) return v;
    return std::nullopt;
}

// The control writer: truncate, then write in small pieces, no rename.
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

bool saveOne(Session& session, const WorkFolder& work, int i, Version v, Writer writer) {
    QString error = QStringLiteral("cannot write");
    const bool ok = writer == Writer::Program
                        ? session.save(i, v, error)
                        : writeInPlace(work.data + u'/' + savedFiles()[i],
                                       readAll(work.ref(v) + u'/' + savedFiles()[i]));
    if (!ok) complain(savedFiles()[i] + QStringLiteral(": ") + error);
    return ok;
}

bool saveAll(Session& session, Version v) {
    for (int i = 0; i < savedFiles().size(); ++i) {
        QString error;
        if (!session.save(i, v, error)) {
            complain(savedFiles()[i] + QStringLiteral(": ") + error);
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

WorkFolder::WorkFolder(const QString& r)
    : root(QDir(r).absolutePath()), data(root + QStringLiteral("/data")),
      refA(root + QStringLiteral("/ref/A")), refB(root + QStringLiteral("/ref/B")) {}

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

int drive(const WorkFolder& work, int cycles, Writer writer) {
    Session session(work.data);
    std::vector<Version> next;
    for (const QString& f : savedFiles())
        next.push_back(other(versionOnDisk(work, f).value_or(Version::B)));
    say("ready");
    for (int cycle = 0; cycles == 0 || cycle < cycles; ++cycle) {
        for (int i = 0; i < savedFiles().size(); ++i) {
            say(QByteArray("writing ") + QByteArray::number(i) + ' ' + letter(next[size_t(i)]));
            if (!saveOne(session, work, i, next[size_t(i)], writer)) return 1;
            say(QByteArray("saved ") + QByteArray::number(i));
            next[size_t(i)] = other(next[size_t(i)]);
        }
    }
    return 0;
}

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
