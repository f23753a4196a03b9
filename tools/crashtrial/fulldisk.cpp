/*
 * Runs the full-disk trials: each trial fills a small tmpfs with a filler file so that only a
 * random number of bytes stay free, then starts this executable as "fullsave", whose driveFullDisk
 * saves every file once to its other version and prints one "result" line per save. runSaver turns
 * those lines into one SaveResult per file, and checkTrial sweeps stale .saving files as the
 * launcher's start does, then compares each file on disk with what its save reported, adding to a
 * Tally. A trial with problems keeps a copy of its data folder and restores version B before the
 * next trial; the filler is removed after every trial.
 */
#include "fulldisk.h"

#include "childprocess.h"
#include "core/ini/atomicfile.h"
#include "savers.h"
#include "trial.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <optional>
#include <random>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace lorvanta::crashtrial {

namespace {

// Compared with the f_type that statfs reports, so that smallTmpfs accepts only a tmpfs.
constexpr long kTmpfsMagic = 0x01021994;
// Unit to which file sizes are rounded up when the span of free room is worked out.
constexpr qint64 kPage = 4096;
// How long runSaver waits for each line of the saving program before counting it as hung and
// killing it.
constexpr int kLineTimeoutMs = 60000;

// Only ever fill a small tmpfs: never the disk the machine runs on.
bool smallTmpfs(const QString& mount, QString& why) {
    struct statfs fs {};
    if (::statfs(QFile::encodeName(mount).constData(), &fs) != 0) {
        why = mount + QStringLiteral(": cannot be examined");
        return false;
    }
    if (long(fs.f_type) != kTmpfsMagic) {
        why = mount + QStringLiteral(" is not a tmpfs");
        return false;
    }
    // Total size is blocks times block size: 16384 blocks of 4096 bytes is exactly 64 MiB and
    // passes, and one block more is refused.
    if (qint64(fs.f_blocks) * qint64(fs.f_bsize) > 64 * 1024 * 1024) {
        why = mount + QStringLiteral(" is larger than 64 MiB");
        return false;
    }
    return true;
}

qint64 freeBytes(const QString& folder) {
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0) return -1;
    // Free bytes as an unprivileged writer sees them; -1 when statvfs fails, which fill passes on
    // as its own error.
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

// Fills the file system with `filler` until it is full, then gives back
// `leave` bytes of it; the bytes then free, -1 on an error.
qint64 fill(const QString& filler, qint64 leave) {
    const QByteArray name = QFile::encodeName(filler);
    ::unlink(name.constData());
    // Any filler from an earlier trial was unlinked just above, so the fill starts from the room
    // the data folder leaves.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    const QByteArray chunk(64 * 1024, 'f');
    qint64 size = 0;
    // Writes 64 KiB chunks until ENOSPC; a short last write still adds its bytes, and the write
    // after it then fails. EINTR retries, while any other error or a zero-byte write closes the
    // file and fails.
    for (;;) {
        const ssize_t n = ::write(fd, chunk.constData(), size_t(chunk.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == ENOSPC) break;
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        size += n;
    }
    // Cutting `leave` bytes off the end gives that room back; qMax keeps the length at zero when
    // `leave` exceeds what was written. The free bytes then measured are returned, and they need
    // not equal `leave`.
    const bool cut = ::ftruncate(fd, qMax<qint64>(0, size - leave)) == 0;
    ::close(fd);
    return cut ? freeBytes(QFileInfo(filler).absolutePath()) : -1;
}

// One file's report from the saving program; `reported` stays false when no result line for the
// file arrived, and code and detail are set only for a failed save.
struct SaveResult {
    bool reported = false;
    bool ok = false;
    int code = 0;
    QString detail;
};

// Counts for one file over all trials; `wrong` counts trials where the file matched no version it
// should hold or did not load.
struct FileTally {
    int saves = 0, saved = 0, failed = 0, wrong = 0;
};

// `damaged` counts trials with any problem, `unclear` failed saves whose reason was empty or did
// not name the file, and `savingLeft` trials that left a .saving file before the sweep. `files` is
// indexed like savedFiles().
struct Tally {
    int trials = 0, saves = 0, failedSaves = 0, allFailed = 0, someFailed = 0, damaged = 0,
        unclear = 0, savingLeft = 0;
    std::vector<FileTally> files = std::vector<FileTally>(size_t(savedFiles().size()));
    std::map<QString, int> reasons; // what went wrong, by kind
};

// Copies every file, hidden ones too, to the same relative path under `to`, creating folders as
// needed; a copy that fails is not reported.
void copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

// Runs the saving program; per file what it reported, and what went wrong
// with the program itself.
std::vector<SaveResult> runSaver(const FullDiskOptions& o, const WorkFolder& work, int first,
                                 QStringList& problems) {
    // One entry per saved file, indexed like savedFiles(); files never reported stay unreported.
    std::vector<SaveResult> results(size_t(savedFiles().size()));
    QStringList args{QStringLiteral("fullsave"), work.root, work.data, QString::number(first)};
    if (o.inPlace) args << QStringLiteral("--in-place");
    Child c = startChild(o.program, args);
    if (c.pid < 0) {
        problems << QStringLiteral("the saving program could not be started");
        return results;
    }
    QByteArray buffer, line;
    bool timedOut = false;
    // Only "result <i> <V> ok|failed [<code> <detail>]" lines fill results; "saving" lines, short
    // lines and indexes outside the list are skipped.
    while (readLine(c.out, buffer, line, kLineTimeoutMs, timedOut)) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 4 || f[0] != "result") continue;
        const int i = f[1].toInt();
        if (i < 0 || i >= int(results.size())) continue;
        SaveResult& r = results[size_t(i)];
        r.reported = true;
        r.ok = f[3] == "ok";
        if (!r.ok && f.size() >= 5) {
            r.code = f[4].toInt();
            // The detail is everything from the sixth field on, spaces kept: "result 2 A failed 3
            // f: no room" gives code 3 and detail "f: no room".
            r.detail = QString::fromUtf8(line).section(u' ', 5);
        }
    }
    // A hung program is killed first so that reap does not wait on it.
    if (timedOut) ::kill(c.pid, SIGKILL);
    const int status = reap(c);
    // At most one problem about the program itself is recorded: a hang first, else a signal or a
    // nonzero exit.
    if (timedOut)
        problems << QStringLiteral("the saving program hung");
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        problems
            << (WIFSIGNALED(status)
                    ? QStringLiteral("the saving program crashed (signal %1)").arg(WTERMSIG(status))
                    : QStringLiteral("the saving program failed"));
    return results;
}

