#pragma once

#include "platform/windows.h"

#include <QStringList>

namespace lorvanta::platform {

// A window and process table held in memory: requests change the table at
// once and are recorded ("close 7", "frame 7 0,0 800x600").
class FakeWindows final : public Windows {
public:
    QList<WindowFacts> table;   // the windows, oldest first
    QList<Monitor> monitorList; // the monitors, the first one first
    QList<ProcessFacts> processTable;
    qint64 ownPid = 0; // refused by terminate() like the real one
    QStringList calls;

    // A window with a frame of `border` pixels around its client area.
    WindowFacts& add(WindowHandle handle, const QString& title, const QString& className,
                     qint64 pid, const QRect& frame, int border = 4);
    WindowFacts* find(WindowHandle handle);

    QList<WindowHandle> windows() override;
    QList<WindowFacts> all() override { return table; }
    std::optional<WindowFacts> facts(WindowHandle window) override;
    bool exists(WindowHandle window) override { return find(window) != nullptr; }
    bool close(WindowHandle window) override;
    bool minimize(WindowHandle window) override;
    bool maximize(WindowHandle window) override;
    bool restore(WindowHandle window) override;
    bool setFrame(WindowHandle window, const QRect& frame) override;
    QList<Monitor> monitors() override { return monitorList; }
    QList<ProcessFacts> processes() override { return processTable; }
    std::optional<ProcessFacts> process(qint64 pid) override;
    bool terminate(qint64 pid) override;
};

} // namespace lorvanta::platform
