#pragma once

#include "core/list/sources.h"
#include "core/settings/settingsfile.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace lorvanta {

namespace platform {
class Shell;
}
class Clock;
struct Setup;

// One note as lists show it.
struct TNoteInfo {
    QString FileName;
    QString Title;
    bool Pinned = false;
    bool IsDefault = false;
    QDateTime Modified; // invalid while the default note file does not exist
    int HitCount = 0;
    QString HitLine;
};

// Default note first, then pinned, then (mode 1) newest first, then by title.
void SortNoteInfos(std::vector<TNoteInfo>& notes, int mode);

// The notes on disk: the default note (notes.txt, or `noteslocation`) and the
// ".txt" files of the "notes" folder beside it. It keeps no state besides the
// files and the settings notespinned and notessorting; every list is read from
// the folder when asked. A note name never leaves the notes folder, and
// symbolic links in it are not notes.
//
// It is also the candidate list's note source and tells the settings backup
// where the default note is.
class NoteStore final : public NoteCollection, public NotesBackupSource {
public:
    struct Hooks {
        // Expands variables in noteslocation (the expander's basic expansion).
        std::function<QString(const QString&)> expandPath;
        // Writes the settings after notespinned changed.
        std::function<IoStatus()> saveSettings;
        // Runs after a named note was written (the notes zip backup check).
        std::function<void(const QString& file)> noteWritten;
        // Saves the notes window's pending edits before files are read.
        std::function<void()> savePendingEdits;
        // Lines of the notes window's editor when it shows `file`.
        std::function<std::optional<int>(const QString& file)> editorLineCount;
    };

    NoteStore(Setup& setup, QString dataFolder, platform::Shell& shell, const Clock& clock,
              Hooks hooks = {});

    // The settings the notes read (the backup and the monitor ask too).
    const Setup& setup() const { return setup_; }
    QString GetNotesLocation() const;
    // The notes folder, ending with "/".
    QString NotesFolder() const;
    // Creates the notes folder; false when it cannot be made.
    bool ensureNotesFolder() const;
    // The files this store saves where the settings put them: the default
    // note, its backup and the notes folder's notes (for the start-up sweep
    // of stale temporary files; the data folder's own are swept earlier).
    QStringList ownFiles() const;

    // The existing file of a title ("Notes": the default note), as stored.
    std::optional<QString> ResolveNoteFile(const QString& title) const;
    QString NoteDisplayTitle(const QString& file) const;
    bool isDefaultNote(const QString& file) const;

    std::vector<TNoteInfo> ListNotes() const;
    std::vector<TNoteInfo> SearchNotes(const QString& text) const;

    // Adds `s` as a line ("title: text" picks a listed note). `added` is false
    // for empty text or when the write failed (`error` then says why).
    struct AddResult {
        bool added = false;
        QString title; // reported title, empty for the default note
        QString file;
        QString error;
    };
    AddResult AddToNote(const QString& s);

    // A new note of the sanitised `title`; refused for an empty title or when
    // such a note exists.
    struct NewNote {
        bool created = false;
        QString title; // sanitised
        QString file;
        QString error; // the system's message
    };
    NewNote CreateNoteFile(const QString& title, const QString& text);
    // A new note with a unique title derived from `title` or `text`
    // ("Plan (2)" when "Plan" exists).
    NewNote NewNoteFromText(const QString& text, const QString& title);

    bool isPinned(const QString& title) const;
    // Toggles the title in notespinned and saves; false for an empty title
    // or the default note. A failed save goes to `saved` where given, else
    // it is reported as a notice; the toggle stays in memory either way.
    bool TogglePinnedNote(const QString& title, bool& nowPinned, IoStatus* saved = nullptr);

    enum class RenameOutcome { Renamed, Unchanged, DefaultNote, Exists, Failed };
    struct Renamed {
        RenameOutcome outcome = RenameOutcome::Failed;
        QString file; // the new file when renamed
        QString title;
    };
    Renamed RenameNote(const QString& file, const QString& newTitle);

    enum class DeleteOutcome { Deleted, DefaultNote, Failed };
    // Moves the note to the trash and unpins it.
    DeleteOutcome DeleteNote(const QString& file);

    // NoteCollection
    std::vector<TMyNoteItem> notes() const override;
    std::vector<TMyNoteItem> search(const QString& text) const override;
    // NotesBackupSource
    QString defaultNotePath() const override { return GetNotesLocation(); }
    std::optional<int> openEditorLineCount(const QString& path) const override;

    static TMyNoteItem toItem(const TNoteInfo& info);

private:
    TNoteInfo infoFor(const QString& file, bool isDefault, const QStringList& pinned) const;
    bool isNoteFile(const QString& path) const;
    IoStatus setPinned(const QStringList& titles);
    void savePending() const;

    Setup& setup_;
    QString dataFolder_;
    platform::Shell& shell_;
    const Clock& clock_;
    Hooks hooks_;
};

} // namespace lorvanta
