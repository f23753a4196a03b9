#pragma once

// The subsystems built around the launcher window: the note store and its
// commands, the clipboard history, the text sender that types and pastes
// into other windows, the window and system commands, and the script
// plugins. They give the candidate list its collections,
// register their command rows, and fill the seams execution, expansion and
// the window reach for.
//
// Order: built before the window (the list's collections and execution's
// services are handed to it), attached once it exists, stopped at exit
// before the settings are saved.

#include "core/exec/executionhost.h"

#include <memory>

namespace lorvanta {

namespace platform {
struct Platform;
}
struct CoreState;
struct ListSources;
class DataFolder;
class Scheduler;
class Clock;
class LauncherWindow;
class LauncherShell;
class DesktopExpansionServices;
class NoteStore;
class NoteCommands;
class TextSender;
class ClipboardHistory;
class LauncherPlugins;
namespace windows {
class WindowOperations;
}

// What the window's menus and minus commands reach of the subsystems; each
// may be missing (window tests).
struct Extensions {
    NoteCommands* notes = nullptr;
    TextSender* text = nullptr;
    ClipboardHistory* clips = nullptr;
    windows::WindowOperations* windows = nullptr;
    Scheduler* scheduler = nullptr; // for the window rows' delayed refresh
    LauncherPlugins* plugins = nullptr;
};

class Subsystems final : public ExecutionServices {
public:
    Subsystems(CoreState& core, const DataFolder& folder, platform::Platform& platform,
               Scheduler& scheduler, const Clock& clock);
    ~Subsystems() override;

    // The list's note, clip, window and plugin collections.
    void fillSources(ListSources& sources);
    // Registers the command rows and hands the window and expansion what
    // they reach.
    void attach(LauncherWindow& window, DesktopExpansionServices& expansion, bool safeMode);
    // The shell, once it exists: incognito mode and the Super-key hook.
    void setShell(LauncherShell& shell);
    // Exit: the clip store's last save is written and waited for, and
    // every plugin process ends.
    void stop();
    // A notes setting changed (folder, monitoring, font, colours).
    void notesSettingsChanged();
    const Extensions& extensions() const { return extensions_; }

    // ExecutionServices
    bool useClip(const TMyClipItem& clip) override;
    bool runScriptItem(const TMyScriptItem& item, int action) override;
    bool pluginEnter(const QString& input) override;
    bool openNote(const TMyNoteItem& note) override;
    bool sendText(const QString& text, int kind, const QString& richFile) override;
    bool activateWindow(const TMyWindowItem& window) override;
    bool bringRunningInstanceToFront(const QString& program) override;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    Extensions extensions_;
    LauncherWindow* window_ = nullptr;
    LauncherShell* shell_ = nullptr;
};

} // namespace lorvanta
