#include "x11windows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace lorvanta::platform {

namespace {

// X window ids have 32 bits; a larger handle names no X window.
bool isXWindow(WindowHandle window) {
    return window > 0 && window <= 0xFFFFFFFFu;
}

bool ownedByThisUser(qint64 pid) {
    struct stat info {};
    const QByteArray path = "/proc/" + QByteArray::number(pid);
    return ::stat(path.constData(), &info) == 0 && info.st_uid == ::getuid();
}

std::optional<ProcessFacts> readProcess(qint64 pid) {
    const QString folder = QStringLiteral("/proc/%1/").arg(pid);
    if (!QFileInfo::exists(folder)) return std::nullopt;
    ProcessFacts p;
    p.pid = pid;
    p.file = QFile::symLinkTarget(folder + QStringLiteral("exe"));
    // A program replaced by an update while it runs.
    if (p.file.endsWith(QStringLiteral(" (deleted)"))) p.file.chop(10);
    QFile cmdline(folder + QStringLiteral("cmdline"));
    if (cmdline.open(QIODevice::ReadOnly))
        p.argZero = QString::fromLocal8Bit(cmdline.read(4096).split('\0').value(0));
    return p;
}

int pidfdOpen(pid_t pid) {
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

bool pidfdSignal(int fd, int signal) {
    return ::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0) == 0;
}

} // namespace

QList<WindowHandle> X11Windows::windows() {
    QList<WindowHandle> list;
    for (WindowId id : desktop_.windowsFrontToBack())
        list.append(id);
    return list;
}

// Front to back, as finding "the" window of a class expects.
QList<WindowFacts> X11Windows::all() {
    return desktop_.describe(desktop_.windowsFrontToBack());
}

std::optional<WindowFacts> X11Windows::facts(WindowHandle window) {
    if (!isXWindow(window)) return std::nullopt;
    const QList<WindowFacts> one = desktop_.describe({WindowId(window)});
    return one.isEmpty() ? std::nullopt : std::optional(one.first());
}

bool X11Windows::exists(WindowHandle window) {
    return isXWindow(window) && desktop_.exists(WindowId(window));
}

bool X11Windows::close(WindowHandle window) {
    if (!exists(window)) return false;
    desktop_.close(WindowId(window));
    return true;
}

bool X11Windows::minimize(WindowHandle window) {
    if (!exists(window)) return false;
    desktop_.minimize(WindowId(window));
    return true;
}

// A minimised window is shown as well, as maximising does on other desktops.
bool X11Windows::maximize(WindowHandle window) {
    const std::optional<WindowFacts> now = facts(window);
    if (!now) return false;
    if (now->minimized) desktop_.restore(WindowId(window));
    desktop_.maximize(WindowId(window));
    return true;
}

bool X11Windows::restore(WindowHandle window) {
    if (!exists(window)) return false;
    desktop_.restore(WindowId(window));
    return true;
}

bool X11Windows::setFrame(WindowHandle window, const QRect& frame) {
    if (!exists(window)) return false;
    desktop_.moveResize(WindowId(window), frame);
    return true;
}

QList<Monitor> X11Windows::monitors() {
    QList<Monitor> list;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
        QGuiApplication::platformName() == u"xcb") {
        // Qt's screen areas are in its scaled pixels; windows are placed in
        // the X server's.
        const auto device = [](const QRect& r, qreal ratio) {
            return QRect((r.topLeft() * ratio), (r.size() * ratio));
        };
        for (QScreen* screen : QGuiApplication::screens()) {
            const qreal ratio = screen->devicePixelRatio();
            list.append(Monitor{device(screen->geometry(), ratio),
                                device(screen->availableGeometry(), ratio)});
        }
        if (QScreen* primary = QGuiApplication::primaryScreen())
            list.move(qMax(0, QGuiApplication::screens().indexOf(primary)), 0);
        return list;
    }
    const QRect whole = desktop_.screenArea();
    if (!whole.isEmpty()) list.append(Monitor{whole, desktop_.workArea()});
    return list;
}

QList<ProcessFacts> X11Windows::processes() {
    QList<ProcessFacts> list;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || !ownedByThisUser(pid)) continue;
        if (auto p = readProcess(pid)) list.append(*p);
    }
    return list;
}

std::optional<ProcessFacts> X11Windows::process(qint64 pid) {
    return pid > 0 ? readProcess(pid) : std::nullopt;
}

bool X11Windows::terminate(qint64 pid) {
    if (pid <= 1 || pid == ::getpid() || !ownedByThisUser(pid)) return false;
    // A process descriptor: the later SIGKILL can never hit a new process
    // that got the same number.
    const int fd = pidfdOpen(pid_t(pid));
    if (fd < 0) return false;
    if (!pidfdSignal(fd, SIGTERM)) {
        ::close(fd);
        return false;
    }
    std::thread([fd] {
        // The descriptor becomes readable when the process ends; a signal
        // that interrupts the wait must not skip the forced end.
        pollfd ended{fd, POLLIN, 0};
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kGraceMilliseconds);
        int ready = -1;
        while (ready < 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            ready = ::poll(&ended, 1, int(std::max<qint64>(0, left.count())));
            if (ready < 0 && errno != EINTR) break;
        }
        if (ready == 0) pidfdSignal(fd, SIGKILL);
        ::close(fd);
    }).detach();
    return true;
}

} // namespace lorvanta::platform