// The check of one trial: every file against what its save reported.
void checkTrial(const WorkFolder& work, const std::vector<std::optional<Version>>& before,
                const std::vector<SaveResult>& results, QStringList& problems, Tally& t) {
    // Counted before the sweep, for the summary line on how often saving left a .saving file
    // behind.
    if (!savingFiles(work.data).isEmpty()) ++t.savingLeft;
    // What the launcher's start does before it reads anything.
    removeStaleSavingFiles(ownDataFiles(work.data));
    for (const QString& left : savingFiles(work.data))
        problems << QStringLiteral("a .saving file survived the start-up sweep: ") + left;
    for (int i = 0; i < savedFiles().size(); ++i) {
        const QString& f = savedFiles()[i];
        const SaveResult& r = results[size_t(i)];
        FileTally& ft = t.files[size_t(i)];
        if (r.reported) {
            ++ft.saves;
            ++t.saves;
            r.ok ? ++ft.saved : ++ft.failed;
            if (!r.ok) ++t.failedSaves;
        }
        // A failed save must give a reason containing the file's name, so the user can tell which
        // file was not saved.
        if (r.reported && !r.ok) {
            if (r.detail.isEmpty()) {
                problems << f + QStringLiteral(": a failed save gave no reason");
                ++t.unclear;
            } else if (!r.detail.contains(QFileInfo(f).fileName())) {
                problems << f + QStringLiteral(": a failed save does not name the file: ") +
                                r.detail;
                ++t.unclear;
            }
        }
        // Empty when the file matches neither reference byte for byte.
        const std::optional<Version> now = versionOnDisk(work, f);
        QString wrong;
        if (!now) {
            wrong = QStringLiteral("holds neither version (%1 bytes)")
                        .arg(QFileInfo(work.data + u'/' + f).size());
        } else if (r.reported && before[size_t(i)]) {
            const Version expected = r.ok ? other(*before[size_t(i)]) : *before[size_t(i)];
            if (*now != expected)
                wrong = r.ok ? QStringLiteral("reported saved, but holds the old version")
                             : QStringLiteral("reported failed, but holds the new version");
        }
        // A file holding an acceptable version must still load whole through the program.
        if (wrong.isEmpty() && now) wrong = verifyLoaded(work.data, i, *now);
        if (!wrong.isEmpty()) {
            ++ft.wrong;
            problems << f + QStringLiteral(": ") + wrong;
        }
    }
}

