/*
 * Runs the kill trials: each trial starts this executable as "driver", waits until it reports it
 * is ready, sleeps a random time bounded by a measured save cycle, kills it with SIGKILL and then
 * runs it as "check" to judge the data folder as the next start would. oneTrial adds to a Tally of
 * trials, kills that landed during a write, leftover .saving files, damaged folders and drivers
 * that ended otherwise; a damaged folder is renamed aside and a fresh one prepared.
 */
#include "harness.h"

#include "childprocess.h"
#include "trial.h"

#include <QDir>
#include <csignal>
#include <cstdio>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace lorvanta::crashtrial {

namespace {

// Trimming first keeps a trailing newline from making the last line empty.
QByteArray lastLine(const QByteArray& out) {
    const QList<QByteArray> lines = out.trimmed().split('\n');
    return lines.isEmpty() ? QByteArray() : lines.last();
}

struct Tally {
    int trials = 0, duringWrite = 0, leftSaving = 0, damaged = 0, driverErrors = 0;
};

// One trial; false when the harness itself could not run it.
bool oneTrial(const TrialOptions& o, const WorkFolder& work, std::mt19937& rng, double maxDelayUs,
              Tally& t) {
    QStringList args{QStringLiteral("driver"), work.root};
    if (o.inPlace) args << QStringLiteral("--in-place");
    Child c = startChild(o.program, args);
    if (c.pid < 0) return false;
    QByteArray out;
    // The kill is sent only once the driver is ready; a driver that never got ready counts as a
    // driver error below.
    const bool ready = readUntilReady(c.out, out);
    if (ready) {
        std::uniform_real_distribution<double> delay(0, maxDelayUs);
        ::usleep(useconds_t(delay(rng)));
        ::kill(c.pid, SIGKILL);
    }
    readToEnd(c.out, out);
    const int status = reap(c);
    ++t.trials;
    // Anything but a ready driver killed by this very SIGKILL is a driver error, yet the folder is
    // still checked.
    if (!ready || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
        ++t.driverErrors;
        std::fprintf(stderr, "crashtrial: trial %d: the driver ended by itself\n", t.trials);
    }
    // The driver's last line shows what it was doing when killed; a "writing" line means the kill
    // came during a write.
    if (lastLine(out).startsWith("writing")) ++t.duringWrite;
    if (!savingFiles(work.data).isEmpty()) ++t.leftSaving;
    if (runAndWait(o.program, {QStringLiteral("check"), work.root}) != 0) {
        ++t.damaged;
        // Keep the evidence and go on from a sound folder.
        const QString kept = work.root + QStringLiteral("/damaged-%1").arg(t.trials);
        // Renaming keeps the damaged folder as it was for inspection; prepare then builds a new
        // one.
        QDir().rename(work.data, kept);
        std::fprintf(stderr, "crashtrial: trial %d damaged the data folder, kept in %s\n", t.trials,
                     qPrintable(kept));
        if (!prepare(work)) return false;
    }
    return true;
}

} // namespace

int runTrials(const TrialOptions& o) {
    const WorkFolder work(o.workRoot);
    if (!prepare(work)) return 2;
    // Measured over 20 cycles with the same writer the trials use, so the delays match that
    // writer's speed.
    const double cycleMs = measureCycleMs(work, 20, o.inPlace ? Writer::InPlace : Writer::Program);
    if (cycleMs < 0) return 2;
    // A 3 ms cycle with 2 cycles of delay lets kills land up to 6000 µs after the driver is ready.
    const double maxDelayUs = cycleMs * 1000 * o.cyclesOfDelay;
    std::printf("crashtrial: one save cycle of %lld files takes %.2f ms; kills land 0-%.2f ms "
                "after the driver has loaded\n",
                static_cast<long long>(savedFiles().size()), cycleMs, maxDelayUs / 1000);
    std::fflush(stdout);
    std::mt19937 rng(std::random_device{}());
    Tally t;
    for (int i = 0; i < o.trials; ++i) {
        if (!oneTrial(o, work, rng, maxDelayUs, t)) {
            std::fprintf(stderr, "crashtrial: could not run trial %d\n", i + 1);
            return 2;
        }
        if ((i + 1) % 100 == 0) {
            std::printf("crashtrial: %d trials, %d damaged\n", i + 1, t.damaged);
            std::fflush(stdout);
        }
    }
    // Driver errors fail the run as well as damage.
    const bool ok = t.damaged == 0 && t.driverErrors == 0;
    std::printf("crashtrial: %d trials left a .saving file; %d driver errors\n", t.leftSaving,
                t.driverErrors);
    std::printf("crashtrial-summary: trials=%d kills_during_write=%d damaged=%d result=%s\n",
                t.trials, t.duringWrite, t.damaged, ok ? "ok" : "FAILED");
    std::fflush(stdout);
    return ok ? 0 : 1;
}

} // namespace lorvanta::crashtrial
