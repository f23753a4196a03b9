// The notes window as the launcher reaches it: Ctrl+N and the menu's
// "Notes", "-n" without text, "-an", note rows and search hits, and the
// launcher staying up while the notes window is active.
#include "../app/subsystemsfixture.h"
#include "app/launchershell.h"
#include "notes/window/noteswindow.h"
#include "pane/list/resultlist.h"
#include "pane/resultpane.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

namespace lorvanta {
namespace {

using test::s;
using test::SubsystemsTest;

struct NotesWiringTest : SubsystemsTest {
    NotesWindow* notesWindow() const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* notes = qobject_cast<NotesWindow*>(w)) return notes;
        return nullptr;
    }
    void enterRow(const QString& text) {
        const int row = rowOf(text);
        ASSERT_GE(row, 0) << text.toStdString();
        window->pane().list().setCurrentRow(row);
        Q_EMIT window->pane().list().activated(row);
    }
};

TEST_F(NotesWiringTest, CtrlNAndTheMenuShowTheNotesWindowOwnedByTheLauncher) {
    EXPECT_EQ(notesWindow(), nullptr) << "made on first use";
    QTest::keyClick(&window->input(), Qt::Key_N, Qt::ControlModifier);
    NotesWindow* notes = notesWindow();
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->isVisible());
    EXPECT_EQ(notes->parentWidget(), window.get());
    EXPECT_TRUE(notes->isWindow());
    EXPECT_FALSE(notes->isModal());
    EXPECT_EQ(notes->currentFile(), dir.file(s("notes.txt")));
    notes->hide();
    for (QAction* a : window->menu().actions())
        if (a->text() == s("Notes")) a->trigger();
    EXPECT_TRUE(notes->isVisible());
    EXPECT_EQ(notesWindow(), notes) << "one window, shown again";

    notes->hide();
    run(s("-n"));
    EXPECT_TRUE(notes->isVisible());
}

// A note row opens the note in the window; a search row puts the caret on
// the line of the first hit.
TEST_F(NotesWiringTest, NoteRowsAndSearchHitsOpenTheWindowAtTheNoteAndLine) {
    test::writeFile(dir.file(s("notes/Recipes.txt")), "flour\r\nsugar\r\nbutter and milk\r\n");
    keyword("nl", "$NOTELIST$");
    keyword("ns", "$NOTESEARCH$");
    rowsFor("nl");
    enterRow(s("Recipes"));
    NotesWindow* notes = notesWindow();
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->currentFile(), dir.file(s("notes/Recipes.txt")));

    notes->OpenNoteByFile(dir.file(s("notes.txt")));
    rowsFor("ns milk");
    enterRow(s("Recipes"));
    EXPECT_EQ(notes->currentFile(), dir.file(s("notes/Recipes.txt")));
    EXPECT_EQ(notes->editor()->textCursor().blockNumber(), 2);
}

// "-n" into the note the window shows keeps the window's unsaved edits.
TEST_F(NotesWiringTest, AddingToTheShownNoteKeepsItsEdits) {
    run(s("-n"));
    NotesWindow* notes = notesWindow();
    ASSERT_NE(notes, nullptr);
    QTest::keyClicks(notes->editor(), s("typed here"));
    ASSERT_TRUE(notes->hasUnsavedEdits());
    run(s("-n added line"));
    EXPECT_EQ(notes->editor()->toPlainText(), s("added line\ntyped here"));
    EXPECT_FALSE(notes->hasUnsavedEdits());
    EXPECT_EQ(test::readFile(dir.file(s("notes.txt"))), QByteArray("\xEF\xBB\xBF"
                                                                   "added line\r\ntyped here\r\n"));
}

TEST_F(NotesWiringTest, TheLauncherStaysWhileTheNotesWindowIsActive) {
    LauncherShell shell(core, folder, dir.fake.platform(), *window, scheduler, clock);
    subsystems->setShell(shell);
    EXPECT_FALSE(shell.browserOrNotesWindowActive());
    run(s("-n"));
    NotesWindow* notes = notesWindow();
    ASSERT_NE(notes, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(notes));
    EXPECT_TRUE(shell.browserOrNotesWindowActive());
    notes->hide();
    EXPECT_FALSE(shell.browserOrNotesWindowActive());
}

// At exit the shown note's last edits are saved.
TEST_F(NotesWiringTest, ExitSavesTheShownNote) {
    run(s("-n"));
    NotesWindow* notes = notesWindow();
    ASSERT_NE(notes, nullptr);
    QTest::keyClicks(notes->editor(), s("last words"));
    subsystems->stop();
    EXPECT_TRUE(test::readFile(dir.file(s("notes.txt"))).contains("last words"));
}

} // namespace
} // namespace lorvanta
