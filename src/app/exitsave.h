#pragma once

#include "core/ini/iostatus.h"

#include <QString>
#include <functional>

namespace lorvanta {

namespace platform {
class Dialogs;
}
class SettingsFile;

// The exit's save of the settings and keywords. When it fails, the user is
// asked whether to try again (after making room, or mending the folder) or to
// quit without it; "Retry" saves again, as often as asked. While `mayAsk`
// says no (the session is ending: a question could hold up the logout) the
// failure is returned at once. The exit is counted once however often it is
// tried. Meant for the exit, with no notice sink listening: the notices of an
// attempt that is tried again are dropped (the next attempt tells what still
// fails), the others stay in the queue for the exit to tell.
IoStatus saveSettingsAtExit(SettingsFile& file, platform::Dialogs& dialogs,
                            const std::function<bool()>& mayAsk);

// The question's caption, text and buttons ("Retry" first, then "Quit").
QString exitSaveCaption();
QString exitSaveQuestion(const QString& settingsPath, const IoStatus& failure);

} // namespace lorvanta
