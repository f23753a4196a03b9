#pragma once

#include "core/ini/iostatus.h"
#include "notes/store/notestore.h"
#include "sidebar.h"

#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QMenu;
class QKeyEvent;

namespace lorvanta {

class NoteRowDelegate;
class Speller;
class SpellHighlighter;
struct Setup;

// What the notes window reaches outside the note store. Every entry may be
// left empty: questions then use the standard dialogs.
struct NotesWindowServices {
    std::function<IoStatus()> saveSettings;
    // The launcher's one spell checker; null without a dictionary.
    std::function<std::shared_ptr<Speller>()> speller;
    std::function<void()> openSettings;
    std::function<bool()> openNotesFolder;
    // After the window wrote a note itself (the backup check, the folder
    // monitor's own-write filter). `closing` at exit.
    std::function<void(const QString& file, bool closing)> noteSaved;
    // Questions: a text (nothing when cancelled), yes or no, a message.
    std::function<std::optional<QString>(const QString& caption, const QString& prompt,
                                         const QString& value)>
        askText;
    std::function<bool(const QString& question)> confirm;
    std::function<void(const QString& message)> message;
};

// The notes window: one note at a time in a plain text editor, the sidebar
// listing all notes (filter, new note, search all), find, zoom, pinning,
// "Undo" to the opened state, stay on top and spelling. It saves the shown
// note when it loses the focus, before another note is shown, when closed,
// before the store lists notes and at exit.
//
// A note written by another program while the window holds unsaved edits of
// it is neither replaced nor overwritten: both versions are kept (the edits
// in the editor, theirs in the file) until the user chooses to keep theirs,
// keep the edits, or keep both, the edits then going to a new note.
class NotesWindow : public QWidget {
    Q_OBJECT
public:
    enum class Conflict { KeepMine, TakeTheirs, KeepBoth };

    NotesWindow(NoteStore& store, Setup& setup, NotesWindowServices services,
                QWidget* parent = nullptr);
    ~NotesWindow() override;

    // First showing: list, last note (noteslast) or the default note.
    void InitNotes();
    // Shows a note, saving the one shown first; false when the shown note's
    // edits could not be saved (the note then stays).
    bool LoadNote(const QString& file, bool focusEditor);
    bool OpenNoteByFile(const QString& file, const QString& jumpTo = QString());
    bool OpenNoteByTitle(const QString& title);
    // Shows, raises and activates the window.
    void showAndRaise();
    // Saves the shown note when its text changed; true when nothing is left
    // unsaved. `closing`: at exit, where a pending conflict keeps both.
    bool SaveNotes(bool closing = false);
    QString currentFile() const { return current_; }
    bool hasUnsavedEdits() const;
    int editorLineCount() const;

    void ReloadSidebar();
    void SetSidebarVisible(bool on);
    bool sidebarVisible() const;
    void StartSearchAll();
    void JumpToText(const QString& text, bool focusEditor);
    void FindText(bool next);
    void ZoomNotes(int delta, bool reset);
    int fontSize() const { return fontSize_; }
    void setStayOnTop(bool on);
    void UpdateNotesDesign();
    // The borders' colours: 40 % background and 60 % text around the control
    // with the focus, 78 % and 22 % otherwise.
    void updateBorders();
    // Window geometry from notessizepos (kept on a screen that exists) and
    // back.
    void NotesReadSizePos(const QRect& mainWindow);
    void NotesWriteSizePos();

    // The new-note dialog; false when cancelled or nothing was created.
    bool askNewNote();
    bool newNoteFromText(const QString& text, const QString& title);
    void renameSelected();
    void deleteSelected();
    void togglePinSelected();
    void setSortMode(int mode);
    // F7: the next misspelt word, with its menu; false when none is left.
    bool spellStep();
    // The context menu as it would open at `pos` of the editor's viewport.
    QMenu* buildEditorMenu(const QPoint& pos);

    // The answer to a conflict; tests and the app may replace the dialog.
    void setConflictQuestion(std::function<Conflict(const QString& title)> ask) {
        askConflict_ = std::move(ask);
    }
    bool conflictPending() const { return conflict_; }

    QPlainTextEdit* editor() const { return editor_; }
    QLineEdit* filterEdit() const { return filter_; }
    QLineEdit* findEdit() const { return find_; }
    QListWidget* list() const { return list_; }
    QLabel* statusLabel() const { return status_; }
    QPushButton* sidebarButton() const { return toggle_; }
    QCheckBox* stayOnTopBox() const { return stayOnTop_; }
    QLabel* searchLabel() const { return searchLabel_; }
    const NotesSidebar& sidebar() const { return sidebar_; }
    NotesWindowServices& services() { return services_; }

public Q_SLOTS:
    // Another program wrote `file` (the folder monitor).
    void noteChangedOnDisk(const QString& file);
    // A note was added, renamed or deleted outside the window.
    void notesListChanged();

Q_SIGNALS:
    void activeChanged(bool active);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static QString comparable(const QString& text);
    static QRect keptOnScreen(QRect r);
    void buildLayout();
    void fillList();
    void setStatus(const QString& text);
    void updateCaption();
    void applyFilterText(const QString& text);
    void openSelected(bool focusEditor);
    void toggleSidebar();
    void leaveSearchMode();
    bool filterKey(QKeyEvent* key);
    bool windowKey(QKeyEvent* key, QObject* watched);
    void leaveOrHide();
    void undoToOpened();
    void replaceEditorText(const QString& text);
    bool writeShown(const QString& text, bool closing);
    void resolveConflict();
    void keepBoth(const QString& mine, const QString& theirs);
    void askLater();
    bool createNote(const QString& title);
    bool showCreated(const NoteStore::NewNote& n);
    QMenu* buildListMenu();
    bool ensureSpeller();
    void addSpellEntries(QMenu* menu, const QString& word, int start, int length, bool walk);
    QString ask(const QString& caption, const QString& prompt, const QString& value, bool* ok);
    bool yes(const QString& question);
    void say(const QString& message);
    void saveSettings();

    NoteStore& store_;
    Setup& setup_;
    NotesWindowServices services_;
    NotesSidebar sidebar_;
    std::function<Conflict(const QString&)> askConflict_;

    QSplitter* splitter_ = nullptr;
    QWidget* side_ = nullptr;
    QLabel* searchLabel_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QListWidget* list_ = nullptr;
    NoteRowDelegate* rows_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    // One-pixel borders around the filter and the editor whose colour
    // follows the focus.
    QFrame* filterBorder_ = nullptr;
    QFrame* editorBorder_ = nullptr;
    QPushButton* toggle_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* undo_ = nullptr;
    QLineEdit* find_ = nullptr;
    QCheckBox* stayOnTop_ = nullptr;

    QString current_;
    QString loadedText_; // as opened, for "Undo"
    QString savedText_;  // as last loaded or saved: what the file holds
    QDateTime lastSave_;
    bool conflict_ = false;
    bool askQueued_ = false;
    bool askOnActivation_ = false;
    bool filling_ = false;
    bool initialised_ = false;
    bool placed_ = false;
    QString lastFind_;
    int findFrom_ = 0;
    int fontSize_ = 11;
    // The F7 walk.
    bool spellActive_ = false;
    bool spellWrapped_ = false;
    int spellOrigin_ = 0;
    int spellEnd_ = -1; // end of a checked selection, -1 for all
    int spellNext_ = 0;
    std::shared_ptr<Speller> speller_;
    bool spellerAsked_ = false;
    QPointer<SpellHighlighter> highlighter_;
    QSet<QString> ignored_; // "Ignore All", for this run
};

} // namespace lorvanta
