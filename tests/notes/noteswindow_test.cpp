// The notes window on real note files: the sidebar (listing, filter, new
// note from the filter, search all, pinning, sort), find, zoom, stay on top
// and its place on the screen.
#include "noteswindowfixture.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace lorvanta {
namespace {

using test::s;

// Four note files: the default note at GetNotesLocation and three titled notes, with texts chosen
// so that "milk" hits Plan once and Shopping twice, "eggs" hits once, and one title carries an
// "&".
struct NotesSidebarTest : NotesWindowTest {
    void SetUp() override {
        write(store->GetNotesLocation(), s("default line"));
        write(note(s("Plan")), s("step one\nbuy milk"));
        write(note(s("Shopping")), s("milk\neggs\nmilk again"));
        write(note(s("Tom & Jerry")), s("cartoon"));
    }
};

// The default note is listed first as "Notes", ahead of the titled notes, and the button counts
// all four. A fresh window shows the default note under a title with no suffix.
TEST_F(NotesSidebarTest, ListsFiltersAndCreatesNotesFromTheFilter) {
    NotesWindow& w = open();
    EXPECT_EQ(listed(w), (QStringList{s("Notes"), s("Plan"), s("Shopping"), s("Tom & Jerry")}));
    EXPECT_EQ(w.sidebarButton()->text(), s("Notes (4)"));
    EXPECT_EQ(w.currentFile(), store->GetNotesLocation());
    EXPECT_EQ(w.windowTitle(), s("Notes (Lorvanta)"));
    EXPECT_EQ(w.editor()->toPlainText(), s("default line"));

    // A partial match: Enter opens the selected match.
    key(w.editor(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(w.sidebarVisible());
    type(w.filterEdit(), s("sho"));
    EXPECT_EQ(listed(w), QStringList{s("Shopping")});
    // Enter opens the single match, appends " - Shopping" to the window title and stores the file
    // name, extension included, as the last note.
    key(w.filterEdit(), Qt::Key_Return);
    EXPECT_EQ(w.currentFile(), note(s("Shopping")));
    EXPECT_EQ(w.windowTitle(), s("Notes (Lorvanta) - Shopping"));
    EXPECT_EQ(setup.noteslast, s("Shopping.txt"));

    // No match: Enter creates the note of that title and shows it.
    w.filterEdit()->selectAll();
    // selectAll makes the typed keys replace "sho" instead of being appended to it.
    type(w.filterEdit(), s("Groceries"));
    EXPECT_TRUE(listed(w).isEmpty());
    // With nothing listed, Enter writes Groceries.txt, switches to it and empties the filter, so
    // all five notes are listed again.
    key(w.filterEdit(), Qt::Key_Return);
    EXPECT_TRUE(QFileInfo(note(s("Groceries"))).isFile());
    EXPECT_EQ(w.currentFile(), note(s("Groceries")));
    EXPECT_TRUE(w.filterEdit()->text().isEmpty());
    EXPECT_EQ(listed(w).size(), 5);

    // Esc clears the filter first, then hides the window.
    type(w.filterEdit(), s("pl"));
    EXPECT_EQ(listed(w), QStringList{s("Plan")});
    key(w.filterEdit(), Qt::Key_Escape);
    EXPECT_TRUE(w.filterEdit()->text().isEmpty());
    EXPECT_TRUE(w.isVisible());
    key(w.filterEdit(), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

// The sidebar is shown by call rather than Ctrl+K. The selection starts on row 0, the default
// note, so two Downs in the filter reach row 2, Shopping.
TEST_F(NotesSidebarTest, UpAndDownMoveTheSelectionAndTheListOpensNotes) {
    NotesWindow& w = open();
    w.SetSidebarVisible(true);
    key(w.filterEdit(), Qt::Key_Down);
    key(w.filterEdit(), Qt::Key_Down);
    EXPECT_EQ(w.list()->currentRow(), 2);
    key(w.filterEdit(), Qt::Key_Return);
    EXPECT_EQ(w.currentFile(), note(s("Shopping")));
    // Up and Enter on the list itself act as they do from the filter: row 1, Plan, opens.
    key(w.list(), Qt::Key_Up);
    key(w.list(), Qt::Key_Return);
    EXPECT_EQ(w.currentFile(), note(s("Plan")));
    // A title with "&" shows it once.
    EXPECT_EQ(w.list()->item(3)->text(), s("Tom & Jerry"));
    // Ctrl+B hides and shows the list, storing it.
    key(w.editor(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(w.sidebarVisible());
    EXPECT_FALSE(setup.notessidebar);
    key(w.editor(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(w.sidebarVisible());
    EXPECT_TRUE(setup.notessidebar);
}

// Ctrl+Shift+F turns the filter into a full-text search. The search label shows, the placeholder
// changes, and only notes whose text contains the term are listed, each with a badge of its hit
// count.
TEST_F(NotesSidebarTest, SearchAllCountsHitsAndOpensAtTheFirst) {
    NotesWindow& w = open();
    key(w.editor(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(w.sidebar().searchMode());
    EXPECT_TRUE(w.searchLabel()->isVisibleTo(&w));
    EXPECT_EQ(w.filterEdit()->placeholderText(), s("Text to find"));
    type(w.filterEdit(), s("milk"));
    // Plan has one hit in "buy milk" and Shopping two. The status counts notes, not hits, so three
    // hits in two notes read "2 notes found.".
    EXPECT_EQ(listed(w), (QStringList{s("Plan"), s("Shopping")}));
    EXPECT_EQ(status(w), s("2 notes found."));
    EXPECT_EQ(w.sidebar().badge(w.sidebar().visible()[1]), s("2"));
    key(w.filterEdit(), Qt::Key_Down);
    // Opening a hit copies the term into the find box and sets the caret on the first hit, which
    // is offset 0 because Shopping starts with "milk".
    key(w.filterEdit(), Qt::Key_Return);
    EXPECT_EQ(w.currentFile(), note(s("Shopping")));
    EXPECT_EQ(w.findEdit()->text(), s("milk"));
    EXPECT_EQ(w.editor()->textCursor().position(), 0);

    w.filterEdit()->selectAll();
    type(w.filterEdit(), s("nowhere"));
    EXPECT_EQ(status(w), s("No notes found."));
    // Esc leaves search mode and clears the filter.
    key(w.filterEdit(), Qt::Key_Escape);
    // Unlike in the first test, the window stays shown here even though the filter ends up empty,
    // because this Esc is spent leaving search mode.
    EXPECT_FALSE(w.sidebar().searchMode());
    EXPECT_TRUE(w.filterEdit()->text().isEmpty());
    EXPECT_EQ(listed(w).size(), 4);
    EXPECT_TRUE(w.isVisible());
}

// Two Downs select Shopping at row 2. Ctrl+P stores its title in notespinned and lifts it right
// after the default note, ahead of Plan.
TEST_F(NotesSidebarTest, PinningAndSortingOrderTheList) {
    NotesWindow& w = open();
    w.SetSidebarVisible(true);
    key(w.filterEdit(), Qt::Key_Down);
    key(w.filterEdit(), Qt::Key_Down); // Shopping
    key(w.filterEdit(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(setup.notespinned, s("Shopping"));
    EXPECT_EQ(listed(w), (QStringList{s("Notes"), s("Shopping"), s("Plan"), s("Tom & Jerry")}));
    EXPECT_TRUE(w.sidebar().visible()[1].Pinned);
    // The default note is never pinned.
    key(w.filterEdit(), Qt::Key_Up);
    key(w.filterEdit(), Qt::Key_Up);
    key(w.filterEdit(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(setup.notespinned, s("Shopping"));
    // Unpin again.
    key(w.filterEdit(), Qt::Key_Down);
    key(w.filterEdit(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(setup.notespinned.isEmpty());

    // Newest first after the default note.
    test::setModified(note(s("Plan")), QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
    test::setModified(note(s("Shopping")), QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    test::setModified(note(s("Tom & Jerry")), QDateTime(QDate(2026, 2, 1), QTime(8, 0)));
    w.setSortMode(1);
    // The reload comes after the time changes, so the listing is built from the files as they are
    // now; notessorting holds the mode afterwards.
    w.ReloadSidebar();
    EXPECT_EQ(setup.notessorting, 1);
    EXPECT_EQ(listed(w), (QStringList{s("Notes"), s("Shopping"), s("Tom & Jerry"), s("Plan")}));
}

// The fixture's askText takes "Project" from the queue as the new name. F2 renames the shown
// note's file, and both the window title and the stored last note follow the new name.
TEST_F(NotesSidebarTest, RenameAndDeleteFollowTheShownNote) {
    NotesWindow& w = open();
    w.SetSidebarVisible(true);
    ASSERT_TRUE(w.OpenNoteByFile(note(s("Plan"))));
    answers.push_back(s("Project"));
    key(w.list(), Qt::Key_F2);
    EXPECT_FALSE(QFileInfo::exists(note(s("Plan"))));
    EXPECT_EQ(w.currentFile(), note(s("Project")));
    EXPECT_EQ(w.windowTitle(), s("Notes (Lorvanta) - Project"));
    EXPECT_EQ(setup.noteslast, s("Project.txt"));

    // Delete goes through the platform's moveToTrash, which the fake records with the path, and
    // the window falls back to the default note.
    key(w.list(), Qt::Key_Delete);
    EXPECT_TRUE(dir.fake.calls().contains(s("moveToTrash ") + note(s("Project"))));
    EXPECT_EQ(w.currentFile(), store->GetNotesLocation());

    // The default note is neither renamed nor deleted.
    w.OpenNoteByFile(store->GetNotesLocation());
    w.ReloadSidebar();
    key(w.list(), Qt::Key_F2);
    key(w.list(), Qt::Key_Delete);
    EXPECT_EQ(
        messages,
        (QStringList{s("The default note can't be renamed, it's the one \"-n\" writes to."),
                     s("The default note can't be deleted, it's the one \"-n\" writes to.")}));
}

TEST_F(NotesSidebarTest, FindReportsTheLastHitAndStartsOverAfterIt) {
    NotesWindow& w = open();
    ASSERT_TRUE(w.OpenNoteByFile(note(s("Shopping"))));
    key(w.editor(), Qt::Key_F, Qt::ControlModifier);
    type(w.findEdit(), s("MILK"));
    key(w.findEdit(), Qt::Key_Return);
    EXPECT_EQ(status(w), s("Found. F3 for next."));
    EXPECT_EQ(w.editor()->textCursor().position(), 0);
    key(w.editor(), Qt::Key_F3);
    EXPECT_EQ(status(w), s("Found (last one)."));
    EXPECT_EQ(caretLine(w), 2);
    key(w.editor(), Qt::Key_F3);
    EXPECT_EQ(caretLine(w), 0); // from the top again
    key(w.editor(), Qt::Key_F3);
    key(w.editor(), Qt::Key_F3, Qt::ShiftModifier); // from the beginning
    EXPECT_EQ(caretLine(w), 0);

    w.findEdit()->setText(s("eggs"));
    key(w.findEdit(), Qt::Key_Return);
    EXPECT_EQ(status(w), s("Found (last one)."));
    EXPECT_EQ(caretLine(w), 1);
    key(w.editor(), Qt::Key_F3);
    EXPECT_EQ(status(w), s("Found (last one)."));
    w.findEdit()->setText(s("bread"));
    key(w.findEdit(), Qt::Key_Return);
    EXPECT_EQ(status(w), s("Not found."));
}

// Ctrl with Plus, with Equal and with Shift+Plus each add one, taking 11 to 14. The result is
// stored in notesfontsize, applied to the editor font and announced.
TEST_F(NotesSidebarTest, ZoomStaysWithinItsLimitsAndIsStored) {
    NotesWindow& w = open();
    EXPECT_EQ(w.fontSize(), 11);
    key(w.editor(), Qt::Key_Plus, Qt::ControlModifier);
    key(w.editor(), Qt::Key_Equal, Qt::ControlModifier);
    key(w.editor(), Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.fontSize(), 14);
    EXPECT_EQ(setup.notesfontsize, 14);
    EXPECT_EQ(w.editor()->font().pointSize(), 14);
    EXPECT_EQ(status(w), s("Font size 14"));
    // Twenty steps down from 14 would reach -6, but the size stops at 6.
    for (int i = 0; i < 20; ++i)
        key(w.editor(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(w.fontSize(), 6);
    // Clearing the label lets the check below show that the keypad minus, refused at the limit,
    // wrote nothing.
    w.statusLabel()->clear();
    key(w.editor(), Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(w.fontSize(), 6);
    EXPECT_TRUE(status(w).isEmpty()); // nothing changed, nothing said
    // Ctrl + the wheel: one step a notch.
    QWheelEvent wheel(QPointF(5, 5), w.editor()->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w.editor()->viewport(), &wheel);
    EXPECT_EQ(w.fontSize(), 7);
    // Ctrl+0 returns to the starting size of 11 from wherever the size is.
    key(w.editor(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(w.fontSize(), 11);
    EXPECT_EQ(status(w), s("Font size 11"));
}

// The border around the filter and the editor shows which has the focus:
// 40 % background and 60 % text there, 78 % and 22 % around the other.
TEST_F(NotesSidebarTest, TheBordersFollowTheFocus) {
    setup.notestextbackcolor = 0xFFFFFF; // white, as 0x00BBGGRR
    setup.notestextcolor = 0x000000;
    NotesWindow& w = open();
    w.UpdateNotesDesign();
    auto border = [&](const char* name) {
        return w.findChild<QFrame*>(s(name))->palette().color(QPalette::Window);
    };
    // With white and black, both expected colours come straight from NotesSidebar::mix, so this
    // test checks which border gets which share, not the mixing itself.
    const QColor near = NotesSidebar::mix(Qt::white, 40, Qt::black);
    const QColor far = NotesSidebar::mix(Qt::white, 78, Qt::black);
    w.activateWindow();
    w.editor()->setFocus();
    // Focus changes pass through the window system, so the test waits for hasFocus rather than
    // checking right after setFocus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.editor()->hasFocus(); }));
    EXPECT_EQ(border("editorBorder"), near);
    EXPECT_EQ(border("filterBorder"), far);
    w.filterEdit()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.filterEdit()->hasFocus(); }));
    EXPECT_EQ(border("editorBorder"), far);
    EXPECT_EQ(border("filterBorder"), near);
}

// In Qt, changing window flags hides a shown window, so the visibility check makes sure the click
// left the window on screen.
TEST_F(NotesSidebarTest, StayOnTopIsAppliedAndStored) {
    NotesWindow& w = open();
    w.stayOnTopBox()->click();
    EXPECT_TRUE(setup.notesstayontop);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w.isVisible());
    w.stayOnTopBox()->click();
    EXPECT_FALSE(setup.notesstayontop);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint);
}

// The stored place is kept on a screen that exists now; "x" puts the window
// at the launcher's corner; closing stores the place.
TEST_F(NotesWindowTest, PlaceIsRestoredOnAScreenThatExistsAndStoredOnClose) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* stored;
        QRect expected;
    };
    // Stored values read as width,height,top,left, so "500,400,20,30" gives 500x400 at x 30, y 20.
    // "x" gives 640x480 at the launcher's corner, 40,30. A left edge of 9000 is moved until the
    // right edge meets the area's right, and a size larger than the area is cut to the area and
    // placed on it.
    const Case cases[] = {
        {"x", QRect(40, 30, 640, 480)},
        {"500,400,20,30", QRect(30, 20, 500, 400)},
        // A monitor far to the right that is gone.
        {"500,400,20,9000", QRect(area.right() + 1 - 500, 20, 500, 400)},
        // Larger than the screen, above and left of it.
        {"9000,9000,-700,-900", area},
    };
    for (const Case& c : cases) {
        setup.notessizepos = s(c.stored);
        // Each case builds a window of its own, outside the viewer, so the stored value is read
        // fresh every time.
        NotesWindow w(*store, setup, services());
        w.NotesReadSizePos(QRect(40, 30, 400, 60));
        EXPECT_EQ(QRect(w.pos(), w.size()), c.expected) << c.stored;
    }
    setup.notessizepos = s("500,400,20,30");
    NotesWindow& w = open();
    w.resize(520, 410);
    w.move(35, 25);
    // Closing writes the place in the same order: 520,410, then y 25 and x 35.
    w.close();
    EXPECT_EQ(setup.notessizepos, s("520,410,25,35"));
}

// Background is 82 % of the first colour in each channel, for example 200*82/100 = 164. Selected
// mixes 82 % of the first with 18 % of the second, so blue is (50*82+255*18)/100 = 86.9, which
// gives 86. Muted mixes 45 % with 55 %, so blue is (50*45+255*55)/100 = 162.75, which gives 162.
TEST(NotesSidebarLogic, ColoursMixEachChannelRoundingDown) {
    const NotesSidebar::Colors c = NotesSidebar::SetColors(QColor(100, 200, 50), QColor(0, 0, 255));
    EXPECT_EQ(c.background, QColor(82, 164, 41));
    EXPECT_EQ(c.selected, QColor(82, 164, 86));
    EXPECT_EQ(c.muted, QColor(45, 90, 162));
}

} // namespace
} // namespace lorvanta
