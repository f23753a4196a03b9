#include "previouswindow.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace lorvanta {

namespace {

bool ownWindow(platform::WindowHandle window) {
    const QWidgetList widgets = QApplication::topLevelWidgets();
    // Windows not created yet have no id; asking winId() would create them.
    return std::any_of(widgets.begin(), widgets.end(), [window](const QWidget* w) {
        return platform::WindowHandle(w->internalWinId()) == window;
    });
}

} // namespace

void PreviousWindow::remember() {
    activated_ = 0;
    const platform::WindowHandle window = focus_.activeWindow();
    if (window != 0 && !ownWindow(window)) window_ = window;
}

void PreviousWindow::activate() {
    if (window_ != 0 && !focus_.activate(window_)) window_ = 0;
    activated_ = window_;
}

std::function<bool()> PreviousWindow::keysTarget() {
    platform::WindowFocus& focus = focus_;
    if (const platform::WindowHandle target = std::exchange(activated_, 0))
        return [&focus, target] { return focus.keyboardFocus().contains(target); };
    // Only X11 windows of ours show up in the focus path.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return {};
    return [&focus] {
        const QList<platform::WindowHandle> path = focus.keyboardFocus();
        return !path.isEmpty() && std::none_of(path.begin(), path.end(), ownWindow);
    };
}

} // namespace lorvanta
