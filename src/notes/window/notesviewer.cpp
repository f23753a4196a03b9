#include "notesviewer.h"

#include "notes/monitor/notesmonitor.h"
#include "noteswindow.h"

namespace lorvanta {

NotesWindow* NotesWindowViewer::ensureWindow() {
    if (!window_ && make_) window_ = make_();
    return window_;
}

void NotesWindowViewer::follow(NotesMonitor& monitor) {
    QObject::connect(&monitor, &NotesMonitor::noteChanged, &monitor, [this](const QString& file) {
        if (window_) window_->noteChangedOnDisk(file);
    });
    QObject::connect(&monitor, &NotesMonitor::notesListChanged, &monitor, [this] {
        if (window_) window_->notesListChanged();
    });
}

bool NotesWindowViewer::showNotes(QString& problem) {
    NotesWindow* w = ensureWindow();
    if (!w) {
        problem = QStringLiteral("The notes window could not be opened");
        return false;
    }
    w->showAndRaise();
    return true;
}

bool NotesWindowViewer::openNoteFile(const QString& file, const QString& jumpTo) {
    NotesWindow* w = ensureWindow();
    if (!w) return false;
    w->showAndRaise();
    // A note that cannot be shown (gone, or the shown one's edits not saved)
    // is said in the window's status line.
    w->OpenNoteByFile(file, jumpTo);
    return true;
}

// The dialog exists; cancelling it is no failure to report.
bool NotesWindowViewer::askNewNote() {
    NotesWindow* w = ensureWindow();
    if (!w) return false;
    w->askNewNote();
    return true;
}

void NotesWindowViewer::noteWritten(const QString& file) {
    if (window_) window_->noteChangedOnDisk(file);
}

void NotesWindowViewer::noteCreated(const QString& file) {
    NotesWindow* w = ensureWindow();
    if (!w) return;
    w->showAndRaise();
    w->SetSidebarVisible(true);
    w->OpenNoteByFile(file);
}

void NotesWindowViewer::notesListChanged() {
    if (!window_) return;
    window_->SetSidebarVisible(true);
    window_->ReloadSidebar();
}

} // namespace lorvanta
