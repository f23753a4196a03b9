/*
 * Turns the launcher's note commands and note-row actions into NoteStore calls, shows the result
 * through a NoteViewer and reports through the ExecutionHost as toasts, the input word or a
 * message box. ExternalEditorViewer is the NoteViewer that hands files to the desktop's
 * application for text files. NoteCommands keeps references to the store, viewer, host, shell and
 * setup, so all of them must outlive it. registerNoteCommands binds the "$NOTES$" and "$NOTEOPEN$"
 * rows to OpenNotes and OpenNoteByTitle.
 */
#include "notecommands.h"

#include "commands/dispatcher.h"
#include "core/exec/executionhost.h"
#include "core/ini/savefailure.h"
#include "core/list/listitems.h"
#include "core/settings/setup.h"
#include "platform/shell.h"
#include "store/notefiles.h"
#include "store/notestore.h"
#include "store/notetext.h"

#include <QFileInfo>
#include <algorithm>

namespace lorvanta {

namespace {

// Shown whenever a viewer fails without giving a reason, which for ExternalEditorViewer means no
// application was found.
const QString kNoEditor = QStringLiteral("No application is set up to open text files");

} // namespace

// A missing default note is first written as an empty file. If that write fails, the save failure
// text goes into `problem`, which NoteCommands::showNotes then shows in place of kNoEditor.
bool ExternalEditorViewer::showNotes(QString& problem) {
    const QString file = store_.GetNotesLocation();
    if (!QFileInfo::exists(file)) {
        const IoStatus made = WriteNoteLines(file, {});
        if (!made.ok()) {
            problem = saveFailureText(made);
            return false;
        }
    }
    return openNoteFile(file, {});
}

// `jumpTo` is ignored. The application flagged as default is used if there is one, else the first
// one listed; with none, false comes back and no reason is set.
bool ExternalEditorViewer::openNoteFile(const QString& file, const QString& /*jumpTo*/) {
    const auto apps = shell_.applicationsFor(file);
    if (apps.isEmpty()) return false;
    const auto chosen =
        std::find_if(apps.begin(), apps.end(),
                     [](const platform::Shell::Application& a) { return a.isDefault; });
    return shell_.openWith(chosen != apps.end() ? chosen->id : apps.first().id, file);
}

NoteCommands::NoteCommands(NoteStore& store, NoteViewer& viewer, ExecutionHost& host,
                           platform::Shell& shell, Setup& setup)
    : store_(store), viewer_(viewer), host_(host), shell_(shell), setup_(setup) {}

bool NoteCommands::showNotes() {
    QString problem;
    if (viewer_.showNotes(problem)) return true;
    // An empty `problem` is the viewer's way of saying no application opens the notes.
    host_.toast(problem.isEmpty() ? kNoEditor : problem);
    return false;
}

// An empty argument only shows the notes. When AddToNote reports an error, nothing was written and
// a toast says why. When it adds nothing, the call still succeeds but the viewer is not told.
// Otherwise the viewer reloads the file and the input shows, for a title "shopping", "Notes
// updated (shopping)".
bool NoteCommands::OpenNotes(const QString& s) {
    if (s.isEmpty()) return showNotes();
    const NoteStore::AddResult r = store_.AddToNote(s);
    if (!r.error.isEmpty()) {
        // The note stays as it was; saying so beats a silent loss.
        host_.toast(QStringLiteral("Could not update the note: ") + r.error);
        return false;
    }
    if (!r.added) return true;
    viewer_.noteWritten(r.file);
    host_.setNewWord(r.title.isEmpty() ? QStringLiteral("Notes updated")
                                       : QStringLiteral("Notes updated (") + r.title + u')');
    return true;
}

// With no title split, the whole input is the name and the text stays empty. Names are compared
// ignoring case, so "Shopping" finds an existing "shopping": with text the call is refused, and
// without text that note is opened. When no note matches, createNamedNote makes a new one.
bool NoteCommands::AddNoteFromInput(const QString& s) {
    const QString input = s.trimmed();
    if (input.isEmpty()) {
        if (viewer_.askNewNote()) return true;
        host_.toast(QStringLiteral("Creating a note by dialog is not available yet"));
        return false;
    }
    const TitledText split = SplitTitledText(input);
    // Sanitising can leave nothing of the name, and then the call is refused with an example.
    const QString name = SanitizeNoteTitle(split.found ? split.title : input);
    const QString text = split.found ? split.text : QString();
    if (name.isEmpty()) {
        host_.toast(QStringLiteral("Add a note name, like: -an shopping: milk"));
        return false;
    }
    for (const TNoteInfo& note : store_.ListNotes()) {
        if (note.Title.compare(name, Qt::CaseInsensitive) != 0) continue;
        if (!text.isEmpty()) {
            host_.toast(QStringLiteral("Note already exists: ") + note.Title +
                        QStringLiteral(". Use -n ") + note.Title +
                        QStringLiteral(": ... to add to it"));
            return false;
        }
        if (viewer_.openNoteFile(note.FileName, {})) return true;
        host_.toast(kNoEditor);
        return false;
    }
    return createNamedNote(name, text);
}

// Blank text fails without a toast. A cancelled question returns std::nullopt and fails silently,
// while an empty answer is passed on to the store as the name.
bool NoteCommands::SaveAsNewNote(const QString& s) {
    if (s.trimmed().isEmpty()) return false;
    if (!ask_) {
        host_.toast(QStringLiteral("Naming a note is not available here"));
        return false;
    }
    const std::optional<QString> name =
        ask_(QStringLiteral("Save as new note"), QStringLiteral("Note name (empty = first line):"));
    if (!name) return false;
    const NoteStore::NewNote n = store_.NewNoteFromText(s, *name);
    if (!n.created) {
        host_.toast(QStringLiteral("Could not create note: ") + n.error);
        return false;
    }
    viewer_.noteCreated(n.file);
    host_.toast(QStringLiteral("Note created (") + n.title + u')');
    return true;
}

// The two paths differ. With text, CreateNoteFile writes the note, `notessidebar` is switched on,
// the viewer is told the list changed, and no editor is opened. Without text, NewNoteFromText
// makes an empty note, a failure shows a message box, and the new file is opened in the viewer.
bool NoteCommands::createNamedNote(const QString& name, const QString& text) {
    if (!text.isEmpty()) {
        const NoteStore::NewNote n = store_.CreateNoteFile(name, text);
        if (!n.created) {
            // No reason: the name is taken ("Notes" is the default note's).
            host_.toast(QStringLiteral("Could not create note ") + name + QStringLiteral(": ") +
                        (n.error.isEmpty() ? QStringLiteral("the name is taken") : n.error));
            return false;
        }
        setup_.notessidebar = true;
        viewer_.notesListChanged();
        host_.setNewWord(QStringLiteral("Note created (") + n.title + u')');
        return true;
    }
    const NoteStore::NewNote n = store_.NewNoteFromText(QString(), name);
    if (!n.created) {
        host_.messageBox(QStringLiteral("Lorvanta"),
                         QStringLiteral("Could not create the note:\r\n") + n.error);
        return false;
    }
    if (viewer_.openNoteFile(n.file, {})) return true;
    host_.toast(kNoEditor);
    return false;
}

bool NoteCommands::OpenNoteByTitle(const QString& title) {
    if (title.isEmpty()) return showNotes();
    const std::optional<QString> file = store_.ResolveNoteFile(title);
    if (!file) {
        host_.toast(QStringLiteral("Note not found: ") + title);
        return false;
    }
    if (viewer_.openNoteFile(*file, {})) return true;
    host_.toast(kNoEditor);
    return false;
}

bool NoteCommands::openNoteRow(const TMyNoteItem& item) {
    // The file is checked before the viewer is called, so the row of a deleted note gives "Note
    // not found" with the bare file name.
    if (!QFileInfo(item.filename).isFile()) {
        host_.toast(QStringLiteral("Note not found: ") + QFileInfo(item.filename).fileName());
        return false;
    }
    if (viewer_.openNoteFile(item.filename, item.searchtext)) return true;
    host_.toast(kNoEditor);
    return false;
}

bool NoteCommands::togglePin(TMyNoteItem& item) {
    // The default note is refused before the store is called. A false result from TogglePinnedNote
    // returns false with no toast.
    if (item.isdefault) {
        host_.toast(QStringLiteral("The default note is always listed first"));
        return false;
    }
    bool pinned = false;
    IoStatus saved;
    if (!store_.TogglePinnedNote(item.name, pinned, &saved)) return false;
    // The row takes the new state even when saving failed. The "done" toast follows only when
    // reportSave returns true.
    item.pinned = pinned;
    const QString done = (pinned ? QStringLiteral("Pinned in notes window: ")
                                 : QStringLiteral("Unpinned in notes window: ")) +
                         item.name;
    if (reportSave(saved, host_, done + QStringLiteral(", but not saved"))) host_.toast(done);
    return true;
}

bool NoteCommands::copyNoteText(const TMyNoteItem& item,
                                const std::function<void(const QString&)>& setClipboard) {
    // A missing file and an empty note both give std::nullopt here. textToPaste has already shown
    // the toast, so nothing is copied and nothing more is said.
    const std::optional<QString> text = textToPaste(item);
    if (!text) return false;
    setClipboard(*text);
    host_.toast(QStringLiteral("Copied note text: ") + item.name);
    return true;
}

std::optional<QString> NoteCommands::textToPaste(const TMyNoteItem& item) {
    const QString text = ReadNoteText(item.filename);
    if (!text.isEmpty()) return text;
    host_.toast(QStringLiteral("Note is empty or no longer exists: ") + item.name);
    return std::nullopt;
}

bool NoteCommands::openNotesFolder() {
    // The folder is created first, so opening it never fails for lack of a folder.
    if (!store_.ensureNotesFolder()) {
        host_.toast(QStringLiteral("Could not create the notes folder ") + store_.NotesFolder());
        return false;
    }
    return shell_.openFolder(store_.NotesFolder());
}

QString NoteCommands::pinCaption(const TMyNoteItem& item) {
    if (item.isdefault) return {};
    return item.pinned ? QStringLiteral("Unpin in Notes Window (Ctrl+P)")
                       : QStringLiteral("Pin in Notes Window (Ctrl+P)");
}

// std::nullopt only when no note resolves. A note that exists but is empty gives an empty string.
std::optional<QString> NoteCommands::noteText(const QString& name) const {
    const std::optional<QString> file = store_.ResolveNoteFile(name);
    if (!file) return std::nullopt;
    return ReadNoteText(*file);
}

std::optional<QString> NoteCommands::noteFile(const QString& name) const {
    return store_.ResolveNoteFile(name);
}

void registerNoteCommands(CommandDispatcher& dispatcher, NoteCommands& notes) {
    // Both handlers hold `notes` by reference, so it must outlive the dispatcher's use of them.
    dispatcher.registerRow(QStringLiteral("$NOTES$"), [&notes](const CommandCall& c) {
        RowResult r;
        r.failed = !notes.OpenNotes(c.para);
        return r;
    });
    dispatcher.registerRow(QStringLiteral("$NOTEOPEN$"), [&notes](const CommandCall& c) {
        const QString title = c.keywordArgument(false, true);
        RowResult r;
        const bool shown = notes.OpenNoteByTitle(title);
        // A shown note is recorded in history; a failure is not.
        r.forceHistory = shown;
        r.failed = !shown;
        return r;
    });
}

} // namespace lorvanta
