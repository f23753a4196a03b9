/*
 * Turns the text of the window placement commands into frame rectangles on a list of monitors,
 * without moving any window. parseLayout reads "W,H,X,Y,M" into a Layout, and arrangedFrame
 * resolves it against the window's frame and client sizes; snappedFrame, spannedFrame and
 * adjustedFrame handle their own shorter syntaxes. Each one picks a monitor with nearestMonitor or
 * numberedMonitor and measures positions from that monitor's work area. Where no position is
 * given, the window keeps its current offset within the work area it is in now. geometryText
 * writes the same syntax back, so reading its output again lands on the same frame.
 */
#include "layout.h"

#include "commands/commandhost.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace lorvanta::windows {

namespace {

// Lengths and offsets from user text are kept within what any screen has, so
// the arithmetic on them cannot overflow.
constexpr int kMaxLength = 100000;
// Example: "-300000" becomes -100000, and "250000" becomes 100000.
int bounded(int value) {
    return std::clamp(value, -kMaxLength, kMaxLength);
}

// A share of a monitor dimension, rounded half to even, never above it.
int percentOf(int dimension, int percent) {
    // Computed in double, then rounded; e.g. 33% of 1366 is 450.78, giving 451, and 150% of 1920
    // is 2880, cut to 1920. Negative percents give negative results.
    return std::min(dimension, int(std::nearbyint(dimension / 100.0 * percent)));
}

// One number of a layout item, "N%" marking a percent; false when it is none.
bool layoutNumber(const QString& item, int& value, bool& percent) {
    // "50%" yields 50 with percent set. Only the text before the '%' is parsed, so a lone '%' or
    // an empty item fails and ends the caller's parse.
    percent = item.endsWith(u'%');
    bool ok = false;
    value = bounded((percent ? item.chopped(1) : item).toInt(&ok));
    return ok;
}

int rightEdge(const QRect& r) {
    return r.x() + r.width();
}
int bottomEdge(const QRect& r) {
    return r.y() + r.height();
}

const Monitor* monitorAt(const QList<Monitor>& monitors, int index) {
    return index >= 0 && index < monitors.size() ? &monitors[index] : nullptr;
}

// The monitor a number names when it exists, else the one holding the frame.
int targetMonitor(const QList<Monitor>& monitors, const QRect& frame, int number) {
    // A negative number, or one past the last monitor (3 with two monitors), falls back to the
    // nearest monitor.
    const int named = number >= 0 ? numberedMonitor(monitors, number) : -1;
    return named >= 0 ? named : nearestMonitor(monitors, frame);
}

// The frame's offset within the work area of the monitor that holds it.
QPoint workAreaOffset(const QList<Monitor>& monitors, const QRect& frame) {
    const Monitor* m = monitorAt(monitors, nearestMonitor(monitors, frame));
    // Without monitors the offset is zero.
    return m ? frame.topLeft() - m->workArea.topLeft() : QPoint();
}

} // namespace

QString commandArgument(const QString& typed, const QString& keywordText) {
    const QString t = typed.toLower().trimmed();
    return t.isEmpty() ? keywordText.toLower() : t;
}

std::optional<Layout> parseLayout(const QString& typed, const QString& keywordText) {
    QString text = commandArgument(typed, keywordText);
    if (text.trimmed().isEmpty()) return std::nullopt;
    // "px" must go before 'x' becomes ',', or "800px" would turn into "800p,". After this step
    // "800x600,center" reads "800,600,center" and "50pctx50pct" reads "50%,50%".
    text.remove(QStringLiteral("px"));
    text.replace(QChar(u'x'), QChar(u','), Qt::CaseInsensitive);
    text.replace(QStringLiteral("pct"), QStringLiteral("%"));
    text.remove(u' ');
    const QStringList items = text.split(u',');
    Layout l;
    // Only five items are read; any later ones are ignored.
    for (int i = 0; i < items.size() && i < 5; ++i) {
        const QString& item = items[i];
        // "center" counts only in the X slot. It is checked before the keep test, which would
        // otherwise take its 'n' to mean keep.
        if (i == 2 && item.contains(QStringLiteral("center"), Qt::CaseInsensitive)) {
            l.center = true;
            continue;
        }
        int value = 0;
        bool pct = false;
        // An item holding an 'n' means keep only in the first four slots. In the fifth slot "n" is
        // not a number and ends the parse.
        const bool keep = item.contains(u'n') && i < 4;
        if (!keep && !layoutNumber(item, value, pct)) break;
        // The monitor slot is item 4, or item 3 after "center". A percent there ends the parse,
        // and keep there leaves the monitor as it was.
        if (i == 4 || (i == 3 && l.center)) {
            if (pct) break;
            if (!keep) l.monitor = value;
            continue;
        }
        // Keep turns into 0 for width and height, which arrangedFrame reads as the current size.
        // For X and Y it turns into kUnset, which keeps the current offset.
        if (keep) value = i < 2 ? 0 : Layout::kUnset;
        switch (i) {
        case 0:
            // Only a width that parses sets hasWidth. If the first item fails to parse, the layout
            // changes nothing.
            l.hasWidth = true, l.width = value, l.widthPct = pct && !keep;
            break;
        case 1:
            l.height = value, l.heightPct = pct && !keep;
            break;
        case 2:
            l.x = value, l.xPct = pct && !keep;
            break;
        case 3:
            l.y = value, l.yPct = pct && !keep;
            break;
        }
    }
    return l;
}

