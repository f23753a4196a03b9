#pragma once

#include "windowfocus.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace lorvanta::platform {

// What the desktop tells of one top-level window.
struct WindowFacts {
    WindowHandle handle = 0;
    QString title;
    QString className; // the class part of WM_CLASS ("Firefox")
    qint64 pid = 0;    // 0 when the process is not known
    QRect frame;       // outer area: the window with its frame and title bar
    QRect client;      // the window's own area, inside the frame
    bool visible = true;
    bool minimized = false;
    bool maximized = false;
    bool owned = false; // a dialog or helper window of another window
    bool tool = false;  // a tool, dock, menu or splash window: not an application window
    int desktop = -1;   // virtual desktop, -1 for all or unknown
};

// One monitor: its whole area and the part panels leave free.
struct Monitor {
    QRect geometry;
    QRect workArea;
};

// A running process as /proc shows it.
struct ProcessFacts {
    qint64 pid = 0;
    QString file;    // the program file (/proc/PID/exe); empty when not readable
    QString argZero; // the first word of its command line, as it was started
};

// The desktop's top-level windows and the processes behind them: listing,
// and the requests that move, size, close and end them. Requests go to the
// window manager and take effect when it handles them. A window that vanished
// meanwhile makes a request answer false; it never ends the program.
class Windows {
public:
    virtual ~Windows() = default;

    // The managed top-level windows, oldest first.
    virtual QList<WindowHandle> windows() = 0;
    // The facts of every window in the order above, asked in one batch.
    virtual QList<WindowFacts> all() = 0;
    virtual std::optional<WindowFacts> facts(WindowHandle window) = 0;
    virtual bool exists(WindowHandle window) = 0;

    virtual bool close(WindowHandle window) = 0;
    virtual bool minimize(WindowHandle window) = 0;
    virtual bool maximize(WindowHandle window) = 0;
    // Neither minimised nor maximised ("normal"), and shown.
    virtual bool restore(WindowHandle window) = 0;
    // Places the window's outer area (frame included).
    virtual bool setFrame(WindowHandle window, const QRect& frame) = 0;

    // The monitors, the first one first.
    virtual QList<Monitor> monitors() = 0;

    // Running processes of this user.
    virtual QList<ProcessFacts> processes() = 0;
    virtual std::optional<ProcessFacts> process(qint64 pid) = 0;
    // Asks the process to end (SIGTERM) and forces it (SIGKILL) when it is
    // still there after a grace period. Refused (false) for process 1 and
    // below, for this program's own process and for other users' processes.
    virtual bool terminate(qint64 pid) = 0;
};

} // namespace lorvanta::platform