// Groups problems by their first two ": " sections with any " (…)" detail dropped: "f: holds
// neither version (12 bytes)" becomes "f: holds neither version".
QString reasonKind(const QString& problem) {
    // "file: what (detail)" grouped by file and what.
    QString kind = problem.section(QStringLiteral(": "), 0, 1);
    if (const qsizetype paren = kind.indexOf(QStringLiteral(" (")); paren > 0) kind.truncate(paren);
    return kind;
}

} // namespace

// Saves run from `first` and wrap: with five files and first 3 the order is 3, 4, 0, 1, 2.
int driveFullDisk(const QString& workRoot, const QString& dataFolder, int first, bool inPlace) {
    const WorkFolder work(workRoot, dataFolder);
    Session session(work.data);
    const int n = int(savedFiles().size());
    say("ready");
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        // The new version is the other of what is on disk; a file matching neither counts as B and
        // is saved as A.
        const Version v = other(versionOnDisk(work, savedFiles()[i]).value_or(Version::B));
        const QByteArray head = QByteArray::number(i) + ' ' + letter(v);
        say("saving " + head);
        IoStatus status;
        // The control writer's failed write becomes a WriteFailed status naming the file, so the
        // parent's check that a reason names the file applies to both writers.
        if (inPlace && !writeInPlace(work.data + u'/' + savedFiles()[i],
                                     readBytes(work.ref(v) + u'/' + savedFiles()[i])))
            status = IoStatus::failure(IoStatus::Code::WriteFailed,
                                       savedFiles()[i] + QStringLiteral(": cannot write"));
        else if (!inPlace)
            status = session.save(i, v);
        if (status.ok())
            say("result " + head + " ok");
        else
            say("result " + head + " failed " + QByteArray::number(int(status.code())) + ' ' +
                status.detail().simplified().toUtf8());
    }
    // Per-save failures are only reported; the exit code stays 0.
    return 0;
}

