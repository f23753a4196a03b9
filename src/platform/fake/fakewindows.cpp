/*
 * Window and process tables that tests fill and read directly: add() builds a window whose client
 * area is derived from its frame, and setFrame() later keeps that same border when the frame moves
 * or resizes. Each request is appended to calls as one line of text, and the change happens in the
 * table at once. terminate() removes a process together with every window that has its pid, so
 * later lookups of those windows fail.
 */
#include "fakewindows.h"

namespace lorvanta::platform {

namespace {

// Gives "x,y wxh"; QRect(0, 0, 800, 600) becomes "0,0 800x600".
QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

WindowFacts& FakeWindows::add(WindowHandle handle, const QString& title, const QString& className,
                              qint64 pid, const QRect& frame, int border) {
    WindowFacts f;
    f.handle = handle;
    f.title = title;
    f.className = className;
    f.pid = pid;
    f.frame = frame;
    // A title bar of 5 borders on top, as most themes draw it.
    f.client = frame.adjusted(border, 5 * border, -border, -border);
    // With border 4, frame 0,0 800x600 gives client 4,20 792x576.
    table.append(f);
    // The reference points into the list; an append or removal may move the list's items, so use
    // it before changing the table again.
    return table.last();
}

// The first window with this handle, as a pointer into the table; null when there is none.
WindowFacts* FakeWindows::find(WindowHandle handle) {
    for (WindowFacts& f : table)
        if (f.handle == handle) return &f;
    return nullptr;
}

QList<WindowHandle> FakeWindows::windows() {
    QList<WindowHandle> list;
    for (const WindowFacts& f : table)
        list.append(f.handle);
    return list;
}

std::optional<WindowFacts> FakeWindows::facts(WindowHandle window) {
    const WindowFacts* f = find(window);
    return f ? std::optional(*f) : std::nullopt;
}

bool FakeWindows::close(WindowHandle window) {
    // Recorded even for an unknown handle; every window with the handle goes, and the result is
    // true when any did.
    calls << QStringLiteral("close %1").arg(window);
    return table.removeIf([window](const WindowFacts& f) { return f.handle == window; }) > 0;
}

bool FakeWindows::minimize(WindowHandle window) {
    calls << QStringLiteral("minimize %1").arg(window);
    WindowFacts* f = find(window);
    if (f) f->minimized = true;
    // The pointer converts to bool: false for an unknown handle, although the call is still
    // recorded.
    return f;
}

bool FakeWindows::maximize(WindowHandle window) {
    calls << QStringLiteral("maximize %1").arg(window);
    WindowFacts* f = find(window);
    if (f) f->maximized = true;
    return f;
}

bool FakeWindows::restore(WindowHandle window) {
    calls << QStringLiteral("restore %1").arg(window);
    WindowFacts* f = find(window);
    if (f) f->minimized = f->maximized = false;
    return f;
}

bool FakeWindows::setFrame(WindowHandle window, const QRect& frame) {
    calls << QStringLiteral("frame %1 %2").arg(window).arg(rectText(frame));
    WindowFacts* f = find(window);
    if (!f) return false;
    // Differences between the rects give each side's border, e.g. 4, 20, 4, 4 for a window added
    // with border 4, and the new client keeps them.
    const QMargins border(f->client.left() - f->frame.left(), f->client.top() - f->frame.top(),
                          f->frame.right() - f->client.right(),
                          f->frame.bottom() - f->client.bottom());
    f->frame = frame;
    f->client = frame.marginsRemoved(border);
    return true;
}

std::optional<ProcessFacts> FakeWindows::process(qint64 pid) {
    for (const ProcessFacts& p : processTable)
        if (p.pid == pid) return p;
    return std::nullopt;
}

bool FakeWindows::terminate(qint64 pid) {
    // Pids of 1 or less, the own pid and unknown pids are refused without being recorded.
    if (pid <= 1 || pid == ownPid || !process(pid)) return false;
    calls << QStringLiteral("terminate %1").arg(pid);
    processTable.removeIf([pid](const ProcessFacts& p) { return p.pid == pid; });
    // The process's windows go with it, as if closed.
    table.removeIf([pid](const WindowFacts& f) { return f.pid == pid; });
    return true;
}

} // namespace lorvanta::platform
