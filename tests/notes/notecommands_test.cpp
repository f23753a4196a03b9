/*
 * Tests NoteCommands, which turns typed input into note writes, host messages and files opened
 * through the shell, on top of a NoteStore and an ExternalEditorViewer. Each setup builds store,
 * viewer and commands over one Setup and the fake platform's shell. RecordingHost records every
 * host call as a string such as "toast ..." or "setNewWord ...", and the fake platform records
 * shell calls such as "openWith ...", so most checks compare the last recorded call. Other tests
 * route pin saves to the real settings file on a small disk, and drive the commands through the
 * engine's dispatcher by keyword.
 */
#include "core/corestate.h"
#include "core/exec/recording.h"
#include "core/settings/setup.h"
#include "enginefixture.h"
#include "notes/notecommands.h"
#include "notes/store/notestore.h"
#include "smalldisk.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

namespace lorvanta {
namespace {

using test::readFile;
using test::s;
using test::writeFile;

const QByteArray kBom("\xEF\xBB\xBF");

struct NoteCommandsTest : ::testing::Test {
    // Only editor.desktop carries true, and the tests expect files to open with it rather than
    // with the first entry.
    NoteCommandsTest() {
        dir.fake.applications = {{s("other.desktop"), s("Other"), {}, false},
                                 {s("editor.desktop"), s("Editor"), {}, true}};
    }
    QString note(const char* name) const { return dir.path() + s("notes/") + s(name); }
    // Returns an empty string when nothing was called, which is what the case table expects for an
    // add that makes no host call.
    QString lastCall() const { return host.calls.isEmpty() ? QString() : host.calls.last(); }

