// lorvanta-plugin-keeper PROGRAM [ARGUMENT...]
//
// Runs one plugin request: PROGRAM (the interpreter with the script) as its
// child, with the keeper's standard input, output and error. The keeper is a
// child subreaper, so whatever the plugin starts stays below it, also a
// grandchild that calls setsid() and whose parent exits: such orphans come
// to the keeper rather than to init. When the request ends (PROGRAM exits,
// or the keeper gets SIGTERM, SIGINT or SIGHUP, or the launcher that started
// it dies), every process left below it gets SIGTERM and, after a grace
// period, SIGKILL; the keeper reaps them all and then ends as PROGRAM ended
// (same exit code, or the same signal).
//
// A PROGRAM that cannot be started ends the keeper with code 127 and the
// line "lorvanta-plugin-keeper: cannot run PROGRAM: REASON" on standard
// error.
//
// The launcher never becomes a subreaper itself: the programs it launches
// are detached on purpose and must neither be ended nor left as zombies of
// it, and only a keeper per request can tell which orphans belong to which
// request.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Between SIGTERM and SIGKILL, as the launcher's own runs have it.
constexpr long kGraceMs = 500;
// How long SIGKILL is repeated for processes that keep appearing (a fork
// loop) or cannot be killed (another user's); then the keeper gives up.
constexpr long kKillRoundsMs = 1000;

long nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return long(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The parent of every process, from /proc/<pid>/stat (works where the
// kernel has no /proc/<pid>/task/<tid>/children).
std::multimap<pid_t, pid_t> childrenByParent() {
    std::multimap<pid_t, pid_t> children;
    DIR* proc = opendir("/proc");
    if (!proc) return children;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char text[512];
        const ssize_t n = read(fd, text, sizeof text - 1);
        close(fd);
        if (n <= 0) continue;
        text[n] = '\0';
        // "pid (name) state ppid ...": the name may hold blanks and ")".
        const char* close = std::strrchr(text, ')');
        if (!close) continue;
        char state = 0;
        long parent = 0;
        if (std::sscanf(close + 1, " %c %ld", &state, &parent) == 2)
            children.emplace(pid_t(parent), pid_t(pid));
    }
    closedir(proc);
    return children;
}

// Every process below the keeper, parents before their children.
std::vector<pid_t> descendants() {
    const std::multimap<pid_t, pid_t> children = childrenByParent();
    std::vector<pid_t> out;
    std::vector<pid_t> todo{getpid()};
    while (!todo.empty()) {
        const pid_t parent = todo.back();
        todo.pop_back();
        const auto [first, last] = children.equal_range(parent);
        for (auto it = first; it != last; ++it) {
            out.push_back(it->second);
            todo.push_back(it->second);
        }
    }
    return out;
}

void signalDescendants(int signal) {
    for (const pid_t pid : descendants())
        kill(pid, signal);
}

struct Request {
    pid_t program = 0;
    int status = 0;
    bool programEnded = false;
};

// Reaps every child that has ended; false once no child is left at all.
bool reap(Request& r) {
    for (;;) {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid > 0) {
            if (pid == r.program) {
                r.status = status;
                r.programEnded = true;
            }
            continue;
        }
        if (pid == 0) return true;
        if (errno == EINTR) continue;
        return false; // ECHILD
    }
}

// Ends the keeper the way the program ended.
[[noreturn]] void endLike(int status) {
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        // The program's crash was reported by the program; the keeper's
        // copy of it would only leave a second core file.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        std::signal(signal, SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signal);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        kill(getpid(), signal);
        _exit(128 + signal);
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

// Starts the program; its pid, or 0 after saying why it could not start.
pid_t startProgram(char** argv, const sigset_t& originalMask) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return 0;
    const pid_t pid = fork();
    if (pid < 0) {
        close(report[0]);
        close(report[1]);
        return 0;
    }
    if (pid == 0) {
        close(report[0]);
        sigprocmask(SIG_SETMASK, &originalMask, nullptr);
        execv(argv[0], argv);
        const int error = errno;
        (void)!write(report[1], &error, sizeof error);
        _exit(127);
    }
    close(report[1]);
    int error = 0;
    ssize_t n;
    do
        n = read(report[0], &error, sizeof error);
    while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == ssize_t(sizeof error)) {
        std::fprintf(stderr, "lorvanta-plugin-keeper: cannot run %s: %s\n", argv[0],
                     std::strerror(error));
        waitpid(pid, nullptr, 0);
        return 0;
    }
    return pid;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: lorvanta-plugin-keeper /PATH/TO/PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // The launcher's end is the request's end, also when it was killed.
    const pid_t launcher = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);

    sigset_t waited, original;
    sigemptyset(&waited);
    for (const int s : {SIGCHLD, SIGTERM, SIGINT, SIGHUP})
        sigaddset(&waited, s);
    sigprocmask(SIG_BLOCK, &waited, &original);
    bool ending = getppid() != launcher; // it died before the death signal was set

    Request r;
    r.program = startProgram(argv + 1, original);
    if (r.program == 0) return 127;
    // The request's pipes belong to the program alone: the keeper holding
    // them would keep the plugin's output open after the plugin has ended.
    if (const int null = open("/dev/null", O_RDWR | O_CLOEXEC); null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        close(null);
    }

    long killAt = 0;
    const auto beginEnding = [&] {
        if (killAt != 0) return;
        ending = true;
        signalDescendants(SIGTERM);
        killAt = nowMs() + kGraceMs;
    };
    if (ending) beginEnding();
    for (;;) {
        const bool childrenLeft = reap(r);
        if (!childrenLeft) break;
        if (r.programEnded || ending) beginEnding();
        long waitMs = -1;
        if (killAt != 0) {
            const long now = nowMs();
            if (now >= killAt) {
                signalDescendants(SIGKILL);
                if (now >= killAt + kKillRoundsMs) break; // what is left cannot be ended
                waitMs = 10;
            } else {
                waitMs = killAt - now;
            }
        }
        siginfo_t info{};
        int signal;
        if (waitMs < 0) {
            signal = sigwaitinfo(&waited, &info);
        } else {
            const timespec timeout{waitMs / 1000, (waitMs % 1000) * 1000000};
            signal = sigtimedwait(&waited, &info, &timeout);
        }
        if (signal == SIGTERM || signal == SIGINT || signal == SIGHUP) ending = true;
    }
    if (!r.programEnded) {
        // Gave up on something that cannot be killed; the program itself is
        // among what was killed, so it ended by SIGKILL.
        return 128 + SIGKILL;
    }
    endLike(r.status);
}
