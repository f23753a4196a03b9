// The notes window keeps every version of a note: a note written by another
// program while the window holds unsaved edits of it, "-n" into the note it
// shows, opening at a search hit, saving, "Undo" and spelling.
#include "notes/monitor/notesmonitor.h"
#include "notes/spelling/speller.h"
#include "noteswindowfixture.h"
#include "platform/fake/fakefolderwatch.h"
#include "smalldisk.h"

#include <QMenu>
#include <QPushButton>

namespace lorvanta {
namespace {

using test::s;

struct NotesMendsTest : NotesWindowTest {
    void SetUp() override {
        write(store->GetNotesLocation(), s("default line"));
        write(note(s("Plan")), s("one\ntwo\nthree"));
    }
    // The Plan note shown with edits not saved yet.
    NotesWindow& editedPlan() {
        NotesWindow& w = open();
        EXPECT_TRUE(w.OpenNoteByFile(note(s("Plan"))));
        w.editor()->moveCursor(QTextCursor::End);
        key(w.editor(), Qt::Key_Return);
        type(w.editor(), s("mine"));
        EXPECT_TRUE(w.hasUnsavedEdits());
        return w;
    }
    // The file's text with LF line ends, as the editor holds it.
    QString text(const QString& file) {
        return ReadNoteText(file).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
};

TEST_F(NotesMendsTest, EditsAreSavedOnHideAndOnSwitchingNotes) {
    NotesWindow& w = editedPlan();
    key(w.editor(), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(test::readFile(note(s("Plan"))),
              QByteArray("\xEF\xBB\xBFone\r\ntwo\r\nthree\r\nmine\r\n"));
    EXPECT_EQ(saved, QStringList{note(s("Plan"))});
    w.showAndRaise();
    type(w.editor(), s("X"));
    ASSERT_TRUE(w.OpenNoteByFile(store->GetNotesLocation()));
    EXPECT_TRUE(text(note(s("Plan"))).endsWith(s("mineX")));
}

// A full disk: the edits stay in the window, the status says why, and the
// window does not move on to another note; they are saved once there is room.
TEST_F(NotesMendsTest, EditsThatCannotBeSavedStayInTheWindow) {
    test::SmallDisk disk(dir.path());
    if (!disk.mounted()) GTEST_SKIP() << disk.whyNot().toStdString();
    write(note(s("Plan")), s("one\ntwo\nthree"));
    NotesWindow& w = editedPlan();
    ASSERT_TRUE(disk.fill());
    EXPECT_FALSE(w.SaveNotes());
    EXPECT_TRUE(status(w).contains(s("No space left on device"))) << status(w).toStdString();
    EXPECT_FALSE(w.OpenNoteByFile(store->GetNotesLocation()));
    EXPECT_EQ(w.currentFile(), note(s("Plan")));
    EXPECT_EQ(text(note(s("Plan"))), s("one\ntwo\nthree"));
    EXPECT_TRUE(w.hasUnsavedEdits());
    disk.free();
    EXPECT_TRUE(w.SaveNotes());
    EXPECT_EQ(text(note(s("Plan"))), s("one\ntwo\nthree\nmine"));
}

// The other program's version and the edits both survive until the user
// chooses, whatever the choice.
TEST_F(NotesMendsTest, ANoteChangedOnDiskUnderUnsavedEditsIsNeverLost) {
    struct Case {
        NotesWindow::Conflict answer;
        const char* file;    // the note's file afterwards
        const char* editor;  // the window afterwards
        const char* newNote; // "Plan (my edits)", when one is made
    };
    const Case cases[] = {
        {NotesWindow::Conflict::KeepMine, "one\ntwo\nthree\nmine", "one\ntwo\nthree\nmine", ""},
        {NotesWindow::Conflict::TakeTheirs, "theirs", "theirs", ""},
        {NotesWindow::Conflict::KeepBoth, "theirs", "theirs", "one\ntwo\nthree\nmine"},
    };
    for (const Case& c : cases) {
        write(note(s("Plan")), s("one\ntwo\nthree"));
        QFile::remove(note(s("Plan (my edits)")));
        conflictAnswer = c.answer;
        conflictTitles.clear();
        NotesWindow& w = editedPlan();
        write(note(s("Plan")), s("theirs")); // another program
        w.noteChangedOnDisk(note(s("Plan")));
        // Until the question is answered both are there, and a save (the
        // window losing the focus) does not write over theirs.
        EXPECT_TRUE(w.conflictPending());
        EXPECT_FALSE(w.SaveNotes());
        EXPECT_EQ(text(note(s("Plan"))), s("theirs"));
        EXPECT_EQ(w.editor()->toPlainText(), s("one\ntwo\nthree\nmine"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.conflictPending(); }));
        EXPECT_EQ(conflictTitles, QStringList{s("Plan")});
        EXPECT_EQ(text(note(s("Plan"))), s(c.file)) << int(c.answer);
        EXPECT_EQ(w.editor()->toPlainText(), s(c.editor)) << int(c.answer);
        EXPECT_FALSE(w.hasUnsavedEdits());
        EXPECT_EQ(text(note(s("Plan (my edits)"))), s(c.newNote)) << int(c.answer);
        if (c.answer == NotesWindow::Conflict::TakeTheirs) {
            // The edits are still one Undo away.
            w.editor()->undo();
            EXPECT_EQ(w.editor()->toPlainText(), s("one\ntwo\nthree\nmine"));
        }
        delete viewer.window();
    }
}

// Without a word from the monitor, saving finds the file changed and asks
// instead of writing over it; at exit, with no one to ask, both are kept.
TEST_F(NotesMendsTest, SavingOverAChangedFileAsksAndExitKeepsBoth) {
    conflictAnswer = NotesWindow::Conflict::TakeTheirs;
    NotesWindow& w = editedPlan();
    write(note(s("Plan")), s("theirs"));
    EXPECT_FALSE(w.SaveNotes());
    EXPECT_EQ(text(note(s("Plan"))), s("theirs"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.conflictPending(); }));
    EXPECT_EQ(w.editor()->toPlainText(), s("theirs"));

