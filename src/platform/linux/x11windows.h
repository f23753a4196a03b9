#pragma once

#include "platform/windows.h"
#include "x11desktop.h"

namespace lorvanta::platform {

// The desktop's windows through the window manager (EWMH on a connection of
// their own), the monitors as Qt sees them (the X root window's work area
// without a GUI application), and this user's processes from /proc.
class X11Windows final : public Windows {
public:
    QList<WindowHandle> windows() override;
    QList<WindowFacts> all() override;
    std::optional<WindowFacts> facts(WindowHandle window) override;
    bool exists(WindowHandle window) override;
    bool close(WindowHandle window) override;
    bool minimize(WindowHandle window) override;
    bool maximize(WindowHandle window) override;
    bool restore(WindowHandle window) override;
    bool setFrame(WindowHandle window, const QRect& frame) override;
    QList<Monitor> monitors() override;
    QList<ProcessFacts> processes() override;
    std::optional<ProcessFacts> process(qint64 pid) override;
    bool terminate(qint64 pid) override;

    // How long a process may take to end after SIGTERM before it is killed.
    static constexpr int kGraceMilliseconds = 3000;

private:
    X11Desktop desktop_;
};

} // namespace lorvanta::platform