    test::TempDataFolder dir;
    lorvanta::Setup setup;
    FixedClock clock{QDateTime(QDate(2026, 3, 9), QTime(14, 5))};
    RecordingHost host;
    // Declared after setup, dir and clock, and before viewer and commands, because each is built
    // from the ones above it.
    NoteStore store{setup, dir.path(), dir.fake.platform().shell, clock};
    ExternalEditorViewer viewer{store, dir.fake.platform().shell};
    NoteCommands commands{store, viewer, host, dir.fake.platform().shell, setup};
};

TEST_F(NoteCommandsTest, AddingReportsTheNoteInTheInput) {
    writeFile(note("Shopping.txt"), "bread");
    // An existing note matches regardless of case, so "shopping" adds to Shopping.txt, and its
    // name is reported in the input.
    EXPECT_TRUE(commands.OpenNotes(s("shopping: milk")));
    EXPECT_EQ(host.input, s("Notes updated (Shopping)"));
    // This colon does not make "12" a note name: the whole text goes to the default note and the
    // report names no note.
    EXPECT_TRUE(commands.OpenNotes(s("12:30 lunch")));
    EXPECT_EQ(host.input, s("Notes updated"));
    EXPECT_EQ(readFile(dir.file(s("notes.txt"))), kBom + "12:30 lunch\r\n");
    EXPECT_TRUE(dir.fake.calls().isEmpty()); // nothing was opened
}

TEST_F(NoteCommandsTest, AddNoteFromInputCases) {
    const struct {
        const char* input;
        const char* file;    // created or opened, empty for none
        QByteArray contents; // of that file
        const char* last;    // the last host call
    } cases[] = {
        {"shopping:milk", "shopping_milk.txt", kBom, ""},
        {"a/b: some text", "a_b.txt", kBom + "some text\r\n", "setNewWord Note created (a_b)"},
        {"x. : some text", "x.txt", kBom + "some text\r\n", "setNewWord Note created (x)"},
        {"A_B: more", "", {}, "toast Note already exists: a_b. Use -n a_b: ... to add to it"},
        {"... : text", "", {}, "toast Add a note name, like: -an shopping: milk"},
    };
    for (const auto& c : cases) {
        host.calls.clear();
        dir.fake.clearCalls();
        commands.AddNoteFromInput(s(c.input));
        EXPECT_EQ(lastCall(), s(c.last)) << c.input;
        // An empty file name marks the cases where no note is made.
        if (*c.file) {
            EXPECT_EQ(readFile(note(c.file)), c.contents) << c.input;
        }
    }
    // Without text a new note is created empty and opened in the text editor.
    commands.AddNoteFromInput(s("fresh"));
    EXPECT_EQ(dir.fake.calls().last(), s("openWith editor.desktop ") + note("fresh.txt"));
    EXPECT_TRUE(setup.notessidebar);
    // An existing note without text is just opened.
    dir.fake.clearCalls();
    // An existing note matched regardless of case is opened, not made again.
    commands.AddNoteFromInput(s("FRESH"));
    EXPECT_EQ(dir.fake.calls(), QStringList{s("openWith editor.desktop ") + note("fresh.txt")});
    // shopping_milk, a_b, x and fresh: the rejected cases made no file.
    EXPECT_EQ(QDir(dir.path() + s("notes")).entryList(QDir::Files).size(), 4);
    // Empty input is refused.
    EXPECT_FALSE(commands.AddNoteFromInput(QString()));
}

TEST_F(NoteCommandsTest, RowsOpenPinCopyAndReportMissingNotes) {
    writeFile(note("Plan.txt"), "the plan\r\n");
    std::vector<TMyNoteItem> rows = store.notes();
    // The default note always comes first in store.notes(), so Plan is the second row.
    ASSERT_EQ(rows.size(), 2u);
    // A reference into this local copy of the rows, so togglePin's change shows in plan.pinned.
    TMyNoteItem& plan = rows[1];

    EXPECT_TRUE(commands.openNoteRow(plan));
    EXPECT_EQ(dir.fake.calls().last(), s("openWith editor.desktop ") + note("Plan.txt"));
    EXPECT_EQ(NoteCommands::pinCaption(plan), s("Pin in Notes Window (Ctrl+P)"));
    EXPECT_TRUE(commands.togglePin(plan));
    EXPECT_TRUE(plan.pinned);
    EXPECT_EQ(lastCall(), s("toast Pinned in notes window: Plan"));
    EXPECT_EQ(NoteCommands::pinCaption(plan), s("Unpin in Notes Window (Ctrl+P)"));
    // The default note cannot be pinned, and its row has no pin caption.
    EXPECT_FALSE(commands.togglePin(rows[0]));
    EXPECT_EQ(lastCall(), s("toast The default note is always listed first"));
    EXPECT_EQ(NoteCommands::pinCaption(rows[0]), QString());

    QString clipboard;
    EXPECT_TRUE(commands.copyNoteText(plan, [&](const QString& t) { clipboard = t; }));
    // The note's trailing line end is left out of the copied text.
    EXPECT_EQ(clipboard, s("the plan"));
    // Looks notes up by title regardless of case; a missing one gives nullopt.
    EXPECT_EQ(commands.noteText(s("PLAN")), s("the plan"));
    EXPECT_EQ(commands.noteFile(s("plan")), note("Plan.txt"));
    EXPECT_EQ(commands.noteText(s("Gone")), std::nullopt);

    QFile::remove(note("Plan.txt"));
    // The row outlives its file: opening fails and names the missing file.
    EXPECT_FALSE(commands.openNoteRow(plan));
    EXPECT_EQ(lastCall(), s("toast Note not found: Plan.txt"));
    EXPECT_EQ(commands.textToPaste(plan), std::nullopt);
    EXPECT_EQ(lastCall(), s("toast Note is empty or no longer exists: Plan"));

    EXPECT_TRUE(commands.openNotesFolder());
    // note("") is the notes folder path with its trailing slash.
    EXPECT_EQ(dir.fake.calls().last(), s("openFolder ") + note(""));
}

TEST_F(NoteCommandsTest, WithoutATextEditorOpeningSaysSo) {
    dir.fake.applications.clear();
    EXPECT_FALSE(commands.OpenNotes(QString()));
    EXPECT_EQ(lastCall(), s("toast No application is set up to open text files"));
    // Showing the notes made the default note, so an editor would have a file.
    EXPECT_EQ(readFile(dir.file(s("notes.txt"))), kBom);
    EXPECT_FALSE(commands.OpenNoteByTitle(s("Gone")));
    EXPECT_EQ(lastCall(), s("toast Note not found: Gone"));
}

// Pinning saves the settings; where that fails, the toast says so with the
// file and the reason, the pin stays in memory and the next save keeps it.
// A notes folder made for a note is the user's alone.
TEST(NoteSaveFailure, APinThatCannotBeSavedSaysSo) {
    test::TempDataFolder dir;
    test::SmallDisk disk(dir.path());
    if (!disk.mounted()) GTEST_SKIP() << disk.whyNot().toStdString();
    const DataFolder folder = DataFolder::at(dir.path());
    CoreState core(folder, dir.fake.platform());
    core.file.ReadSettings(false);
    FixedClock clock{QDateTime(QDate(2026, 3, 9), QTime(14, 5))};
    RecordingHost host;
    NoteStore::Hooks hooks;
    // Routes the store's settings save to the real settings file on the small disk, so a read-only
    // disk makes the pin save fail.
    hooks.saveSettings = [&] { return core.file.WriteSettings(false); };
    NoteStore store{core.setup, dir.path(), dir.fake.platform().shell, clock, hooks};
    ExternalEditorViewer viewer{store, dir.fake.platform().shell};
    NoteCommands commands{store, viewer, host, dir.fake.platform().shell, core.setup};
    ASSERT_TRUE(commands.AddNoteFromInput(s("Plan: the plan")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.file(s("notes"))).constData(), &st), 0);
    // The notes folder made for the first note has only owner permissions.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    TMyNoteItem plan = store.notes().at(1);

