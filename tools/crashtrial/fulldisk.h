#pragma once

#include <QString>

// The full-disk trials: the program's savers write into a data folder on a
// small tmpfs that a filler file has filled to within a few bytes (a
// different amount of room each trial), so that any save may run out of
// space at any point. Every save must either succeed or report a failure
// that names the file; afterwards every file must be the version its save
// reported (the new one when it succeeded, the old one when it failed) byte
// for byte and load whole, with no ".saving" file left that the start-up
// sweep does not remove.

namespace lorvanta::crashtrial {

struct FullDiskOptions {
    QString program;  // this executable, run as "fullsave"
    QString workRoot; // the references and the evidence of failed trials
    QString mount;    // a small tmpfs the data folder and the filler go to
    int trials = 1000;
    quint64 seed = 0; // 0: a random one (printed)
    // The control run: files rewritten in place, which a full disk must
    // show to lose data.
    bool inPlace = false;
};

// Runs the trials and prints per-file lines
// "fulldisk-file: file=<f> saves=<n> saved=<s> failed=<f> wrong=<w>" and
// the summary "fulldisk-summary: trials=<n> ... result=<ok|FAILED>";
// 0 when every save told the truth and every file stayed whole.
int runFullDiskTrials(const FullDiskOptions& options);

// The saving program of one trial: loads the data folder and saves every
// file once to its other version, file `first` first, announcing
// "saving <i> <V>" before and "result <i> <V> ok" or
// "result <i> <V> failed <code> <detail>" after each save. With `inPlace`,
// the control writer saves instead of the program.
int driveFullDisk(const QString& workRoot, const QString& dataFolder, int first, bool inPlace);

} // namespace lorvanta::crashtrial
