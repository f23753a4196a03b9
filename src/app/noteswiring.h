#pragma once

// The notes window as the launcher makes it: a top-level window owned by the
// launcher window (not modal), placed at its corner, on the launcher's
// settings, spell checker and dialogs.

#include <functional>

class QString;

namespace lorvanta {

class LauncherWindow;
class NoteCommands;
class NoteStore;
class NotesWindow;
struct CoreState;

struct NotesWindowWiring {
    LauncherWindow& window;
    NoteStore& store;
    CoreState& core;
    NoteCommands& commands;
    // After the window wrote a note itself (`closing` at exit).
    std::function<void(const QString& file, bool closing)> noteSaved;
};

NotesWindow* makeNotesWindow(const NotesWindowWiring& wiring);

} // namespace lorvanta