    type(w.editor(), s("again "));
    write(note(s("Plan")), s("theirs, later"));
    EXPECT_TRUE(w.SaveNotes(true));
    EXPECT_EQ(text(note(s("Plan"))), s("theirs, later"));
    EXPECT_EQ(text(note(s("Plan (my edits)"))), s("theirsagain "));
    EXPECT_TRUE(conflictTitles.size() == 1);
}

// The folder monitor's reports reach the window: a note written by another
// program under unsaved edits asks; one added shows in the list.
TEST_F(NotesMendsTest, TheMonitorsReportsReachTheWindow) {
    setup.notesmonitor = true;
    platform::FakeFolderWatch watch;
    NotesMonitor monitor(*store, watch);
    monitor.setQuietTime(10);
    viewer.follow(monitor);
    monitor.start();
    conflictAnswer = NotesWindow::Conflict::KeepMine;
    NotesWindow& w = editedPlan();
    const QString folder = store->NotesFolder();
    write(note(s("Plan")), s("theirs"));
    watch.happen({platform::FolderChange::Kind::Modified, folder, s("Plan.txt"), false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !conflictTitles.isEmpty(); }));
    EXPECT_EQ(text(note(s("Plan"))), s("one\ntwo\nthree\nmine"));

    write(note(s("Added")), s("new"));
    watch.happen({platform::FolderChange::Kind::Created, folder, s("Added.txt"), false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.sidebar().FindByTitle(s("Added")) != nullptr; }));
    monitor.stop();
}

// A change on disk without edits here is taken quietly; our own write is
// not news.
TEST_F(NotesMendsTest, AChangeOnDiskWithoutEditsIsTakenAsAnEdit) {
    NotesWindow& w = open();
    ASSERT_TRUE(w.OpenNoteByFile(note(s("Plan"))));
    write(note(s("Plan")), s("one\n2\nthree"));
    w.noteChangedOnDisk(note(s("Plan")));
    EXPECT_FALSE(w.conflictPending());
    EXPECT_EQ(w.editor()->toPlainText(), s("one\n2\nthree"));
    EXPECT_FALSE(w.hasUnsavedEdits());
    w.editor()->undo();
    EXPECT_EQ(w.editor()->toPlainText(), s("one\ntwo\nthree"));
    EXPECT_TRUE(w.hasUnsavedEdits());
    ASSERT_TRUE(w.SaveNotes());
    w.noteChangedOnDisk(note(s("Plan")));
    EXPECT_FALSE(w.conflictPending());
    EXPECT_TRUE(conflictTitles.isEmpty());
}

