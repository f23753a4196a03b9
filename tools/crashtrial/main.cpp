// lorvanta-crashtrial: kills the program while it saves and checks that
// every file survives whole. See tools/crashtrial.sh.
//
//   lorvanta-crashtrial trials N WORKDIR    the trials, with one summary line
//
// With "--in-place" after WORKDIR, "trials" and "driver" rewrite the files in
// place instead of through the program: the control run, which must fail.
//   lorvanta-crashtrial prepare WORKDIR     the data folder and both references
//   lorvanta-crashtrial driver WORKDIR      save in a loop until killed
//   lorvanta-crashtrial check WORKDIR       the next start: 0 sound, 1 damaged
//   lorvanta-crashtrial measure WORKDIR     milliseconds per save cycle

#include "harness.h"
#include "trial.h"

#include <QCoreApplication>
#include <cstdio>

using namespace lorvanta::crashtrial;

namespace {

int usage() {
    std::fputs("usage: lorvanta-crashtrial trials N WORKDIR [--in-place] | prepare WORKDIR | "
               "driver WORKDIR [--in-place]"
               " | check WORKDIR | measure WORKDIR\n",
               stderr);
    return 2;
}

int runCheck(const WorkFolder& work) {
    const CheckResult r = check(work);
    for (const QString& line : r.damage)
        std::printf("damaged: %s\n", qPrintable(line));
    if (r.staleAfterCleanup > 0)
        std::printf("damaged: %d stale .saving files remain after the start-up cleanup\n",
                    r.staleAfterCleanup);
    return r.damage.isEmpty() && r.staleAfterCleanup <= 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool inPlace = args.removeAll(QStringLiteral("--in-place")) > 0;
    const Writer writer = inPlace ? Writer::InPlace : Writer::Program;
    if (args.size() < 2) return usage();
    const QString& command = args[0];
    if (command == u"trials" && args.size() == 3) {
        bool ok = false;
        TrialOptions o;
        o.trials = args[1].toInt(&ok);
        if (!ok || o.trials < 1) return usage();
        o.program = QCoreApplication::applicationFilePath();
        o.workRoot = args[2];
        o.inPlace = inPlace;
        return runTrials(o);
    }
    if (args.size() != 2) return usage();
    const WorkFolder work(args[1]);
    if (command == u"prepare") return prepare(work) ? 0 : 1;
    if (command == u"driver") return drive(work, 0, writer);
    if (command == u"check") return runCheck(work);
    if (command == u"measure") {
        const double ms = measureCycleMs(work, 50);
        if (ms < 0) return 1;
        std::printf("save-cycle-ms %.3f\n", ms);
        return 0;
    }
    return usage();
}
