#pragma once

#include "clipservices.h"
#include "core/keywords/keywordstore.h"

#include <QString>
#include <functional>
#include <vector>

namespace lorvanta {

class ClipboardHistory;
class CommandDispatcher;
class ExecutionHost;
class KeywordStore;
class TMyClipItem;
class Clock;

// What the clipboard commands work with. `notes` and `files` may be null:
// without notes the notes rows stay unregistered (the dispatcher then says
// notes are not available yet); without a file chooser "$SAVECLIPBOARD$"
// says that saving needs the desktop.
struct ClipCommandServices {
    ClipboardHistory* history = nullptr;
    SystemClipboard* clipboard = nullptr;
    ExecutionHost* host = nullptr;
    const Clock* clock = nullptr;
    ClipNotesTarget* notes = nullptr;
    ClipFileChooser* files = nullptr;
    // Copies the selection of the window in front (no cut, no file list)
    // and waits for it to arrive on the clipboard.
    std::function<void()> grabSelection;
};

// "$SAVECLIPBOARD$": the clipboard's text, then its image, each to a file
// the user chooses. "$CLEARCLIPBOARD$": empties the history and deletes
// "c.dat", then says how many clips went. "$CLIPBOARDTONOTES$": the
// clipboard's text to the default note. "$ALLCLIPBOARDTONOTES$": every clip,
// newest first, to the default note. "$COPYTONOTES$": grabs the selection,
// then does what "$CLIPBOARDTONOTES$" does.
void registerClipboardCommands(CommandDispatcher& dispatcher, const ClipCommandServices& services);

// The pieces of those commands, for tests and the settings dialog.
QString clearedMessage(int count);
// The text file: UTF-8 with byte order mark, every line ended by CR LF.
QByteArray savedTextBytes(const QString& text);
// Saves the image by the file's extension (".png", ".jpg"/".jpeg" at
// quality 90, ".bmp"); an empty text when saved, else the message to show.
QString saveClipboardImage(const QImage& image, const QString& path);
void SaveClipboardToFile(const ClipCommandServices& services);

// --- the clip row's menu ---

// One "RegEx: " item of the menu (regexKeywords of the keyword store).
using ClipRegexItem = RegexKeyword;
// The command line "Launch" runs for a row: unmarked, trimmed, without line
// breaks, "https://" before a bare domain.
QString clipLaunchLine(const QString& rowText);

} // namespace lorvanta
