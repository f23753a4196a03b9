#pragma once

#include "savers.h"

#include <QString>
#include <optional>

// The pieces of one crash trial over a work folder that holds "data" (the
// data folder the program saves into) and "ref/A", "ref/B" (the saved files
// of each version, as references to compare with byte by byte).

namespace lorvanta::crashtrial {

struct WorkFolder {
    explicit WorkFolder(const QString& root);
    // The data folder elsewhere (on a small file system of its own), the
    // references under `root`.
    WorkFolder(const QString& root, const QString& data);
    QString root, data, refA, refB;
    QString ref(Version v) const { return v == Version::A ? refA : refB; }
};

// Saves every file in both versions through the real writers, keeps copies
// as the references and leaves the data folder at version B. False (with
// the reason on standard error) when a save failed, a reference does not
// load back, or the two versions of a file have the same size.
bool prepare(const WorkFolder& work);

// Who writes the files: the program's own savers, or (the control that
// shows the trials can see damage) a plain rewrite of the reference bytes in
// place, as a careless writer would do it.
enum class Writer { Program, InPlace };

// The control writer: truncates the file, then writes in small pieces, no
// rename; false when a write failed.
bool writeInPlace(const QString& path, const QByteArray& bytes);

// The program saving in a loop: every file in turn to the other version,
// announcing "writing N V" before and "saved N" after each save on
// standard output, unbuffered, and "ready" once loaded. Runs `cycles`
// cycles (0: until killed); 1 when a save failed.
int drive(const WorkFolder& work, int cycles, Writer writer = Writer::Program);

// Milliseconds one save cycle of all files takes, over `cycles` cycles.
double measureCycleMs(const WorkFolder& work, int cycles, Writer writer = Writer::Program);

// The next start after a kill: each file must equal one reference exactly
// and load through the program's readers with that version's content. Stale
// ".saving" files are counted, then removed by the start-up cleanup, which
// must leave none.
struct CheckResult {
    QStringList damage; // one line per damaged file
    int staleSaving = 0;
    int staleAfterCleanup = 0;
};
CheckResult check(const WorkFolder& work);

// The ".saving" files in the data folder and its notes folder.
QStringList savingFiles(const QString& dataFolder);

// The bytes of a file; empty (and `exists` false) when it cannot be read.
QByteArray readBytes(const QString& path, bool* exists = nullptr);

// Which reference the data folder's file equals byte for byte, if any.
std::optional<Version> versionOnDisk(const WorkFolder& work, const QString& relative);

// Puts every saved file of version `v` into the data folder by a plain copy
// of the reference; false when a copy failed.
bool restoreVersion(const WorkFolder& work, Version v);

} // namespace lorvanta::crashtrial