    ASSERT_TRUE(disk.setReadOnly(true));
    // togglePin still succeeds while the save fails; the toast names the temporary settings file
    // and the system's reason.
    EXPECT_TRUE(commands.togglePin(plan));
    EXPECT_EQ(host.calls.last(), s("toast Pinned in notes window: Plan, but not saved: ") +
                                     dir.file(s("lorvanta.ini.saving: Read-only file system")));
    EXPECT_TRUE(store.isPinned(s("Plan")));

    ASSERT_TRUE(disk.setReadOnly(false));
    // The pin kept in memory reaches the settings file with the next save once the disk is
    // writable again.
    ASSERT_TRUE(core.file.WriteSettings(false).ok());
    EXPECT_TRUE(readFile(dir.file(s("lorvanta.ini"))).contains("notespinned=Plan"));
}

TEST(NoteCommandRows, NotesAndNoteOpenRunThroughTheDispatcher) {
    test::EngineFixture f;
    NoteStore store(f.core.setup, f.dir.path(), f.dir.fake.platform().shell, f.clock);
    ExternalEditorViewer viewer(store, f.dir.fake.platform().shell);
    NoteCommands commands(store, viewer, f.host, f.dir.fake.platform().shell, f.core.setup);
    // Must be registered before the keywords are entered, or the keywords' commands reach no
    // handler.
    registerNoteCommands(f.engine.dispatcher, commands);
    f.dir.fake.applications = {{s("editor.desktop"), s("Editor"), {}, true}};
    writeFile(f.dir.path() + s("notes/Plan.txt"), "p");
    f.keyword("n", "$NOTES$");
    f.keyword("no", "$NOTEOPEN$", "$P$");

    f.enter(s("n plan: call Bob"));
    EXPECT_TRUE(f.host.calls.contains(s("setNewWord Notes updated (Plan)")))
        << f.host.calls.join(u'\n').toStdString();
    // The new line goes above the old text, and the old last line gains a line end.
    EXPECT_EQ(readFile(f.dir.path() + s("notes/Plan.txt")), kBom + "call Bob\r\np\r\n");

    f.enter(s("no plan"));
    EXPECT_EQ(f.dir.fake.calls().last(),
              s("openWith editor.desktop ") + f.dir.path() + s("notes/Plan.txt"));
    f.enter(s("no gone"));
    // The missing name is reported as typed, in lower case.
    EXPECT_TRUE(f.host.calls.contains(s("toast Note not found: gone")));
}

} // namespace
} // namespace lorvanta
