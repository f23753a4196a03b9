/*
 * Runs the damaged-file trials in two processes, so that a crash or hang costs one case, not the
 * run. runDamageTrials prepares the work folder and, per saved file, runFile starts this
 * executable as damage-driver, which runs driveDamage over a range of cases. The driver says
 * "begin N" before each case and "case N kind outcome | problem | ..." after it. A begin with no
 * case line is tallied as crashed or hung, and a fresh driver resumes at the next case.
 */
#include "damagetrial.h"

#include "childprocess.h"
#include "damage.h"
#include "savers.h"
#include "trial.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <sys/wait.h>
#include <vector>

namespace lorvanta::crashtrial {

namespace {

// A driver silent this long on a case is killed and the case counted hung.
constexpr int kLineTimeoutMs = 60000;
// Cases share a data folder in runs of this many, so that copies kept
// aside pile up as they would over several starts.
constexpr int kCasesPerFolder = 8;
// Damaged files of failed cases kept for a closer look, per kind.
constexpr int kEvidencePerKind = 3;

// Without a given data folder the driver uses damage/data under the work root.
QString dataFolderOf(const QString& workRoot, const QString& dataFolder) {
    return dataFolder.isEmpty() ? QDir(workRoot).absolutePath() + QStringLiteral("/damage/data")
                                : QDir(dataFolder).absolutePath();
}
QString evidenceFolderOf(const QString& workRoot) {
    return QDir(workRoot).absolutePath() + QStringLiteral("/damage/cases");
}

// Both the data folder and its notes subfolder are searched, hidden files included.
QStringList damagedCopies(const QString& data) {
    QStringList out;
    for (const QString& folder : QStringList{data, data + QStringLiteral("/notes")}) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
            if (name.contains(QStringLiteral(".damaged"))) out << dir.filePath(name);
    }
    return out;
}

// Written in place, with no temporary file; false if the open fails or fewer bytes were written.
bool writePlain(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool toldOf(const StartReport& report, const QString& fileName) {
    for (const QString& t : report.told)
        if (t.contains(fileName)) return true;
    return false;
}

struct CaseResult {
    QByteArray outcome;
    QStringList problems;
};

// Outcomes are checked in order: a kept-aside copy, then the file equal to version B, then text
// holding all the damaged bytes, then a cache file, then damage an editor could have written, else
// lost. `earlier` carries copies kept aside in prior cases of the same folder, which must stay
// untouched.
CaseResult judge(const WorkFolder& work, int index, const QByteArray& damaged,
                 QHash<QString, QByteArray>& earlier) {
    CaseResult r;
    const QString& relative = savedFiles()[index];
    const QString target = work.data + u'/' + relative;
    const QString fileName = QFileInfo(relative).fileName();
    const QByteArray intact = readBytes(work.refB + u'/' + relative);
    const FileKind kind = fileKind(index);

    const QStringList before = damagedCopies(work.data);
    const StartReport first = startProgram(work.data, true, index);
    const QStringList after = damagedCopies(work.data);

    bool keptAside = false;
    for (const QString& copy : after) {
        if (before.contains(copy)) continue;
        // A copy of another file means an undamaged file was judged damaged; a copy of this file
        // must match the damaged bytes exactly.
        if (!copy.startsWith(target + QStringLiteral(".damaged")))
            r.problems << QFileInfo(copy).fileName().section(QStringLiteral(".damaged"), 0, 0) +
                              QStringLiteral(" was kept aside though it was not damaged");
        else if (readBytes(copy) == damaged)
            keptAside = true;
        else
            r.problems << QStringLiteral("the copy kept aside differs from the damaged file");
    }
    bool exists = false;
    QByteArray saved = readBytes(target, &exists);
    // The line this start added to a note is stripped before comparing.
    if (isNote(index) && first.noteAdded) saved = withoutAddedLine(saved);
    if (keptAside)
        r.outcome = toldOf(first, fileName) || kind == FileKind::Cache ? "kept" : "untold";
    else if (exists && saved == intact)
        r.outcome = "intact";
    else if (exists && holdsAllOf(saved, damaged))
        r.outcome = "same";
    else if (kind == FileKind::Cache)
        r.outcome = "rebuilt";
    else if (kind == FileKind::Editable && wellFormedText(damaged))
        r.outcome = "silent";
    else
        r.outcome = "lost";

    for (int i = 0; i < savedFiles().size(); ++i) {
        if (i == index) continue;
        const QString& other = savedFiles()[i];
        if (readBytes(work.data + u'/' + other) != readBytes(work.refB + u'/' + other))
            r.problems << other + QStringLiteral(" changed though it was not damaged");
    }
    for (auto it = earlier.cbegin(); it != earlier.cend(); ++it) {
        bool there = false;
        if (readBytes(it.key(), &there) != it.value() || !there)
            r.problems << QStringLiteral("a copy kept aside before is gone or changed");
    }
    if (!savingFiles(work.data).isEmpty()) r.problems << QStringLiteral("a .saving file was left");

    // The program must not write what it would itself call damaged.
    const StartReport second = startProgram(work.data, false);
    // A new copy on the second start means the first start wrote something the program then found
    // damaged.
    for (const QString& copy : damagedCopies(work.data))
        if (!after.contains(copy))
            r.problems << QStringLiteral("the next start kept ") +
                              QFileInfo(copy).fileName().section(QStringLiteral(".damaged"), 0, 0) +
                              QStringLiteral(" aside");
    if (!second.told.isEmpty())
        r.problems << QStringLiteral("the next start told the user: ") +
                          second.told.first().simplified().left(120);

    // Copies present now must survive every later case until the folder is wiped.
    for (const QString& copy : damagedCopies(work.data))
        if (!earlier.contains(copy)) earlier.insert(copy, readBytes(copy));
    return r;
}

// "crashed" and "hung" come only from the parent; "silent" is no failure, since such damage looks
// like an edit.
bool failedOutcome(const QByteArray& outcome) {
    return outcome == "lost" || outcome == "untold" || outcome == "crashed" || outcome == "hung";
}

QString outcomeReason(const QByteArray& outcome) {
    if (outcome == "lost") return QStringLiteral("lost: not loaded whole, not kept aside");
    if (outcome == "untold") return QStringLiteral("kept aside, but the user was not told");
    return QString::fromLatin1(outcome);
}

// ---- the parent: tallies per file and kind

struct KindTally {
    int cases = 0, failed = 0, firstFailed = -1;
    std::map<QByteArray, int> outcomes;
    std::map<QString, int> reasons;
};

void record(KindTally& t, int caseNo, const QByteArray& outcome, const QStringList& problems) {
    ++t.cases;
    ++t.outcomes[outcome];
    // A case fails on a failing outcome or any problem. Problems group by the text before their
    // first ": ", so every "the next start told the user: ..." is one reason.
    const bool failed = failedOutcome(outcome) || !problems.isEmpty();
    if (failedOutcome(outcome)) ++t.reasons[outcomeReason(outcome)];
    for (const QString& p : problems)
        ++t.reasons[p.section(QStringLiteral(": "), 0, 0)];
    if (failed) {
        ++t.failed;
        if (t.firstFailed < 0) t.firstFailed = caseNo;
    }
}

// One file's cases through as many driver runs as crashes and hangs need.
// False when the driver cannot run at all.
bool runFile(const DamageOptions& o, int index, quint64 seed, std::vector<KindTally>& kinds) {
    // `next` is the first case not yet reported; each driver run is asked for the cases from there
    // up to o.cases.
    int next = 0;
    while (next < o.cases) {
        Child c = startChild(o.program,
                             {QStringLiteral("damage-driver"), o.workRoot, QString::number(index),
                              QString::number(next), QString::number(o.cases - next),
                              QString::number(seed), QStringLiteral("--data"),
                              dataFolderOf(o.workRoot, o.dataFolder)});
        if (c.pid < 0) return false;
        QByteArray buffer, line;
        bool timedOut = false;
        int current = -1;
        const int startedAt = next;
        while (readLine(c.out, buffer, line, kLineTimeoutMs, timedOut)) {
            const QString text = QString::fromUtf8(line);
            // The head is the text before the first " | ", split on spaces: "begin 5" marks case 5
            // started, "case 5 cut kept" reports it; the rest are problems.
            const QStringList head = text.section(QStringLiteral(" | "), 0, 0).split(u' ');
            if (head.size() == 2 && head[0] == u"begin") current = head[1].toInt();
            if (head.size() != 4 || head[0] != u"case") continue;
            const int caseNo = head[1].toInt();
            QStringList problems = text.split(QStringLiteral(" | ")).mid(1);
            // The kind comes from the case number through damageKind, as in the driver.
            record(kinds[size_t(damageKind(caseNo))], caseNo, head[3].toUtf8(), problems);
            next = caseNo + 1;
            current = -1;
        }
        // A hung driver is killed so that reap does not wait forever.
        if (timedOut) ::kill(c.pid, SIGKILL);
        const int status = reap(c);
        // A case begun and never reported is tallied as hung or crashed, and the next driver
        // starts after it.
        if (current >= 0) {
            record(kinds[size_t(damageKind(current))], current, timedOut ? "hung" : "crashed", {});
            const QString how = timedOut ? QStringLiteral("hung")
                                : WIFSIGNALED(status)
                                    ? QStringLiteral("crashed (signal %1)").arg(WTERMSIG(status))
                                    : QStringLiteral("ended (status %1)").arg(WEXITSTATUS(status));
            std::printf("damage: %s case %d: the program %s\n", qPrintable(savedFiles()[index]),
                        current, qPrintable(how));
            next = current + 1;
        } else if (next == startedAt) {
            std::fprintf(stderr, "damage: the driver ran no case (status %d)\n", status);
            return false;
        }
    }
    return true;
}

} // namespace

int driveDamage(const QString& workRoot, const QString& dataFolder, int index, int first, int count,
                quint64 seed) {
    // A bad index returns 2 before any "begin", which the parent reads as a driver that ran no
    // case.
    if (index < 0 || index >= savedFiles().size()) return 2;
    const WorkFolder work(workRoot, dataFolderOf(workRoot, dataFolder));
    const QString& relative = savedFiles()[index];
    const QByteArray intact = readBytes(work.refB + u'/' + relative);
    QHash<QString, QByteArray> earlier;
    int evidence[kDamageKinds] = {};
    for (int c = first; c < first + count; ++c) {
        // Wiped at the driver's first case and at each multiple of kCasesPerFolder: a driver
        // restarted at 13 wipes there, then at 16.
        if (c == first || c % kCasesPerFolder == 0) {
            QDir(work.data).removeRecursively();
            QDir().mkpath(work.data);
            earlier.clear();
        }
        if (!restoreVersion(work, Version::B)) return 2;
        // Seeded from seed, file index and case number only, so one case can be rerun alone with
        // the same damage.
        std::seed_seq seq{quint32(seed), quint32(seed >> 32), quint32(index), quint32(c)};
        std::mt19937_64 rng(seq);
        const DamageKind kind = damageKind(c);
        const QByteArray damaged = damage(kind, intact, rng);
        // Announced before the damaged file is written, so a crash from here on is charged to this
        // case.
        say("begin " + QByteArray::number(c));
        if (!writePlain(work.data + u'/' + relative, damaged)) return 2;
        const CaseResult r = judge(work, index, damaged, earlier);
        QByteArray line =
            "case " + QByteArray::number(c) + ' ' + damageName(kind) + ' ' + r.outcome;
        // simplified() turns line breaks into spaces, which keeps the report on one line for the
        // parent.
        for (const QString& p : r.problems)
            line += " | " + p.simplified().toUtf8();
        say(line);
        // Up to kEvidencePerKind failures per kind keep their damaged bytes, counted afresh in
        // each driver run, named file-case-kind.
        if ((failedOutcome(r.outcome) || !r.problems.isEmpty()) &&
            evidence[int(kind)]++ < kEvidencePerKind) {
            const QString folder = evidenceFolderOf(workRoot);
            QDir().mkpath(folder);
            writePlain(folder + QStringLiteral("/%1-%2-%3")
                                    .arg(QFileInfo(relative).fileName())
                                    .arg(c)
                                    .arg(QString::fromLatin1(damageName(kind))),
                       damaged);
        }
    }
    return 0;
}

int runDamageTrials(const DamageOptions& o) {
    const WorkFolder work(o.workRoot);
    if (!prepare(work)) return 2;
    // Seed 0 asks for a fresh one from two random_device draws, printed so the run can be
    // repeated.
    const quint64 seed =
        o.seed ? o.seed : (quint64(std::random_device{}()) << 32) ^ std::random_device{}();
    QList<int> files = o.files;
    if (files.isEmpty())
        for (int i = 0; i < savedFiles().size(); ++i)
            files << i;
    std::printf("damage: seed %llu; %d damaged copies of each file, %d kinds of damage in turn\n",
                static_cast<unsigned long long>(seed), o.cases, kDamageKinds);
    std::fflush(stdout);
    int cases = 0, failed = 0, silent = 0;
    for (const int index : files) {
        QElapsedTimer timer;
        timer.start();
        std::vector<KindTally> kinds(kDamageKinds);
        if (!runFile(o, index, seed, kinds)) return 2;
        const QString& name = savedFiles()[index];
        int fileFailed = 0;
        for (int k = 0; k < kDamageKinds; ++k) {
            const KindTally& t = kinds[size_t(k)];
            if (t.cases == 0) continue;
            auto count = [&](const char* outcome) {
                const auto it = t.outcomes.find(outcome);
                return it == t.outcomes.end() ? 0 : it->second;
            };
            std::printf("damage-row: file=%s kind=%s cases=%d intact=%d same=%d kept=%d "
                        "silent=%d rebuilt=%d failed=%d first_failed=%d\n",
                        qPrintable(name), damageName(damageKind(k)), t.cases, count("intact"),
                        count("same"), count("kept"), count("silent"), count("rebuilt"), t.failed,
                        t.firstFailed);
            for (const auto& [reason, n] : t.reasons)
                std::printf("damage-why: file=%s kind=%s cases=%d reason=%s\n", qPrintable(name),
                            damageName(damageKind(k)), n, qPrintable(reason));
            cases += t.cases;
            fileFailed += t.failed;
            silent += count("silent");
        }
        failed += fileFailed;
        std::printf("damage: %s: %d failed, %.1f s\n", qPrintable(name), fileFailed,
                    double(timer.elapsed()) / 1000);
        std::fflush(stdout);
    }
    if (failed > 0)
        std::printf("damage: the damaged files of the first failures of each kind are in %s; one "
                    "case again: lorvanta-crashtrial damage-driver %s <file index> <case> 1 %llu\n",
                    qPrintable(evidenceFolderOf(o.workRoot)), qPrintable(o.workRoot),
                    static_cast<unsigned long long>(seed));
    std::printf("damage-summary: files=%lld cases=%d failed=%d silent=%d seed=%llu result=%s\n",
                static_cast<long long>(files.size()), cases, failed, silent,
                static_cast<unsigned long long>(seed), failed == 0 ? "ok" : "FAILED");
    std::fflush(stdout);
    // 0 when no case failed, 1 when some did; setup or driver failures returned 2 above.
    return failed == 0 ? 0 : 1;
}

} // namespace lorvanta::crashtrial
