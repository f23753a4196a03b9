#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace lorvanta {

namespace platform {
class Shell;
}
class CommandDispatcher;
class ExecutionHost;
class NoteStore;
class TMyNoteItem;
struct Setup;

// Where notes are shown. The notes window implements it once it exists; until
// then ExternalEditorViewer opens note files in the user's text editor.
class NoteViewer {
public:
    virtual ~NoteViewer() = default;
    // Shows the notes at the current (else the default) note. False when it
    // cannot: `problem` then says why, or stays empty when no application
    // opens them.
    virtual bool showNotes(QString& problem) = 0;
    // Shows the note of `file`, selecting the first `jumpTo` when given.
    virtual bool openNoteFile(const QString& file, const QString& jumpTo) = 0;
    // The "New note" dialog; false where there is none.
    virtual bool askNewNote() { return false; }
    // The launcher wrote `file` (text added): a viewer holding it takes the
    // new text, keeping its own edits.
    virtual void noteWritten(const QString& /*file*/) {}
    // A note was created: a list of notes shows it.
    virtual void notesListChanged() {}
    // A note made from text ("Save as new note"): a window shows it.
    virtual void noteCreated(const QString& /*file*/) {}
};

// Opens note files with the default application for text files (the
// desktop's text/plain choice). It cannot jump to text or ask for names.
class ExternalEditorViewer final : public NoteViewer {
public:
    ExternalEditorViewer(NoteStore& store, platform::Shell& shell) : store_(store), shell_(shell) {}
    // Opens the default note, creating it empty first so the editor has a file.
    bool showNotes(QString& problem) override;
    bool openNoteFile(const QString& file, const QString& jumpTo) override;

private:
    NoteStore& store_;
    platform::Shell& shell_;
};

// The note commands and the operations of note rows and their menu, with the
// launcher's messages. The row menu itself is built by the window.
class NoteCommands {
public:
    NoteCommands(NoteStore& store, NoteViewer& viewer, ExecutionHost& host, platform::Shell& shell,
                 Setup& setup);

    // "-n" and "$NOTES$": empty shows the notes, text is added ("title: text"
    // picks a note) and "Notes updated" shown in the input.
    bool OpenNotes(const QString& s);
    // "-an name: text" creates a note; "-an name" opens or creates it empty.
    bool AddNoteFromInput(const QString& s);
    // Asks the user for a text: caption, prompt; nothing when cancelled.
    using TextQuestion =
        std::function<std::optional<QString>(const QString& caption, const QString& prompt)>;
    void setTextQuestion(TextQuestion ask) { ask_ = std::move(ask); }
    // "Save as new note": asks for a name (empty: the first line) and
    // creates a note holding `s`; false when cancelled or none was made.
    bool SaveAsNewNote(const QString& s);
    // "$NOTEOPEN$": shows the notes at the note of `title` (empty: as they
    // are); false, with a toast, when there is no such note.
    bool OpenNoteByTitle(const QString& title);

    // Enter on a note row and "Open Note"; jumps to the row's search text.
    bool openNoteRow(const TMyNoteItem& item);
    // "Pin in Notes Window": toggles and updates the row; false for the
    // default note, which always comes first.
    bool togglePin(TMyNoteItem& item);
    // "Copy text": hands the text to `setClipboard`; false when empty.
    bool copyNoteText(const TMyNoteItem& item,
                      const std::function<void(const QString&)>& setClipboard);
    // The text "Paste to current window" pastes; nothing (with the toast)
    // when the note is empty or gone.
    std::optional<QString> textToPaste(const TMyNoteItem& item);
    // "Open Notes Folder": creates the folder and opens it.
    bool openNotesFolder();
    // The pin entry's caption; empty for the default note (hidden).
    static QString pinCaption(const TMyNoteItem& item);

    // The note tags of expansion: a note's text or file by title.
    std::optional<QString> noteText(const QString& name) const;
    std::optional<QString> noteFile(const QString& name) const;

private:
    bool createNamedNote(const QString& name, const QString& text);
    bool showNotes();

    NoteStore& store_;
    NoteViewer& viewer_;
    ExecutionHost& host_;
    platform::Shell& shell_;
    Setup& setup_;
    TextQuestion ask_;
};

// Handlers of "$NOTES$" and "$NOTEOPEN$".
void registerNoteCommands(CommandDispatcher& dispatcher, NoteCommands& notes);

} // namespace lorvanta
