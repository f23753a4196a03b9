#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <sys/types.h>

// Child processes of the trials: this executable run as a driver whose
// standard output the trial reads line by line, so that a crash or a hang
// of the program's code ends one trial, not the whole run.

namespace lorvanta::crashtrial {

struct Child {
    pid_t pid = -1;
    int out = -1; // the read end of its standard output
};

// Starts `program` with `args`, its standard output into a pipe; pid -1 when
// it could not be started.
Child startChild(const QString& program, const QStringList& args);

// Reads until "ready" was seen (true) or the output ended (false).
bool readUntilReady(int fd, QByteArray& seen);
void readToEnd(int fd, QByteArray& seen);

// The next whole line (without its line break) from `fd`, keeping what was
// read beyond it in `buffer`. False when the output ended, or when no line
// came within `timeoutMs` (then `timedOut` is set).
bool readLine(int fd, QByteArray& buffer, QByteArray& line, int timeoutMs, bool& timedOut);

// Waits for the child and closes its pipe; the raw wait status.
int reap(Child& child);

// Runs to the end, copies its output to ours; the exit code, -1 when it
// did not exit normally.
int runAndWait(const QString& program, const QStringList& args);

// Writes a line to standard output at once (unbuffered), so that what was
// announced before a crash or a kill is in the pipe.
void say(const QByteArray& line);

} // namespace lorvanta::crashtrial
