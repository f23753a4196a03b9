#pragma once

#include "layout.h"
#include "windowops.h"

#include <QStringList>
#include <functional>

namespace lorvanta {

class CommandDispatcher;
class ExecutionHost;
class Scheduler;

namespace windows {

// What the window rows need of the launcher itself.
struct LauncherWindows {
    // The window the user came from, checked: 0 when there is none or it is gone.
    std::function<WindowHandle()> previousWindow;
    // The launcher's main window ("$WINFO$" with "self").
    std::function<WindowHandle()> ownWindow;
    // "$WLORVANTA$": applies a layout to the launcher (false: not applied)
    // and reads its "W,H,X,Y,M". Unset: the row says it is not available yet.
    std::function<bool(const Layout&)> arrangeLauncher;
    std::function<QString()> launcherGeometryText;
};

// Registers the handlers of every window row ("$WCLOSE$" to "$WFINDCLOSE$").
// The rows act on the previous window and do nothing without one;
// "$WARRANGE$"/"$WRESIZE$" and "$WLORVANTA$" show the geometry in the input
// when nothing was applied; the find rows count as handled when a window
// matched or nothing else is on the line, otherwise the line is launched.
void registerWindowCommands(CommandDispatcher& dispatcher, WindowOperations& operations,
                            ExecutionHost& host, LauncherWindows launcher);

// The item menu of a window in the "$APPS$" list, in order; an empty
// caption is a separator.
enum class AppAction {
    SwitchTo,
    Close,
    Kill,
    MoreInfo,
    Center,
    Minimize,
    Maximize,
    Restore,
    MaximizeWidth,
    MaximizeHeight,
    Resize,
};
struct AppMenuEntry {
    QString caption; // empty for a separator
    AppAction action = AppAction::SwitchTo;
};
QList<AppMenuEntry> appPopupMenu();

// The "Resize to Specific Size" dialog's texts; its answer goes to
// WindowOperations::arrange(item.hand, answer, {}).
QString resizeDialogCaption();
QString resizeDialogPrompt();
QString resizeDialogDefault();

// Runs a menu entry (Del is Close, Shift+Del Kill, Enter SwitchTo) on a
// window item. Close and Kill refresh the list half a second later;
// SwitchTo resets the search through `resetSearch`. Resize is the caller's
// dialog (see above) and does nothing here. False when the window is gone
// or the action was refused (the launcher's own process).
bool runAppAction(AppAction action, const TMyWindowItem& item, WindowOperations& operations,
                  ExecutionHost& host, Scheduler& scheduler,
                  const std::function<void()>& resetSearch);

} // namespace windows
} // namespace lorvanta
