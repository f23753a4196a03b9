#pragma once

#include <QList>
#include <QRect>
#include <QtGlobal>
#include <optional>

namespace lorvanta::platform {

// A window of the desktop as the window system names it; 0 for none.
using WindowHandle = quint64;

// A picture a window publishes as its icon: width x height pixels, one
// 0xAARRGGBB value each (not premultiplied), row by row.
struct WindowIconPixels {
    int width = 0;
    int height = 0;
    QList<quint32> argb;
    bool isNull() const { return width <= 0 || height <= 0; }
};

// Of the pictures in an icon property (width, height, pixels; repeated), the
// smallest one at least `pixels` wide, else the largest; a malformed or
// truncated entry ends the list.
inline WindowIconPixels chooseWindowIcon(const quint32* data, qsizetype length, int pixels) {
    qsizetype best = -1;
    quint32 bestWidth = 0, bestHeight = 0;
    for (qsizetype at = 0; at + 2 <= length;) {
        const quint32 w = data[at], h = data[at + 1];
        // Checked in 64 bits: a hostile size must not wrap around.
        if (w == 0 || h == 0 || w > 4096 || h > 4096 || quint64(w) * h > quint64(length - at - 2))
            break;
        const bool better =
            best < 0 ||
            (bestWidth < quint32(pixels) ? w > bestWidth : w >= quint32(pixels) && w < bestWidth);
        if (better) {
            best = at + 2;
            bestWidth = w;
            bestHeight = h;
        }
        at += 2 + qsizetype(w) * h;
    }
    WindowIconPixels icon;
    if (best < 0) return icon;
    icon.width = int(bestWidth);
    icon.height = int(bestHeight);
    icon.argb = QList<quint32>(data + best, data + best + qsizetype(bestWidth) * bestHeight);
    return icon;
}

// The window in front, read and handed the focus. On a desktop where another
// program's windows cannot be seen (Wayland, no display) there is never an
// active window and nothing is activated.
class WindowFocus {
public:
    virtual ~WindowFocus() = default;

    // The window that has the focus now; 0 when none or not known.
    virtual WindowHandle activeWindow() = 0;
    // Asks for the window to be brought to the front with the focus; false
    // when it no longer exists (nothing is then asked).
    virtual bool activate(WindowHandle window) = 0;
    // Brings one of this program's own windows to the front with the focus,
    // as the user's key press at `timestamp` (0: now) asked for, so that the
    // window manager's focus-stealing prevention lets it through.
    virtual void present(WindowHandle own, quint32 timestamp) = 0;
    // Keeps one of this program's own windows, before it is shown, out of
    // task bars and pagers (X11: `_NET_WM_STATE_SKIP_TASKBAR` and
    // `_NET_WM_STATE_SKIP_PAGER`, kept with the window's other states).
    virtual void keepOffTaskbar(WindowHandle own) = 0;
    // The window with the keyboard focus and the windows it lies in,
    // innermost first, the root left out: toolkits focus a child of their
    // top-level window, and window managers put that into a frame. Empty
    // when no window has it or it cannot be seen (no X server; a Wayland
    // client's window).
    virtual QList<WindowHandle> keyboardFocus() = 0;
    // Where the window is on the screen; nothing when it is gone or unknown.
    virtual std::optional<QRect> geometry(WindowHandle window) = 0;
    // The icon the window publishes, the picture nearest `pixels` square;
    // null when it has none or is gone. Thread-safe: the list's icon worker
    // asks it. It waits only for the window system, never for the window's
    // program, so a hung program cannot hold it up.
    virtual WindowIconPixels windowIcon(WindowHandle window, int pixels) = 0;
};

} // namespace lorvanta::platform
