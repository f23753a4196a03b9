#pragma once

// The commands that act on the computer and on the launcher's own settings:
//
// - Media and volume: "$VOLUMEUP$", "$VOLUMEDOWN$" and "$MUTE$" change the
//   master volume in steps of two per cent (the step of a volume key);
//   "$VOLUME$" shows it ("Volume: 35"), steps it ("+10", "-5") or sets it
//   ("35"). "$PLAY$", "$PAUSE$", "$STOP$", "$NEXT$", "$PREV$" and "$MEDIA$"
//   go to the active media player, or, when none answers, tap the
//   desktop's media key.
// - "$EJECT$" opens the door of the first optical drive, "$EJECT$" with
//   "e c" (any drive letter, a space, a word beginning with c) closes it.
// - Mouse rows: "$GETMOUSEPOS" shows "x,y", "$GETMOUSEPOSCOLOR" the colour
//   at a point ("R=255 G=0 B=0 - #FF0000"), "$SETMOUSEPOS" moves the
//   pointer, "$MOUSECLICK"/"$MOUSELEFTCLICK"/"$MOUSERIGHTCLICK" move and
//   click; "$SETPOS$" moves the launcher window.
// - Settings rows: "$SETDEFBROWSER$", "$SETDEFEXPLORER$",
//   "$SETOPENTEXTKEYWORD$" set a value ("?" shows it, "!" sets it quietly);
//   "$SETAUTOHIDE$", "$SETSTAYONTOP$", "$SETLOCKWINDOW$", "$HOLDTEXT$",
//   the gaming rows, "$INCOGNITO$", "$SHOWPINNED$" and "$SETAUTOCENTER$"
//   switch with "on", "off" or nothing (toggle), and save the settings.
//
// Where the desktop lacks the service (no sound server, no media player and
// no synthetic keys, no optical drive, no X server) the row says so in a
// toast and reports a failure; it never claims a success it did not have.

#include <QPoint>
#include <functional>

namespace lorvanta {

namespace platform {
struct Platform;
}
class CommandDispatcher;
class ExecutionHost;
class SettingsFile;
struct Setup;

// What the rows need of the launcher window and its shell. A hook left
// empty is skipped, except where noted.
struct SystemCommandServices {
    // Draws the state letters again (after hold text, gaming, incognito).
    std::function<void()> updateStateLetters;
    // Re-applies the skin and window style (after auto-hide, stay on top).
    std::function<void()> reapplyDesign;
    // Restarts the Super-key hook with the new gaming mode.
    std::function<void()> restartWinKeyHook;
    // Switches incognito mode; the mode's own code saves, redraws and
    // toasts. Empty: "$INCOGNITO$" says it is not available yet.
    std::function<void(bool state, bool toast)> setIncognitoMode;
    // Empties the input and the search. Empty: the input is emptied.
    std::function<void()> resetSearch;
    // Puts the launcher window's top-left corner at a screen point.
    // Empty: "$SETPOS$" says it is not available yet.
    std::function<void(QPoint topLeft)> moveLauncher;
};

// Registers every row above with `dispatcher`. `settings` may be null
// (nothing is written). The objects must outlive the dispatcher.
void registerSystemCommands(CommandDispatcher& dispatcher, Setup& setup, SettingsFile* settings,
                            platform::Platform& platform, ExecutionHost& host,
                            SystemCommandServices services);

} // namespace lorvanta
