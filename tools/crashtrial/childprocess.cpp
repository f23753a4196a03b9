/*
 * Runs a child program with its standard output piped back and reads that pipe, with or without a
 * deadline, so a caller can tell a hang from an end. startChild hands over the read end, one of
 * the readers consumes it, and reap waits for the process and closes the pipe.
 */
#include "childprocess.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace lorvanta::crashtrial {

Child startChild(const QString& program, const QStringList& args) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    std::vector<QByteArray> bytes{QFile::encodeName(program)};
    for (const QString& a : args)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    // Flushed before fork, else output still buffered here would also be written by the child.
    std::fflush(stdout);
    const pid_t pid = ::fork();
    // The child writes its standard output into the pipe and closes both ends; if execv fails,
    // _exit(127) ends it without flushing stdio buffers copied from the parent.
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The write end is closed just above in every case, so reads see end of file once the child's
    // output closes.
    if (pid < 0) {
        ::close(fds[0]);
        return {};
    }
    return {pid, fds[0]};
}

bool readUntilReady(int fd, QByteArray& seen) {
    char buf[4096];
    while (!seen.contains("ready\n")) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        seen.append(buf, n);
    }
    return true;
}

void readToEnd(int fd, QByteArray& seen) {
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        seen.append(buf, n);
    }
}

bool readLine(int fd, QByteArray& buffer, QByteArray& line, int timeoutMs, bool& timedOut) {
    timedOut = false;
    for (;;) {
        // A line already in `buffer` returns without reading; the timeout applies to each poll, so
        // it restarts whenever a chunk arrives without a line break.
        if (const qsizetype end = buffer.indexOf('\n'); end >= 0) {
            line = buffer.left(end);
            buffer.remove(0, end + 1);
            return true;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            timedOut = true;
            return false;
        }
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer.append(buf, n);
    }
}

int reap(Child& child) {
    int status = 0;
    if (child.pid > 0) ::waitpid(child.pid, &status, 0);
    if (child.out >= 0) ::close(child.out);
    // Resetting to pid -1 and out -1 makes a second reap harmless.
    child = {};
    return status;
}

int runAndWait(const QString& program, const QStringList& args) {
    Child c = startChild(program, args);
    if (c.pid < 0) return -1;
    QByteArray out;
    readToEnd(c.out, out);
    const int status = reap(c);
    if (!out.isEmpty()) std::fputs(out.constData(), stdout);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void say(const QByteArray& line) {
    const QByteArray l = line + '\n';
    const char* p = l.constData();
    qsizetype left = l.size();
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= n;
    }
}

} // namespace lorvanta::crashtrial
