/*
 * Sets up a NotesWindow over real note files in a temporary data folder and drives it with Qt test
 * keys. The constructor builds a NoteStore whose hooks reach the viewer's window. The viewer
 * creates that window through make() only on first use, so the store already exists by then. The
 * window's questions, confirmations, messages and saves go to services() callbacks, which record
 * into the fixture's lists and take answers from the answers queue, while conflict questions
 * return conflictAnswer. Small helpers read the list, status and caret, so tests compare plain
 * values.
 */
#pragma once

// A notes window on real note files in a temporary data folder, with the
// store's hooks wired to it as the launcher wires them and the questions
// answered from queues.

#include "core/exec/recording.h"
#include "core/settings/setup.h"
#include "core/util/seams.h"
#include "notes/notecommands.h"
#include "notes/store/notefiles.h"
#include "notes/store/notestore.h"
#include "notes/store/notetext.h"
#include "notes/window/notesviewer.h"
#include "notes/window/noteswindow.h"
#include "testsupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <deque>
#include <memory>

namespace lorvanta {

struct NotesWindowTest : ::testing::Test {
    NotesWindowTest() {
        NoteStore::Hooks hooks;
        // Saving pending edits does nothing while no window has been made yet.
        hooks.savePendingEdits = [this] {
            if (viewer.window()) viewer.window()->SaveNotes();
        };
        // The line count is known only for the file the window is showing; any other file, or no
        // window at all, yields nullopt.
        hooks.editorLineCount = [this](const QString& file) -> std::optional<int> {
            NotesWindow* w = viewer.window();
            if (!w || w->currentFile() != file) return std::nullopt;
            return w->editorLineCount();
        };
        store =
            std::make_unique<NoteStore>(setup, dir.path(), dir.fake.platform().shell, clock, hooks);
        commands =
            std::make_unique<NoteCommands>(*store, viewer, host, dir.fake.platform().shell, setup);
    }
    // The viewer's window is deleted in the destructor body, so it goes while store, setup and the
    // recording lists its callbacks use still exist.
    ~NotesWindowTest() override { delete viewer.window(); }

    NotesWindowServices services() {
        NotesWindowServices s;
        // Each caption is recorded in asked; once the answers queue is empty the question gets
        // nullopt, meaning no answer.
        s.askText = [this](const QString& caption, const QString&,
                           const QString&) -> std::optional<QString> {
            asked << caption;
            if (answers.empty()) return std::nullopt;
            QString a = answers.front();
            answers.pop_front();
            return a;
        };
        // Every confirmation is recorded and answered yes.
        s.confirm = [this](const QString& question) {
            asked << question;
            return true;
        };
        s.message = [this](const QString& message) { messages << message; };
        s.noteSaved = [this](const QString& file, bool) { saved << file; };
        return s;
    }
    NotesWindow* make() {
        auto* w = new NotesWindow(*store, setup, services());
        // Conflict questions record the note title and answer with whatever the test put in
        // conflictAnswer.
        w->setConflictQuestion([this](const QString& title) {
            conflictTitles << title;
            return conflictAnswer;
        });
        return w;
    }
    // The window shown and listing the notes.
    NotesWindow& open() {
        // ensureWindow makes the window through make() only the first time; the launcher place
        // given here, 400x60 at 40,30, is what the place test's "x" case builds on.
        NotesWindow* w = viewer.ensureWindow();
        w->NotesReadSizePos(QRect(40, 30, 400, 60));
        w->showAndRaise();
        return *w;
    }

    // "Plan" maps to NotesFolder() followed by "Plan.txt".
    QString note(const QString& title) const { return store->NotesFolder() + title + u".txt"; }
    void write(const QString& file, const QString& text) {
        ASSERT_TRUE(WriteNoteLines(file, SplitNoteLines(text)).ok());
    }
    QStringList listed(NotesWindow& w) const {
        QStringList titles;
        for (int i = 0; i < w.list()->count(); ++i)
            titles << w.list()->item(i)->text();
        return titles;
    }
    QString status(NotesWindow& w) const { return w.statusLabel()->text(); }
    static void type(QWidget* widget, const QString& text) { QTest::keyClicks(widget, text); }
    static void key(QWidget* widget, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(widget, k, m);
    }
    int caretLine(NotesWindow& w) const { return w.editor()->textCursor().blockNumber(); }

    test::TempDataFolder dir;
    lorvanta::Setup setup;
    // A fixed clock makes any title built from the current time predictable.
    FixedClock clock{QDateTime(QDate(2026, 3, 9), QTime(14, 5))};
    RecordingHost host;
    std::unique_ptr<NoteStore> store;
    // The factory runs only when the viewer first needs a window, by which time the constructor
    // has already made store.
    NotesWindowViewer viewer{[this] { return make(); }};
    std::unique_ptr<NoteCommands> commands;
    std::deque<QString> answers;
    QStringList asked, messages, saved, conflictTitles;
    // Keeps both versions unless a test asks for another answer.
    NotesWindow::Conflict conflictAnswer = NotesWindow::Conflict::KeepBoth;
};

} // namespace lorvanta