// "-n" into the shown note: its unsaved edits and the added line both end up
// in the window and in the file.
TEST_F(NotesMendsTest, AddingToTheShownNoteKeepsItsEdits) {
    for (bool bottom : {false, true}) {
        setup.notesaddbottom = bottom;
        write(note(s("Plan")), s("one\ntwo\nthree"));
        NotesWindow& w = editedPlan();
        ASSERT_TRUE(commands->OpenNotes(s("plan: added")));
        EXPECT_EQ(host.input, s("Notes updated (Plan)"));
        const QString expected =
            bottom ? s("one\ntwo\nthree\nmine\nadded") : s("added\none\ntwo\nthree\nmine");
        EXPECT_EQ(w.editor()->toPlainText(), expected);
        EXPECT_FALSE(w.hasUnsavedEdits());
        EXPECT_EQ(text(note(s("Plan"))), expected);
        EXPECT_FALSE(w.conflictPending());
        delete viewer.window();
    }
}

TEST_F(NotesMendsTest, CommandsOpenTheWindowAtTheNoteAndTheHit) {
    write(note(s("Recipes")), s("flour\nsugar\nbutter and milk\neggs"));
    TMyNoteItem row = NoteStore::toItem(store->SearchNotes(s("MILK")).front());
    row.searchtext = s("MILK");
    ASSERT_TRUE(commands->openNoteRow(row));
    NotesWindow* w = viewer.window();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->currentFile(), note(s("Recipes")));
    EXPECT_EQ(caretLine(*w), 2);
    EXPECT_EQ(w->editor()->textCursor().positionInBlock(), 11);

    ASSERT_TRUE(commands->OpenNoteByTitle(s("plan")));
    EXPECT_EQ(w->currentFile(), note(s("Plan")));
    EXPECT_FALSE(commands->OpenNoteByTitle(s("Gone")));
    EXPECT_EQ(host.calls.last(), s("toast Note not found: Gone"));

    // "-an" without a name asks for one; with a new name, the note is made
    // empty and shown.
    answers.push_back(s("Ideas"));
    ASSERT_TRUE(commands->AddNoteFromInput(QString()));
    EXPECT_EQ(asked.last(), s("New note"));
    EXPECT_EQ(w->currentFile(), note(s("Ideas")));
    ASSERT_TRUE(commands->AddNoteFromInput(s("Later")));
    EXPECT_EQ(w->currentFile(), note(s("Later")));
    EXPECT_TRUE(QFileInfo(note(s("Later"))).isFile());
    // "Save as new note" shows the new note.
    commands->setTextQuestion([](const QString&, const QString&) { return s("Memo"); });
    ASSERT_TRUE(commands->SaveAsNewNote(s("remember this")));
    EXPECT_EQ(w->currentFile(), note(s("Memo")));
    EXPECT_EQ(w->editor()->toPlainText(), s("remember this"));
    // Made with text: the list shows it at once.
    ASSERT_TRUE(commands->AddNoteFromInput(s("Trip: pack")));
    EXPECT_TRUE(w->sidebarVisible());
    EXPECT_TRUE(w->sidebar().FindByTitle(s("Trip")));
}

TEST_F(NotesMendsTest, UndoButtonRestoresTheOpenedText) {
    NotesWindow& w = editedPlan();
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == s("Undo")) b->click();
    EXPECT_EQ(asked.last(),
              s("Do you want to restore this note to how it was when it was opened?"));
    EXPECT_EQ(w.editor()->toPlainText(), s("one\ntwo\nthree"));
}

TEST_F(NotesMendsTest, F7WalksTheMisspeltWordsAndWrapsOnce) {
    QString error;
    std::shared_ptr<Speller> speller = Speller::open(dir.path(), s("en_US"), &error);
    ASSERT_TRUE(speller) << error.toStdString();
    write(note(s("Plan")), s("a sentense here\nanother lyne there"));
    NotesWindowServices with = services();
    with.speller = [speller] { return speller; };
    NotesWindow window(*store, setup, with);
    window.NotesReadSizePos(QRect(0, 0, 10, 10));
    window.show();
    ASSERT_TRUE(window.OpenNoteByFile(note(s("Plan"))));
    QTextCursor c = window.editor()->textCursor();
    c.setPosition(20); // in the second line
    window.editor()->setTextCursor(c);
    ASSERT_TRUE(window.spellStep());
    EXPECT_EQ(window.editor()->textCursor().selectedText(), s("lyne"));
    EXPECT_EQ(window.statusLabel()->text(), s("Spelling: lyne"));
    ASSERT_TRUE(window.spellStep()); // wrapped to the top
    EXPECT_EQ(window.editor()->textCursor().selectedText(), s("sentense"));
    EXPECT_FALSE(window.spellStep());
    EXPECT_EQ(window.statusLabel()->text(), s("Spell check done."));
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(top)) menu->close();
}

} // namespace
} // namespace lorvanta
