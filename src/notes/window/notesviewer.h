#pragma once

#include "notes/notecommands.h"

#include <QPointer>
#include <functional>

namespace lorvanta {

class NotesMonitor;
class NotesWindow;

// The note commands' viewer on the notes window: the window is made on
// first use and then kept (hidden, never destroyed before exit).
class NotesWindowViewer final : public NoteViewer {
public:
    // Makes the window the first time one is needed.
    using Factory = std::function<NotesWindow*()>;
    explicit NotesWindowViewer(Factory make) : make_(std::move(make)) {}

    // The window when it was made; null before its first use.
    NotesWindow* window() const { return window_; }
    // Made when needed, not shown.
    NotesWindow* ensureWindow();

    // Changes other programs make reach the window (once it exists).
    void follow(NotesMonitor& monitor);

    bool showNotes(QString& problem) override;
    bool openNoteFile(const QString& file, const QString& jumpTo) override;
    bool askNewNote() override;
    void noteWritten(const QString& file) override;
    void notesListChanged() override;
    void noteCreated(const QString& file) override;

private:
    Factory make_;
    QPointer<NotesWindow> window_;
};

} // namespace lorvanta
