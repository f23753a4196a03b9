#pragma once

#include "core/list/sources.h"
#include "layout.h"
#include "platform/windowfocus.h"
#include "platform/windows.h"

#include <QString>
#include <vector>

namespace lorvanta::windows {

using platform::WindowHandle;

// The launcher's operations on other programs' windows, on top of the
// platform's window list. Windows of the launcher's own process are never
// moved, sized, closed or ended by them, nor listed; a window that vanished
// in between makes an operation answer false and nothing more.
class WindowOperations {
public:
    WindowOperations(platform::Windows& windows, platform::WindowFocus& focus, qint64 ownPid);

    // Restores a minimised window and hands it the focus.
    bool activate(WindowHandle window);
    bool close(WindowHandle window);
    bool minimize(WindowHandle window);
    bool maximize(WindowHandle window);
    bool restore(WindowHandle window);
    // Ends the window's process (terminate, then kill after a grace period).
    bool kill(WindowHandle window);

    // "$WARRANGE$": false when there is no layout text or the window cannot
    // be arranged; the caller then shows geometryText().
    bool arrange(WindowHandle window, const QString& typed, const QString& keywordText);
    // "W,H,X,Y,M"; empty when the window is gone.
    QString geometryText(WindowHandle window);
    // Centres on monitor `number` (1-based), -1 for the one holding it.
    bool center(WindowHandle window, int number);
    bool span(WindowHandle window, bool vertical);
    // Throws InvalidInteger for a size or monitor that is not a number.
    bool snap(WindowHandle window, Side side, const QString& typed, const QString& keywordText);
    bool adjust(WindowHandle window, const QString& typed, const QString& keywordText);

    // "[class,][file,][sub,][all,]TEXT": activates (or closes) the first
    // window whose title, class or program file begins with (contains, with
    // "sub,") TEXT, ignoring case; with "all," every one. True when any matched.
    bool findWindows(const QString& spec, bool close);

    // The facts of a window and of every window of its process.
    QString windowInfoText(WindowHandle window);
    // "Process id: N", with its base name and program file when readable.
    QString processInfoText(qint64 pid);

    // The application windows for "$APPS$": visible or minimised, unowned,
    // not tool windows, with a title; none of the launcher's own.
    std::vector<TMyWindowItem> applicationWindows();

    // Whether a program runs: a path is compared with the program file, a
    // plain name with its file name (or the name it was started by). With
    // `activate`, its first application window comes to the front.
    bool findRunningProgram(const QString& name, bool activate);

    // The window of an own process, which arranging commands leave alone.
    bool isOwn(WindowHandle window);
    platform::Windows& platformWindows() { return windows_; }

private:
    std::optional<WindowFacts> other(WindowHandle window);
    bool place(WindowHandle window, const QRect& frame);
    static bool isApplicationWindow(const WindowFacts& facts);

    platform::Windows& windows_;
    platform::WindowFocus& focus_;
    qint64 ownPid_;
};

// "$APPS$": the list source that reads the application windows.
class ApplicationWindowList final : public WindowCollection {
public:
    explicit ApplicationWindowList(WindowOperations& operations) : operations_(operations) {}
    std::vector<TMyWindowItem> windows() const override { return operations_.applicationWindows(); }

private:
    WindowOperations& operations_;
};

} // namespace lorvanta::windows
