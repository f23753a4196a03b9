#pragma once

#include "platform/windowfocus.h"
#include "platform/windows.h"

#include <QList>
#include <QRect>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace lorvanta::platform {

// An X11 window id.
using WindowId = quint32;

// The desktop's top-level windows as the window manager lists them (EWMH),
// and the requests that change their state. It holds a connection of its own
// to $DISPLAY, opened at first use, so it works whatever Qt platform plugin
// the program runs on. Without an X server every query is empty and every
// request does nothing.
class X11Desktop {
public:
    X11Desktop();
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    // Connects at the first call; false without an X server or once it is gone.
    bool connected();

    // The windows the window manager manages, in the order they were mapped.
    QList<WindowId> clientWindows();
    // The same, the one in front first (`_NET_CLIENT_LIST_STACKING`).
    QList<WindowId> windowsFrontToBack();
    // The process of a window: namedProcess, else clientProcess; 0 when unknown.
    pid_t windowProcess(WindowId window);
    // The process the window names (_NET_WM_PID) when it comes from this
    // host; 0 otherwise. Sandboxed programs name one of their own numbering.
    pid_t namedProcess(WindowId window);
    // The process of the X client that created the window, as the server
    // knows it from the local connection (X-Resource); 0 for remote clients.
    pid_t clientProcess(WindowId window);
    // An application's own window: of the normal type or of none, not a
    // splash screen, dialog, menu, dock or tool window.
    bool isNormalWindow(WindowId window);

    // Requests to the window manager; they take effect when it handles them.
    void minimize(WindowId window);
    void maximize(WindowId window);
    // Minimised and left out of task bars and pagers.
    void hide(WindowId window);
    // Left out of task bars and pagers, its other states kept; for a window
    // not mapped yet (the window manager reads the states at the map).
    void skipTaskbar(WindowId window);

    // The window with the focus as the window manager says (_NET_ACTIVE_WINDOW); 0 for none.
    WindowId activeWindow();
    // The window with the X input focus and its ancestors, innermost first,
    // without the root; empty when the focus is on no window (None,
    // PointerRoot, the root) or the server cannot be reached.
    QList<WindowId> focusPath();
    // Whether the window still exists on the server.
    bool exists(WindowId window);
    // The window's area on the screen (without the frame); nothing when it is gone.
    std::optional<QRect> geometry(WindowId window);
    // Asks the window manager to bring the window to the front with the focus,
    // as a pager would (source indication 2), which it grants without a user
    // timestamp; `timestamp` is the user's key press that asked for it, when known.
    void activate(WindowId window, quint32 timestamp = 0);
    // The window's _NET_WM_ICON picture nearest `pixels` square; null when
    // it has none, it is gone or the property is larger than 4 MB.
    WindowIconPixels icon(WindowId window, int pixels);

    // What the window list shows of these windows, asked in one batch (one
    // round trip for all); windows that vanished meanwhile are left out.
    QList<WindowFacts> describe(const QList<WindowId>& windows);
    // Asks the window manager to close the window as its close button does.
    void close(WindowId window);
    // Neither minimised nor maximised, and mapped.
    void restore(WindowId window);
    // Places the window's outer area (frame and title bar included).
    void moveResize(WindowId window, const QRect& frame);
    // The root window's area, and the part the panels leave free
    // (_NET_WORKAREA of the current desktop; the root area without one).
    QRect screenArea();
    QRect workArea();

private:
    WindowFacts readFacts(const void* pending);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace lorvanta::platform
