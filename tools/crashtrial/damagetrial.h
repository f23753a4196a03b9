#pragma once

#include <QList>
#include <QString>

// The damaged-file trials: each saved file is damaged many times over (see
// damage.h), then the program starts over the data folder as the launcher
// does and saves again. After each start nothing may be lost: the damaged
// file was loaded whole (what the program saved holds the intact content,
// or every byte of the damaged file as text), or it was kept aside byte for
// byte under a numbered ".damaged" name and the user was told of it. Files
// that were not damaged, and copies kept aside before, stay as they were,
// and a second start finds nothing more to complain of.
//
// Where the damaged file of lorvanta.ini or a note is well-formed text (no
// reader can tell such a change from an edit) and the program took it as
// it was, the case counts as "silent", not as a failure. The index cache is
// rebuilt when it cannot be read, so a cache that was dropped is not lost.

namespace lorvanta::crashtrial {

struct DamageOptions {
    QString program;  // this executable, run as "damage-driver"
    QString workRoot; // references, the data folder, damaged files of failures
    int cases = 1000; // per file, spread over the kinds of damage in turn
    quint64 seed = 0; // 0: a random one (printed)
    QList<int> files; // indexes in savedFiles(); empty: all
    // Where the cases' data folder goes (best on a tmpfs: every save is
    // flushed to disk); empty: under workRoot.
    QString dataFolder;
};

// Runs the trials, one program per file (started again after a crash or a
// hang), and prints per file and kind of damage
//   damage-row: file=<f> kind=<k> cases=<n> intact= same= kept= silent= rebuilt= failed=
//   first_failed= damage-why: file=<f> kind=<k> cases=<n> reason=<what went wrong>
// and the summary "damage-summary: ... result=<ok|FAILED>"; 0 when nothing failed.
int runDamageTrials(const DamageOptions& options);

// Cases [first, first + count) of file `index` in `dataFolder` (empty: the
// default under workRoot), one line each: "begin <case>" before,
// "case <case> <kind> <outcome>[ | <problem>]..." after.
int driveDamage(const QString& workRoot, const QString& dataFolder, int index, int first, int count,
                quint64 seed);

} // namespace lorvanta::crashtrial