int nearestMonitor(const QList<Monitor>& monitors, const QRect& area) {
    if (monitors.isEmpty()) return -1;
    const QPoint centre = area.center();
    // A monitor that holds the area's centre wins outright; the first such one in list order is
    // taken.
    for (int i = 0; i < monitors.size(); ++i)
        if (monitors[i].geometry.contains(centre)) return i;
    int best = 0;
    // Starting at -1 makes the first monitor win when nothing overlaps. The strict comparison
    // keeps the earlier monitor on ties, and qint64 keeps width times height from overflowing.
    qint64 bestArea = -1;
    for (int i = 0; i < monitors.size(); ++i) {
        const QRect common = monitors[i].geometry.intersected(area);
        const qint64 size = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (size > bestArea) best = i, bestArea = size;
    }
    return best;
}

int numberedMonitor(const QList<Monitor>& monitors, int number) {
    // Both 0 and 1 give index 0. For example, 3 gives index 2, which is valid only with at least
    // three monitors.
    const int index = std::max(number, 1) - 1;
    return number >= 0 && index < monitors.size() ? index : -1;
}

std::optional<QRect> centredFrame(const QRect& frame, const QList<Monitor>& monitors, int number) {
    const int index =
        number < 0 ? nearestMonitor(monitors, frame) : numberedMonitor(monitors, number);
    const Monitor* m = monitorAt(monitors, index);
    if (!m) return std::nullopt;
    // Example: geometry and work area both start at x 1920 and the work area is 1920 wide (right
    // edge 3840). A frame 800 wide gives (3840 - 800) / 2 + 960 = 2480, which puts its centre at
    // 2880, the centre of the work area.
    const int left = (rightEdge(m->workArea) - frame.width()) / 2 + m->geometry.x() / 2;
    const int top = (bottomEdge(m->workArea) - frame.height()) / 2 + m->geometry.y() / 2;
    return QRect(left, top, frame.width(), frame.height());
}

std::optional<QRect> arrangedFrame(const Layout& l, const WindowFacts& window,
                                   const QList<Monitor>& monitors) {
    if (!l.hasWidth) return std::nullopt;
    const QRect& frame = window.frame;
    // The border is what the frame adds around the client area. Typed pixel sizes are client
    // sizes, so the border is added to them.
    const QSize border = frame.size() - window.client.size();
    // Only an explicit X or Y makes the layout positioned, and only then can l.monitor choose the
    // target. Otherwise percent sizes come from the nearest monitor, even when a monitor is named
    // for centring.
    const bool positioned = !l.center && (l.x != Layout::kUnset || l.y != Layout::kUnset);
    const int target =
        positioned ? targetMonitor(monitors, frame, l.monitor) : nearestMonitor(monitors, frame);
    const Monitor* m = monitorAt(monitors, target);
    // Example: a width of 800 with a 16-pixel border gives an outer width of 816. 50% of a
    // 1920-wide monitor gives an outer width of 960. A value of 0, "n" or a negative number keeps
    // the current outer width.
    const auto size = [&](int value, bool pct, int monitorSize, int current, int border) {
        const int pixels = pct ? (m ? percentOf(monitorSize, value) : 0) : value;
        if (pixels < 1) return current; // keep means keep, not grow by the frame
        return pct ? pixels : pixels + border;
    };
    const int w =
        size(l.width, l.widthPct, m ? m->geometry.width() : 0, frame.width(), border.width());
    const int h =
        size(l.height, l.heightPct, m ? m->geometry.height() : 0, frame.height(), border.height());
    // The resized frame keeps its current top-left corner.
    const QRect sized(frame.topLeft(), QSize(w, h));
    if (!positioned) {
        if (!l.center) return sized;
        // If l.monitor names no monitor, the frame stays resized where it is.
        return centredFrame(sized, monitors, l.monitor).value_or(sized);
    }
    if (!m) return sized;
    // The offset is measured on the monitor that holds the frame now and applied again on the
    // target. So a window sent to another monitor with only X given keeps its Y offset.
    const QPoint offset = workAreaOffset(monitors, frame);
    const auto place = [](int value, bool pct, int monitorSize, int current) {
        if (value == Layout::kUnset) return current;
        // Percent positions are shares of the full monitor geometry, added to the work area's
        // corner. E.g. 25% on a 1920-wide monitor puts X at the work area's left edge plus 480.
        return pct ? percentOf(monitorSize, value) : value;
    };
    const int x = place(l.x, l.xPct, m->geometry.width(), offset.x());
    const int y = place(l.y, l.yPct, m->geometry.height(), offset.y());
    return QRect(m->workArea.x() + x, m->workArea.y() + y, w, h);
}