int runFullDiskTrials(const FullDiskOptions& o) {
    QString why;
    // Refuses anything but a small tmpfs, returning 2 like the other setup failures.
    if (!smallTmpfs(o.mount, why)) {
        std::fprintf(stderr, "fulldisk: %s; mount a small tmpfs there first\n", qPrintable(why));
        return 2;
    }
    const WorkFolder work(o.workRoot, o.mount + QStringLiteral("/data"));
    const QString filler = QDir(o.mount).absoluteFilePath(QStringLiteral("filler"));
    // A filler left by an earlier run is removed before prepare writes the data folder.
    QFile::remove(filler);
    if (!prepare(work)) return 2;
    // Room for all new versions at once and a little more: from none of
    // the saves fitting to all of them.
    qint64 span = 2 * kPage;
    for (const QString& f : savedFiles()) {
        const qint64 most =
            qMax(QFileInfo(work.refA + u'/' + f).size(), QFileInfo(work.refB + u'/' + f).size());
        span += (most + kPage - 1) / kPage * kPage;
    }
    // Without a seed, two random_device draws form the high and low 32 bits; the seed is printed
    // so --seed can repeat the run.
    const quint64 seed =
        o.seed ? o.seed : (quint64(std::random_device{}()) << 32) ^ std::random_device{}();
    std::mt19937_64 rng(seed);
    std::printf("fulldisk: seed %llu; %d trials; each leaves 0 to %lld bytes free on %s%s\n",
                static_cast<unsigned long long>(seed), o.trials, static_cast<long long>(span),
                qPrintable(o.mount), o.inPlace ? "; files rewritten in place (the control)" : "");
    std::fflush(stdout);
    Tally t;
    const int n = int(savedFiles().size());
    for (int trial = 1; trial <= o.trials; ++trial) {
        // The version each file holds at the start of this trial, left by the previous trial's
        // saves.
        std::vector<std::optional<Version>> before;
        for (const QString& f : savedFiles())
            before.push_back(versionOnDisk(work, f));
        // A quarter of the trials within a few bytes of full, the rest anywhere.
        const qint64 leave = std::uniform_int_distribution<int>(0, 3)(rng) == 0
                                 ? std::uniform_int_distribution<qint64>(0, 64)(rng)
                                 : std::uniform_int_distribution<qint64>(0, span)(rng);
        if (fill(filler, leave) < 0) {
            std::fprintf(stderr, "fulldisk: cannot fill %s\n", qPrintable(o.mount));
            return 2;
        }
        // A random first file, so every file is sometimes saved when the room is still there and
        // sometimes after others used it.
        const int first = std::uniform_int_distribution<int>(0, n - 1)(rng);
        QStringList problems;
        const std::vector<SaveResult> results = runSaver(o, work, first, problems);
        checkTrial(work, before, results, problems, t);
        // Removed after the check so that keeping evidence and restoring the folder have room.
        QFile::remove(filler);
        ++t.trials;
        int failedHere = 0;
        for (const SaveResult& r : results)
            failedHere += r.reported && !r.ok;
        // All-failed and some-failed trials are counted apart; a trial with no failure counts in
        // neither.
        if (failedHere == n) ++t.allFailed;
        if (failedHere > 0 && failedHere < n) ++t.someFailed;
        if (!problems.isEmpty()) {
            ++t.damaged;
            // The data folder is copied aside per trial number before it is replaced.
            const QString kept = work.root + QStringLiteral("/fulldisk-failed-%1").arg(trial);
            copyTree(work.data, kept);
            for (const QString& p : problems) {
                std::printf("fulldisk: trial %d: %s\n", trial, qPrintable(p));
                ++t.reasons[reasonKind(p)];
            }
            std::printf("fulldisk: trial %d (%lld bytes left free) kept in %s\n", trial,
                        static_cast<long long>(leave), qPrintable(kept));
            // Go on from a sound folder.
            QDir(work.data).removeRecursively();
            // The next trial starts from version B in a fresh folder; if that cannot be made the
            // run stops with 2.
            if (!QDir().mkpath(work.data) || !restoreVersion(work, Version::B)) return 2;
        }
        if (trial % 100 == 0) {
            std::printf("fulldisk: %d trials, %d failed saves, %d trials went wrong\n", trial,
                        t.failedSaves, t.damaged);
        }
        std::fflush(stdout);
    }
    for (int i = 0; i < n; ++i) {
        const FileTally& f = t.files[size_t(i)];
        std::printf("fulldisk-file: file=%s saves=%d saved=%d failed=%d wrong=%d\n",
                    qPrintable(savedFiles()[i]), f.saves, f.saved, f.failed, f.wrong);
    }
    for (const auto& [reason, count] : t.reasons)
        std::printf("fulldisk-why: trials=%d reason=%s\n", count, qPrintable(reason));
    // Only trials with problems decide the result; unclear reasons are problems too and so count
    // here.
    const bool ok = t.damaged == 0;
    std::printf("fulldisk: %d trials left a .saving file before the start-up sweep\n",
                t.savingLeft);
    std::printf("fulldisk-summary: trials=%d saves=%d failed_saves=%d trials_all_failed=%d "
                "trials_some_failed=%d went_wrong=%d unclear=%d seed=%llu result=%s\n",
                t.trials, t.saves, t.failedSaves, t.allFailed, t.someFailed, t.damaged, t.unclear,
                static_cast<unsigned long long>(seed), ok ? "ok" : "FAILED");
    std::fflush(stdout);
    return ok ? 0 : 1;
}

} // namespace lorvanta::crashtrial
