/*
 * Builds the notes window on the launcher's parts. Settings saving, the spell checker, opening the
 * settings and the notes folder are bound to the launcher window, core state and commands. The
 * text prompt, confirmation and warning are added after construction so they are parented to the
 * new window itself.
 */
#include "noteswiring.h"

#include "app/launcherwindow.h"
#include "core/corestate.h"
#include "notes/notecommands.h"
#include "notes/window/noteswindow.h"
#include "platform/linux/dialogcaption.h"

#include <QMessageBox>

namespace lorvanta {

NotesWindow* makeNotesWindow(const NotesWindowWiring& wiring) {
    LauncherWindow* window = &wiring.window;
    CoreState* core = &wiring.core;
    NoteCommands* commands = &wiring.commands;
    NotesWindowServices services;
    services.saveSettings = [core] { return core->file.WriteSettings(false); };
    services.speller = [window] { return window->speller(); };
    services.openSettings = [window] { window->openSettingsOrSay(); };
    services.openNotesFolder = [commands] { return commands->openNotesFolder(); };
    services.noteSaved = wiring.noteSaved;
    // The window's dialogs stand over the notes window, not the launcher.
    auto* notes = new NotesWindow(wiring.store, core->setup, std::move(services), window);
    // These three need the window's own pointer, so they are set on its services once it exists.
    NotesWindowServices& s = notes->services();
    s.askText = [notes](const QString& caption, const QString& prompt, const QString& value) {
        return platform::askText(notes, caption, prompt, value);
    };
    s.confirm = [notes](const QString& question) {
        return QMessageBox::question(notes, notes->windowTitle(), question) == QMessageBox::Yes;
    };
    s.message = [notes](const QString& message) {
        QMessageBox::warning(notes, notes->windowTitle(), message);
    };
    notes->NotesReadSizePos(window->frameGeometry());
    return notes;
}

} // namespace lorvanta
