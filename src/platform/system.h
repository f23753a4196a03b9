#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace lorvanta::platform {

enum class PowerAction { PowerOff, Reboot, Suspend, Hibernate, LogOut };

struct MemoryInfo {
    quint64 totalBytes = 0;
    quint64 availableBytes = 0;
};

// What a bug report tells of the program, the system and the session.
struct SessionFacts {
    QString programFile;  // the running executable
    QString osVersion;    // the distribution's name and version, and the kernel
    QString architecture; // "x64 (64-bit)", "ARM 64-bit" ...
    QString sessionType;  // "x11", "wayland", or empty when unknown
    // What the launcher's own windows run on: "X11", "XWayland" (an X11
    // client of a Wayland compositor), "Wayland", else the name of the Qt
    // platform plugin ("offscreen"); "none" without a display connection.
    QString displayServer;
    QString desktop; // $XDG_CURRENT_DESKTOP
    bool compositing = false;
    int colourDepth = 0; // bits per pixel of the primary screen
    int monitorCount = 0;
    int pixelsPerInch = 0; // logical dots per inch of the primary screen
    double scale = 1.0;    // its device pixel ratio
    int primaryWidth = 0, primaryHeight = 0;
    QString qtVersion; // the Qt library the program runs on
};

// The machine and the session: power, lock, screen saver, trash, facts.
class System {
public:
    virtual ~System() = default;

    // Asks the session manager; false when it refused or is not there.
    virtual bool power(PowerAction action) = 0;
    virtual bool lockSession() = 0;
    virtual bool startScreenSaver() = 0;
    virtual bool monitorOff() = 0;
    // Empties the user's trash; the number of entries removed, or nothing on failure.
    virtual std::optional<int> emptyTrash() = 0;
    // The host's IPv4 addresses other than loopback, in interface order.
    virtual QStringList ipv4Addresses() = 0;
    virtual std::optional<MemoryInfo> memory() = 0;
    // Milliseconds since the user's last input anywhere on the desktop;
    // nothing when the session does not tell.
    virtual std::optional<qint64> idleMilliseconds() { return std::nullopt; }
    virtual SessionFacts sessionFacts() { return {}; }
};

} // namespace lorvanta::platform
