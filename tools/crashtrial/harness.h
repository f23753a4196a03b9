#pragma once

#include <QString>

// The crash trials themselves: start the saving program, kill it with
// SIGKILL after a random delay, check the next start, repeat.

namespace lorvanta::crashtrial {

struct TrialOptions {
    QString program; // this executable, run as "driver" and "check"
    QString workRoot;
    int trials = 1000;
    // Kills land within this many save cycles after the program is loaded.
    double cyclesOfDelay = 2.0;
    // The control run: files rewritten in place, which must show damage.
    bool inPlace = false;
};

// Runs the trials and prints progress and the one summary line
// "crashtrial-summary: trials=<n> kills_during_write=<k> damaged=<d> result=<ok|FAILED>";
// 0 when nothing was damaged.
int runTrials(const TrialOptions& options);

} // namespace lorvanta::crashtrial
