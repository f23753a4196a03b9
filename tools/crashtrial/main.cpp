// lorvanta-crashtrial: kills the program while it saves, fills its disk and
// damages its files, and checks that nothing is lost. See tools/crashtrial.sh.
//
//   lorvanta-crashtrial trials N WORKDIR    the kill trials, with one summary line
//   lorvanta-crashtrial fulldisk N WORKDIR MOUNTPOINT
//                                           the full-disk trials on the small
//                                           tmpfs mounted at MOUNTPOINT
//   lorvanta-crashtrial damaged N WORKDIR [--file NAME]... [--data DIR]
//                                           N damaged copies of each saved file,
//                                           the data folder at DIR (a tmpfs
//                                           spares the disk's flushes)
//
// "--seed S" makes the full-disk and damaged-file runs repeatable. With
// "--in-place", "trials", "driver", "fulldisk" and "fullsave" rewrite the
// files in place instead of through the program: the control run, which
// must fail.
//   lorvanta-crashtrial prepare WORKDIR     the data folder and both references
//   lorvanta-crashtrial driver WORKDIR      save in a loop until killed
//   lorvanta-crashtrial check WORKDIR       the next start: 0 sound, 1 damaged
//   lorvanta-crashtrial measure WORKDIR     milliseconds per save cycle
//   lorvanta-crashtrial fullsave WORKDIR DATA FIRST
//                                           one full-disk trial's saves
//   lorvanta-crashtrial damage-driver WORKDIR FILE FIRST COUNT SEED [--data DIR]
//                                           damaged-file cases of file FILE
//                                           (an index in the list of saved files)

#include "damagetrial.h"
#include "fulldisk.h"
#include "harness.h"
#include "savers.h"
#include "trial.h"

#include <QCoreApplication>
#include <cstdio>

using namespace lorvanta::crashtrial;

namespace {

int usage() {
    std::fputs(
        "usage: lorvanta-crashtrial trials N WORKDIR [--in-place]\n"
        "       lorvanta-crashtrial fulldisk N WORKDIR MOUNTPOINT [--seed S] [--in-place]\n"
        "       lorvanta-crashtrial damaged N WORKDIR [--file NAME]... [--seed S] [--data DIR]\n"
        "       lorvanta-crashtrial prepare|check|measure WORKDIR\n"
        "       lorvanta-crashtrial driver WORKDIR [--in-place]\n"
        "       lorvanta-crashtrial fullsave WORKDIR DATA FIRST [--in-place]\n"
        "       lorvanta-crashtrial damage-driver WORKDIR FILE FIRST COUNT SEED [--data DIR]\n",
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

// Takes "NAME VALUE" out of `args`; false when NAME is last.
bool takeOption(QStringList& args, const QString& name, QStringList& values) {
    for (qsizetype i = args.indexOf(name); i >= 0; i = args.indexOf(name)) {
        if (i + 1 >= args.size()) return false;
        values << args[i + 1];
        args.remove(i, 2);
    }
    return true;
}

int positive(const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n > 0 ? n : -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool inPlace = args.removeAll(QStringLiteral("--in-place")) > 0;
    const Writer writer = inPlace ? Writer::InPlace : Writer::Program;
    QStringList seeds, names, data;
    if (!takeOption(args, QStringLiteral("--seed"), seeds) ||
        !takeOption(args, QStringLiteral("--file"), names) ||
        !takeOption(args, QStringLiteral("--data"), data) || seeds.size() > 1 || data.size() > 1)
        return usage();
    const QString dataFolder = data.value(0);
    bool seedOk = true;
    const quint64 seed = seeds.isEmpty() ? 0 : seeds[0].toULongLong(&seedOk);
    if (!seedOk || args.size() < 2) return usage();
    const QString& command = args[0];
    const QString program = QCoreApplication::applicationFilePath();
    if (command == u"trials" && args.size() == 3) {
        TrialOptions o;
        o.trials = positive(args[1]);
        if (o.trials < 1) return usage();
        o.program = program;
        o.workRoot = args[2];
        o.inPlace = inPlace;
        return runTrials(o);
    }
    if (command == u"fulldisk" && args.size() == 4) {
        FullDiskOptions o{program, args[2], args[3], positive(args[1]), seed, inPlace};
        return o.trials < 1 ? usage() : runFullDiskTrials(o);
    }
    if (command == u"damaged" && args.size() == 3) {
        DamageOptions o{program, args[2], positive(args[1]), seed, {}, dataFolder};
        for (const QString& name : names) {
            const qsizetype i = savedFiles().indexOf(name);
            if (i < 0) {
                std::fprintf(stderr, "no saved file %s; they are: %s\n", qPrintable(name),
                             qPrintable(savedFiles().join(QStringLiteral(", "))));
                return 2;
            }
            o.files << int(i);
        }
        return o.cases < 1 ? usage() : runDamageTrials(o);
    }
    if (command == u"fullsave" && args.size() == 4)
        return driveFullDisk(args[1], args[2], args[3].toInt(), inPlace);
    if (command == u"damage-driver" && args.size() == 6)
        return driveDamage(args[1], dataFolder, args[2].toInt(), args[3].toInt(), args[4].toInt(),
                           args[5].toULongLong());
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
