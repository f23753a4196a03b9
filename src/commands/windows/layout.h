#pragma once

#include "platform/windows.h"

#include <QList>
#include <QRect>
#include <QString>
#include <optional>

namespace lorvanta::windows {

using platform::Monitor;
using platform::WindowFacts;

// A layout as typed for "$WARRANGE$" and "$WLORVANTA$": "W,H,X,Y,M" with
// "x" or "," between width and height, "N%" for a share of the monitor,
// "n" for keep and "center" in place of X (then the next item is the monitor).
struct Layout {
    static constexpr int kUnset = -20000;
    bool hasWidth = false;
    int width = 0, height = 0; // 0: keep the current size
    bool widthPct = false, heightPct = false;
    int x = kUnset, y = kUnset;
    bool xPct = false, yPct = false;
    bool center = false;
    int monitor = -1; // 1-based (0 is the first too); -1 for none
};

// The layout text: the typed text, lower-cased and trimmed, else the keyword
// text; nothing when both are empty. Parsing stops at the first item that is
// not a number and keeps what came before.
std::optional<Layout> parseLayout(const QString& typed, const QString& keywordText);

// The 0-based index of the monitor that holds most of `area` (the first
// when none does); -1 without monitors.
int nearestMonitor(const QList<Monitor>& monitors, const QRect& area);
// The monitor a 1-based number names (0 is the first); -1 when out of range.
int numberedMonitor(const QList<Monitor>& monitors, int number);

// Where the window's frame goes for a layout; nothing when no width was given
// (the layout then changes nothing). Pixel sizes are client sizes, to which
// the frame is added; "keep" keeps the current outer size.
std::optional<QRect> arrangedFrame(const Layout& layout, const WindowFacts& window,
                                   const QList<Monitor>& monitors);
// The frame of the given size centred on a monitor (-1: the nearest);
// nothing when the number names no monitor.
std::optional<QRect> centredFrame(const QRect& frame, const QList<Monitor>& monitors, int number);

// "W,H,X,Y,M": client size, the frame's offset within its monitor's work area
// and the 1-based monitor; itself a layout that puts the window back where it is.
QString geometryText(const WindowFacts& window, const QList<Monitor>& monitors);

enum class Side { Left, Right, Top, Bottom };
// "$WLEFT$" and its siblings: "SIZE[,MONITOR]", a percent of the monitor or,
// with "px", pixels; 0 or "n" keeps the size. Throws InvalidInteger for text
// that is not a number.
QRect snappedFrame(Side side, const QString& argument, const QRect& frame,
                   const QList<Monitor>& monitors);
// "$WMAXHEIGHT$" / "$WMAXWIDTH$": the work area's full height or width.
QRect spannedFrame(bool vertical, const QRect& frame, const QList<Monitor>& monitors);
// "$WADJUST$": "DW,DH[,DX,DY[,MONITOR]]"; nothing when DW or DH is missing.
std::optional<QRect> adjustedFrame(const QString& argument, const QRect& frame,
                                   const QList<Monitor>& monitors);

// The argument of a command: the typed text lower-cased and trimmed, else the
// keyword text lower-cased.
QString commandArgument(const QString& typed, const QString& keywordText);

} // namespace lorvanta::windows
