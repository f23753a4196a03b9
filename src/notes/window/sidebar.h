#pragma once

#include "notes/store/notestore.h"

#include <QColor>
#include <QString>
#include <functional>
#include <vector>

namespace lorvanta {

// What the notes window's sidebar lists, without its widgets: all notes, the
// ones the filter leaves (title filter, or full-text search in search mode),
// the order and the selection. The window draws `visible()` and forwards the
// filter text and the keys.
class NotesSidebar {
public:
    // The full-text search over all notes (the store's SearchNotes).
    using Search = std::function<std::vector<TNoteInfo>(const QString& text)>;
    explicit NotesSidebar(Search search) : search_(std::move(search)) {}

    // All notes, as the store lists them; the selection stays on its note.
    void LoadFromFolder(std::vector<TNoteInfo> notes);
    // 0 by title, 1 newest first; any other value means 0.
    void SetSortMode(int mode);
    int sortMode() const { return sortMode_; }
    void SetSearchMode(bool on);
    bool searchMode() const { return searchMode_; }
    // The note the window shows (bold; selected when nothing else is).
    void SetCurrentFile(const QString& file);
    QString currentFile() const { return currentFile_; }
    void setFilterText(const QString& text);
    // The filter as it applies: trimmed.
    QString FilterText() const { return filter_.trimmed(); }

    const TNoteInfo* FindByTitle(const QString& title) const;
    const TNoteInfo* FindByFile(const QString& file) const;
    // Selection among the visible notes; -1 when none is listed.
    int selectedRow() const { return selected_; }
    const TNoteInfo* GetSelected() const;
    void selectRow(int row);
    void selectFile(const QString& file);
    // Up and Down in the filter field: clamped to the list.
    void moveSelection(int delta);

    int NoteCount() const { return int(notes_.size()); }
    int VisibleCount() const { return int(visible_.size()); }
    const std::vector<TNoteInfo>& visible() const { return visible_; }
    const std::vector<TNoteInfo>& all() const { return notes_; }

    // The status line of search mode ("2 notes found."); empty otherwise.
    QString status() const;
    // The muted text at a row's right: the hit count in search mode, "-n"
    // for the default note.
    QString badge(const TNoteInfo& note) const;
    // "Notes (12)", the toggle button's caption.
    QString toggleCaption() const;

    struct Colors {
        QColor background, selected, text, muted;
    };
    // The list's colours from the editor's background and text colour.
    static Colors SetColors(const QColor& back, const QColor& text);
    // `percent` of `a` and the rest of `b`, each channel rounded down.
    static QColor mix(const QColor& a, int percent, const QColor& b);

private:
    void ApplyFilter();

    Search search_;
    std::vector<TNoteInfo> notes_;
    std::vector<TNoteInfo> visible_;
    QString filter_;
    QString currentFile_;
    int sortMode_ = 0;
    bool searchMode_ = false;
    int selected_ = -1;
};

} // namespace lorvanta
