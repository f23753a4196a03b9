#pragma once

#include <QPoint>
#include <optional>

namespace lorvanta::platform {

enum class MouseButton { Left, Right };

// A colour of the screen, one byte per primary.
struct ScreenColour {
    int red = 0, green = 0, blue = 0;
};

// The mouse pointer of the desktop, in screen pixels: where it is, moving it,
// clicking its buttons and reading the colour of a point of the screen. Calls
// answer nothing or false when there is no display to do it on.
class Pointer {
public:
    virtual ~Pointer() = default;

    virtual std::optional<QPoint> position() = 0;
    virtual bool moveTo(QPoint point) = 0;
    // Button down and, 20 ms later, up again, where the pointer is; the call
    // returns at once.
    virtual bool click(MouseButton button) = 0;
    // What the screen shows at `point` (the desktop as composed, windows
    // included); nothing outside the screen.
    virtual std::optional<ScreenColour> pixel(QPoint point) = 0;
};

} // namespace lorvanta::platform
