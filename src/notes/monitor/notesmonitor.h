#pragma once

// Watches the notes folder (and the default note's file) for changes made by
// other programs and reports them on the main thread, coalesced; the
// launcher's own writes are not reported.
//
// It runs on the folder watch's event loop: there is no worker thread, so
// stopping never waits and nothing is left blocked. It takes over the
// watch's handler and clears its folders when stopping, so the watch must be
// its own (not the index's).

#include "platform/folderwatch.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace lorvanta {

class NoteStore;

class NotesMonitor : public QObject {
    Q_OBJECT
public:
    NotesMonitor(NoteStore& store, platform::FolderWatch& watch, QObject* parent = nullptr);
    ~NotesMonitor() override;

    // Per `notesmonitor`: on, watches where the notes are now; off, stops.
    // Call it again after `notesmonitor` or `noteslocation` changed (a
    // moved default note is also followed at the next change reported).
    void start();
    // Ends at once: the folders are no longer watched and changes not yet
    // reported are dropped.
    void stop();
    // The launcher is about to write `file` itself: its next change is not
    // reported (an announcement no change follows lapses after 2 seconds).
    // Changes are read from the event loop, so calling this right after a
    // write, before the event loop runs again, serves as well.
    void expectWrite(const QString& file);

    bool isActive() const { return active_; }
    // How long changes must pause before they are reported (a burst of
    // writes is one report); a stream of changes is reported at least
    // every five times this.
    void setQuietTime(int ms) { quietMs_ = ms; }

Q_SIGNALS:
    // Written by another program (replaced by a rename included). Named
    // notes are reported while they exist; the default note also when it
    // was removed (it then reads as empty).
    void noteChanged(const QString& file);
    // A note added, renamed or deleted.
    void notesListChanged();

private:
    void watch();
    void changed(const platform::FolderChange& change);
    void noteEvent(const QString& file, platform::FolderChange::Kind kind);
    void schedule();
    void report();
    QStringList listing() const;

    NoteStore& store_;
    platform::FolderWatch& watch_;
    bool active_ = false;
    QString defaultFile_;   // the default note
    QString defaultFolder_; // its folder, ending with "/"
    QString notesFolder_;   // ending with "/"
    QStringList known_;     // the notes as last reported
    QSet<QString> written_; // files changed since the last report
    bool namesChanged_ = false;
    bool everything_ = false; // the system lost changes
    struct Expected {
        QDeadlineTimer until;
        bool seen = false;
    };
    QHash<QString, Expected> expected_;
    QTimer quiet_;
    QElapsedTimer first_;
    int quietMs_ = 200;
};

} // namespace lorvanta
