#pragma once

#include "platform/windowfocus.h"

#include <functional>

namespace lorvanta {

// The window that had the focus before the launcher came up: remembered when
// the launcher is shown and by "$GW$", and handed the focus back by Escape
// on a launcher that stays on top and before text is typed or pasted into it.
class PreviousWindow {
public:
    explicit PreviousWindow(platform::WindowFocus& focus) : focus_(focus) {}

    // Remembers the window in front, unless there is none or it is one of
    // this program's own windows (the launcher, its pane, its dialogs).
    void remember();
    // Hands the focus back to the remembered window; one that has been
    // closed since is forgotten and nothing happens.
    void activate();
    platform::WindowHandle handle() const { return window_; }

    // What keys sent now wait for, answering whether it has the keyboard
    // focus: the window activate() last handed the focus to (once: the keys
    // queued right after it are for it), else, where this program's windows
    // are X windows, any window that is not one of them (the launcher hides
    // as a row runs, and the keys are for the window that takes its place).
    // Empty where neither can be seen: the keys then go at once.
    std::function<bool()> keysTarget();

private:
    platform::WindowFocus& focus_;
    platform::WindowHandle window_ = 0;
    platform::WindowHandle activated_ = 0;
};

} // namespace lorvanta
