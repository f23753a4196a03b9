#pragma once

// The real desktops that tools/desktops.sh starts (openbox, i3, sway), and
// what the desktop tests and the desktop benchmark do on them: run a launcher
// process on a private data folder, type like a user, and read what the window
// manager shows of the launcher's windows.

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace lorvanta::test {

enum class DesktopKind {
    Openbox,      // floating X11 window manager; the launcher's own hotkey
    I3,           // tiling X11 window manager; its binding runs "lorvanta -toggle"
    SwayWayland,  // sway, the launcher a native Wayland client
    SwayXWayland, // sway, the launcher an X11 client of its XWayland
};

// One desktop as the desktops script exported it.
struct Desktop {
    DesktopKind kind = DesktopKind::Openbox;
    QString name;          // for messages and test names
    QString missing;       // why the desktop cannot be used here; empty when it can
    QString xDisplay;      // X11: the desktop's server; sway: its XWayland
    QString wayland;       // sway: the absolute path of its Wayland socket
    QString ipc;           // i3 and sway: the IPC socket
    QString toggle;        // i3 and sway: the script that their Shift+Super+Z runs
    uint uid = 0, gid = 0; // who the desktop's clients run as

    bool sway() const {
        return kind == DesktopKind::SwayWayland || kind == DesktopKind::SwayXWayland;
    }
    // The launcher's own hotkey, or the window manager's binding of "-toggle".
    bool ownHotkey() const { return kind == DesktopKind::Openbox; }

    static Desktop find(DesktopKind kind);
    static QList<DesktopKind> all();
};

// Polls until `done` holds; false when it never did within `ms`.
bool waitFor(const std::function<bool()>& done, int ms);

// A launcher process of its own on a desktop: a fresh data folder with a
// keyword "mark" that writes "[PARAMETERS]" to a file, a runtime folder of its
// own, and no system applications to list. On i3 and sway the desktop's
// binding is pointed at this launcher's "-toggle". It runs the launcher built
// with the tests, or the one LORVANTA_DESKTOP_LAUNCHER names.
class DesktopLauncher {
public:
    explicit DesktopLauncher(Desktop desktop);
    ~DesktopLauncher();
    DesktopLauncher(const DesktopLauncher&) = delete;
    DesktopLauncher& operator=(const DesktopLauncher&) = delete;

    // A first start: no settings file, so the launcher loads its first-run
    // keywords and opens its wizard; "mark" is not made a keyword.
    void setFirstStart(bool first) { firstStart_ = first; }
    // Starts it; it shows itself in front. False, with the reason, when it did not start.
    bool start(QString* error);
    QString dataFolder() const { return dir_.path() + QStringLiteral("/data/"); }
    // The script "mark" runs.
    QString markScript() const { return dir_.path() + QStringLiteral("/mark.sh"); }
    qint64 pid() const { return process_.processId(); }
    // The lines "mark" wrote so far.
    QStringList marks() const;
    void clearMarks();
    // What the launcher wrote to its standard error.
    QString log() const;

private:
    Desktop desktop_;
    QTemporaryDir dir_;
    QProcessEnvironment env_;
    QProcess process_;
    bool firstStart_ = false;
};

// Key presses as the desktop takes them: XTest on X11, a virtual keyboard on
// sway. Each call sends at once; sync() waits until the desktop has taken
// everything sent.
class DesktopKeyboard {
public:
    static std::unique_ptr<DesktopKeyboard> open(const Desktop& desktop, QString* error);
    virtual ~DesktopKeyboard() = default;
    virtual void hotkey() = 0; // Shift+Super+Z
    virtual void type(const QString& text) = 0;
    virtual void enter() = 0;
    virtual void escape() = 0;
    // Ctrl+A, then Backspace: empties the input box.
    virtual void clearInput() = 0;
    virtual bool sync() = 0;
};

// The launcher's windows as the window manager shows them.
struct LauncherWindows {
    int count = 0;        // mapped top-level windows (views) of the process
    int height = 0;       // their heights added up
    bool focused = false; // one of them has the keyboard focus
    QString described;    // each window: its size, and whether it floats and has the focus
};

class DesktopView {
public:
    static std::unique_ptr<DesktopView> open(const Desktop& desktop, QString* error);
    virtual ~DesktopView() = default;
    virtual LauncherWindows of(qint64 pid) = 0;
    // Only whether a window of the process has the keyboard focus: quicker to ask.
    virtual bool focused(qint64 pid) { return of(pid).focused; }
};

} // namespace lorvanta::test