QString geometryText(const WindowFacts& window, const QList<Monitor>& monitors) {
    // Without monitors the index is -1, so monitor 0 is written, and the offset is 0,0.
    const int index = nearestMonitor(monitors, window.frame);
    const QPoint offset = workAreaOffset(monitors, window.frame);
    return QStringLiteral("%1,%2,%3,%4,%5")
        .arg(window.client.width())
        .arg(window.client.height())
        .arg(offset.x())
        .arg(offset.y())
        .arg(index + 1);
}

QRect snappedFrame(Side side, const QString& argument, const QRect& frame,
                   const QList<Monitor>& monitors) {
    QString text = argument;
    // The size is a percent unless "px" appears, so '%' and "pct" are simply dropped.
    text.remove(u'%');
    text.remove(QStringLiteral("pct"));
    text.remove(u' ');
    const bool pixels = text.contains(QStringLiteral("px"));
    text.remove(QStringLiteral("px"));
    const QStringList items = text.trimmed().split(u',');
    int number = -1;
    // The monitor number is clamped to 0..100. A number past the last monitor falls back to the
    // monitor holding the frame.
    if (items.size() > 1) number = std::clamp(commandInteger(items[1]), 0, 100);
    const Monitor* m = monitorAt(monitors, targetMonitor(monitors, frame, number));
    if (!m) return frame;
    const bool across = side == Side::Left || side == Side::Right;
    // "n" or 0 gives size 0, which keeps the frame's current width or height.
    int size = items[0].contains(u'n') ? 0 : commandInteger(items[0]);
    const int dimension = across ? m->geometry.width() : m->geometry.height();
    // Pixels are clamped to 0..10000, and percents to 0..100 of the monitor's full width or
    // height. E.g. "50,2" on a second monitor 1920 wide gives 960.
    size = pixels ? std::clamp(size, 0, 10000) : percentOf(dimension, std::clamp(size, 0, 100));
    const QPoint offset = workAreaOffset(monitors, frame);
    const QRect& area = m->workArea;
    QRect r = frame;
    // Left and Right pin the frame to that edge of the work area and keep its vertical offset. Top
    // and Bottom do the same on the other axis.
    if (across) {
        if (size > 0) r.setWidth(size);
        r.moveTo(side == Side::Left ? area.x() : rightEdge(area) - r.width(),
                 area.y() + offset.y());
    } else {
        if (size > 0) r.setHeight(size);
        r.moveTo(area.x() + offset.x(),
                 side == Side::Top ? area.y() : bottomEdge(area) - r.height());
    }
    return r;
}

QRect spannedFrame(bool vertical, const QRect& frame, const QList<Monitor>& monitors) {
    const Monitor* m = monitorAt(monitors, nearestMonitor(monitors, frame));
    // Without monitors the frame comes back unchanged. The other axis keeps its current position
    // and size.
    if (!m) return frame;
    const QRect& area = m->workArea;
    if (vertical) return QRect(frame.x(), area.y(), frame.width(), area.height());
    return QRect(area.x(), frame.y(), area.width(), frame.height());
}

std::optional<QRect> adjustedFrame(const QString& argument, const QRect& frame,
                                   const QList<Monitor>& monitors) {
    QString text = argument;
    text.remove(QStringLiteral("px"));
    text.remove(u' ');
    // The monitor defaults to -1, so without a fifth value the frame is only resized and moved.
    int values[5] = {0, 0, 0, 0, -1};
    int parsed = 0;
    for (const QString& item : text.split(u',')) {
        bool ok = false;
        const int v = bounded(item.toInt(&ok));
        // Parsing stops at the first item that is not a number, or at a sixth item; e.g.
        // "10,-20,abc" keeps 10 and -20.
        if (!ok || parsed == 5) break;
        values[parsed++] = v;
    }
    // "10" alone gives nothing. "10,-20" widens the frame by 10, shortens it by 20 and leaves its
    // position.
    if (parsed < 2) return std::nullopt;
    const auto [dw, dh, dx, dy, number] = values;
    const int named = number >= 0 ? numberedMonitor(monitors, number) : -1;
    const QSize size = frame.size() + QSize(dw, dh);
    if (named < 0) {
        // DX and DY move the frame relative to its current top-left.
        const QPoint at = frame.topLeft() + (dx || dy ? QPoint(dx, dy) : QPoint());
        return QRect(at, size);
    }
    // A named monitor receives the frame at the same offset it had in its current work area.
    const QPoint at = monitors[named].workArea.topLeft() + workAreaOffset(monitors, frame);
    return QRect(at, size);
}

} // namespace lorvanta::windows
