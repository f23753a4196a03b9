/*
 * Exercises NoteStore against a temporary data folder: adding "title: text" lines, decoding note
 * files, listing with pins and sort order, resolving titles to files, and creating, renaming,
 * deleting, pinning and searching notes. Each test gets a fresh fixture whose store holds the same
 * Setup the test changes, so a field set mid-test, such as notespinned or notessorting, applies on
 * the store's next call. Settings saves go to a hook that only counts them, deletions go to a
 * trash inside the test folder, and the clock never moves, so results depend only on the files
 * each test writes.
 */
#include "core/ini/atomicfile.h"
#include "core/settings/setup.h"
#include "core/util/seams.h"
#include "notes/store/notefiles.h"
#include "notes/store/notestore.h"
#include "platform/shell.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lorvanta {
namespace {

using test::readFile;
using test::s;
using test::setModified;
using test::writeFile;

// The UTF-8 byte order mark; every note file the store writes in these tests begins with it, even
// an empty one.
const QByteArray kBom("\xEF\xBB\xBF");

// The desktop's trash as the real shell reaches it, confined to the test:
// HOME and XDG_DATA_HOME point into the test's folder, so the freedesktop
// trash is <root>/data-home/Trash.
class TempTrashShell final : public platform::Shell {
public:
    // Both folders are made before the variables point at them, so the trash lookup never meets a
    // missing home.
    explicit TempTrashShell(const QString& root)
        : home_("HOME"), dataHome_("XDG_DATA_HOME"), root_(root) {
        QDir().mkpath(root + QStringLiteral("/home"));
        QDir().mkpath(root + QStringLiteral("/data-home"));
        qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data-home")));
    }
    // Ends in a slash so tests can append "files/<name>" and "info/<name>.trashinfo", the two
    // entries a trashed file leaves.
    QString trash() const { return root_ + QStringLiteral("/data-home/Trash/"); }

    // Every shell action but moveToTrash reports failure or an empty list, so only deletion
    // reaches the system.
    bool openFolder(const QString&) override { return false; }
    QList<Application> applicationsFor(const QString&) override { return {}; }
    bool openWith(const QString&, const QString&) override { return false; }
    bool moveToTrash(const QString& path) override { return QFile::moveToTrash(path); }
    bool offersProperties() override { return false; }
    bool showProperties(const QString&) override { return false; }

private:
    test::EnvGuard home_, dataHome_;
    QString root_;
};

struct NoteStoreTest : ::testing::Test {
    // Members are built in declaration order, not this list's order: dir, setup and clock exist
    // before shell and store use them. The hook's lambda may refer to settingsSaved, declared
    // after store, because it only runs later.
    NoteStoreTest() : shell(dir.root()), store(setup, dir.path(), shell, clock, countingSaves()) {}

    // Replaces the real settings save: each call bumps settingsSaved and returns a default
    // IoStatus, letting tests count how often an operation persisted pins.
    NoteStore::Hooks countingSaves() {
        NoteStore::Hooks hooks;
        hooks.saveSettings = [this] {
            ++settingsSaved;
            return IoStatus();
        };
        return hooks;
    }

    // Named notes live in the "notes" subfolder of the data path, while the default note is
    // notes.txt beside it.
    QString note(const char* name) const { return dir.path() + s("notes/") + s(name); }
    QString defaultNote() const { return dir.file(s("notes.txt")); }
    QStringList titles(const std::vector<TNoteInfo>& list) const {
        QStringList t;
        for (const TNoteInfo& n : list)
            t.append(n.Title);
        return t;
    }

    test::TempDataFolder dir;
    lorvanta::Setup setup;
    // A fixed time keeps anything the store stamps with the clock repeatable.
    FixedClock clock{QDateTime(QDate(2026, 3, 9), QTime(14, 5))};
    TempTrashShell shell;
    NoteStore store;
    int settingsSaved = 0;
};

TEST_F(NoteStoreTest, AddingPicksTheTitledNoteAndKeepsWindows1252Text) {
    // Written by an old editor: no byte order mark, Windows-1252 "café".
    writeFile(note("Shopping.txt"), QByteArray("caf\xE9\r\nbread"));
    // "shopping: milk" matches Shopping.txt ignoring case. The prefix is dropped, "milk" goes on
    // top, and the whole note is rewritten as UTF-8 with a mark and CRLF ends, so the 1252 byte E9
    // becomes C3 A9.
    const NoteStore::AddResult r = store.AddToNote(s("shopping: milk"));
    EXPECT_TRUE(r.added);
    EXPECT_EQ(r.title, s("Shopping"));
    EXPECT_EQ(readFile(note("Shopping.txt")), kBom + "milk\r\ncaf\xC3\xA9\r\nbread\r\n");
    EXPECT_FALSE(QFileInfo::exists(defaultNote()));
    // A successful save leaves no "*.saving" temporary behind.
    EXPECT_TRUE(QDir(dir.path() + s("notes")).entryList({s("*.saving")}, QDir::Files).isEmpty());

    // Not a listed title, no blank after the colon, or "Notes": the default note.
    for (const char* input : {"groceries: milk", "12:30 lunch", "notes: x"}) {
        // Each line goes on top, so the file ends in reverse order; "notes: x" is stored as "x"
        // because "Notes" names the default note, while the other two keep their whole text.
        const NoteStore::AddResult d = store.AddToNote(s(input));
        EXPECT_TRUE(d.added) << input;
        EXPECT_TRUE(d.title.isEmpty()) << input;
    }
    EXPECT_EQ(readFile(defaultNote()), kBom + "x\r\n12:30 lunch\r\ngroceries: milk\r\n");

    // With notesaddbottom set, text is appended instead, and its LF is written as CRLF.
    setup.notesaddbottom = true;
    EXPECT_TRUE(store.AddToNote(s("two\nlines")).added);
    EXPECT_TRUE(readFile(defaultNote()).endsWith("groceries: milk\r\ntwo\r\nlines\r\n"));
    // A title with nothing after it adds nothing.
    EXPECT_FALSE(store.AddToNote(s("Shopping: ")).added);
}

TEST_F(NoteStoreTest, AddingToAnUnreadableNoteLeavesItAlone) {
    // A folder where the note file should be cannot be read as text.
    QDir().mkpath(defaultNote());
    // The add fails with a message and the folder stays, so a failed read stops the write.
    const NoteStore::AddResult r = store.AddToNote(s("text"));
    EXPECT_FALSE(r.added);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(QFileInfo(defaultNote()).isDir());
}

TEST_F(NoteStoreTest, ReadingDecodesByteOrderMarksUtf8And1252) {
    // Each case writes raw bytes and expects the decoded text. A mark decides UTF-8 or UTF-16,
    // bytes valid as UTF-8 are read as UTF-8, the third case falls back to Windows-1252 (E9 is é,
    // 80 is €), and trailing line ends are dropped. The UTF-16 literals pass explicit lengths
    // because their zero bytes would otherwise end them.
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {kBom + "caf\xC3\xA9\r\n\r\n", s("café")},
        {QByteArray("caf\xC3\xA9\n"), s("café")},
        {QByteArray("caf\xE9 \x80"), s("café €")},
        {QByteArray("\xFF\xFE"
                    "a\0\r\0\n\0",
                    8),
         s("a")},
        {QByteArray("\xFE\xFF\0b", 4), s("b")},
    };
    for (const auto& c : cases) {
        writeFile(note("x.txt"), c.bytes);
        EXPECT_EQ(ReadNoteText(note("x.txt")), c.text);
    }
    // A missing file reads as a null string, not an error.
    EXPECT_EQ(ReadNoteText(note("missing.txt")), QString());
}

TEST_F(NoteStoreTest, ListingSortsAndSkipsWhatIsNotANote) {
    const QDateTime t0(QDate(2026, 1, 1), QTime(10, 0));
    writeFile(note("beta.txt"), "b");
    writeFile(note("Alpha.TXT"), "a");
    writeFile(note("gamma.txt"), "g");
    writeFile(note("delta.txt"), "d");
    writeFile(note("readme.md"), "no");
    writeFile(note("sub/inner.txt"), "no");
    // A link to a file outside, a Markdown file and a file in a subfolder must all be left out of
    // the list.
    writeFile(dir.root() + s("/outside.txt"), "secret");
    QFile::link(dir.root() + s("/outside.txt"), note("link.txt"));
    setModified(note("beta.txt"), t0.addSecs(10));
    setModified(note("Alpha.TXT"), t0);
    setModified(note("gamma.txt"), t0.addSecs(30));
    setModified(note("delta.txt"), t0.addSecs(20));
    // Pins match titles ignoring case and surrounding blanks; "gone" has no file and is ignored.
    setup.notespinned = s("Delta| alpha |gone");

    // Notes leads, then pinned notes, then the rest, each group by title ignoring case: Alpha,
    // delta, then beta, gamma.
    std::vector<TNoteInfo> list = store.ListNotes();
    EXPECT_EQ(titles(list),
              (QStringList{s("Notes"), s("Alpha"), s("delta"), s("beta"), s("gamma")}));
    EXPECT_TRUE(list[0].IsDefault);
    EXPECT_FALSE(list[0].Modified.isValid()); // no default note file yet
    EXPECT_TRUE(list[1].Pinned);
    EXPECT_FALSE(list[3].Pinned);

    // notessorting 1 orders each group newest first: delta (t0+20 s) before Alpha (t0), gamma
    // (t0+30 s) before beta (t0+10 s).
    setup.notessorting = 1;
    writeFile(defaultNote(), "n");
    list = store.ListNotes();
    EXPECT_EQ(titles(list),
              (QStringList{s("Notes"), s("delta"), s("Alpha"), s("gamma"), s("beta")}));
    EXPECT_TRUE(list[0].Modified.isValid());
}

TEST_F(NoteStoreTest, DefaultNoteInsideTheNotesFolderIsListedOnce) {
    QDir().mkpath(dir.path() + s("notes"));
    // With the default note inside "notes", the named notes move to a "notes" folder beside it, so
    // main.txt is listed once, as Notes.
    setup.noteslocation = dir.path() + s("notes/main.txt");
    writeFile(dir.path() + s("notes/main.txt"), "default");
    writeFile(dir.path() + s("notes/notes/other.txt"), "o");
    EXPECT_EQ(store.NotesFolder(), dir.path() + s("notes/notes/"));
    EXPECT_EQ(titles(store.ListNotes()), (QStringList{s("Notes"), s("other")}));
    // Blanks are trimmed and case ignored when naming the default note.
    EXPECT_EQ(store.ResolveNoteFile(s(" notes ")), dir.path() + s("notes/main.txt"));
}

// A default note moved elsewhere brings its notes folder along: a save of
// either killed halfway leaves a temporary file that the start-up sweep must
// find there.
TEST_F(NoteStoreTest, OwnFilesFollowAMovedDefaultNote) {
    const QString moved = dir.root() + s("/elsewhere/main.txt");
    setup.noteslocation = moved;
    writeFile(moved, "default");
    writeFile(moved + s(".saving"), "half");
    writeFile(dir.root() + s("/elsewhere/notes/plan.txt"), "p");
    writeFile(dir.root() + s("/elsewhere/notes/plan.txt.saving"), "half");
    writeFile(dir.root() + s("/elsewhere/notes/todo.md.saving"), "not ours");
    const QStringList removed = removeStaleSavingFiles(store.ownFiles());
    EXPECT_EQ(removed.size(), 2) << removed.join(u' ').toStdString();
    EXPECT_FALSE(QFile::exists(moved + s(".saving")));
    EXPECT_FALSE(QFile::exists(dir.root() + s("/elsewhere/notes/plan.txt.saving")));
    EXPECT_TRUE(QFile::exists(dir.root() + s("/elsewhere/notes/todo.md.saving")));
}

TEST_F(NoteStoreTest, ResolvingNeverLeavesTheNotesFolder) {
    writeFile(note("Plan.txt"), "p");
    writeFile(note(".._x.txt"), "inside");
    writeFile(dir.path() + s("x.txt"), "outside");
    writeFile(dir.root() + s("/secret.txt"), "secret");
    QFile::link(dir.root() + s("/secret.txt"), note("secret.txt"));

    // A title resolves ignoring case but returns the file's stored name.
    EXPECT_EQ(store.ResolveNoteFile(s("plan")), note("Plan.txt")); // stored case
    // Slashes in a title become underscores, so "../x" names a file inside the folder instead of
    // one above it.
    EXPECT_EQ(store.ResolveNoteFile(s("../x")), note(".._x.txt"));
    // A link out of the folder resolves to nothing even though its name matches.
    EXPECT_EQ(store.ResolveNoteFile(s("secret")), std::nullopt);
    for (const char* name : {"..", "../../secret", "/etc/passwd", "", "  ", "Notes"})
        EXPECT_EQ(store.ResolveNoteFile(s(name)), std::nullopt) << name;
    // "Notes" resolves only once the default note's file exists.
    writeFile(defaultNote(), "d");
    EXPECT_EQ(store.ResolveNoteFile(s("NOTES")), defaultNote());
    EXPECT_EQ(store.NoteDisplayTitle(defaultNote()), s("Notes"));
    EXPECT_EQ(store.NoteDisplayTitle(note("Plan.txt")), s("Plan"));
}

TEST_F(NoteStoreTest, NewNotesGetUniqueTitlesAndNeverReplaceFiles) {
    writeFile(note("Plan.txt"), "old");
    // Taken titles get the next free "(n)" suffix, counted ignoring case, while the requested case
    // is kept: "plan" after Plan and Plan (2) becomes "plan (3)".
    NoteStore::NewNote n = store.NewNoteFromText(s("text"), s("Plan"));
    EXPECT_TRUE(n.created);
    EXPECT_EQ(n.title, s("Plan (2)"));
    EXPECT_EQ(store.NewNoteFromText(QString(), s("plan")).title, s("plan (3)"));
    EXPECT_EQ(readFile(note("Plan (2).txt")), kBom + "text\r\n");
    // Empty text still writes the mark.
    EXPECT_EQ(readFile(note("plan (3).txt")), kBom);
    // Without a title, the first non-blank line, trimmed, becomes one.
    EXPECT_EQ(store.NewNoteFromText(s("\n Meeting notes\nmore"), QString()).title,
              s("Meeting notes"));
    // "Notes" is reserved for the default note even as a new title, so it gets a suffix.
    EXPECT_EQ(store.NewNoteFromText(s("x"), s("Notes")).title, s("Notes (2)"));

    // CreateNoteFile refuses what exists, and "Notes" even before its file does.
    EXPECT_FALSE(store.CreateNoteFile(s("plan"), s("new")).created);
    EXPECT_FALSE(store.CreateNoteFile(s("notes"), s("new")).created);
    // A title that trims to ".." is refused.
    EXPECT_FALSE(store.CreateNoteFile(s(" .. "), s("new")).created);
    EXPECT_EQ(readFile(note("Plan.txt")), "old");
    // "a/b" is sanitized to a_b.txt, as titles given to ResolveNoteFile are.
    const NoteStore::NewNote c = store.CreateNoteFile(s("a/b"), s("some text"));
    EXPECT_TRUE(c.created);
    EXPECT_EQ(c.file, note("a_b.txt"));

    // A file that appears between the check and the write is kept.
    writeFile(note("late.txt"), "theirs");
    EXPECT_EQ(CreateNoteFileExclusive(note("late.txt"), s("mine")).outcome, CreateOutcome::Exists);
    EXPECT_EQ(readFile(note("late.txt")), "theirs");
    // Seven files: Plan, Plan (2), plan (3), Meeting notes, Notes (2), a_b and late; a refused
    // create or stray temporary would change the count.
    EXPECT_EQ(QDir(dir.path() + s("notes")).entryList(QDir::Files | QDir::Hidden).size(), 7);
}

TEST_F(NoteStoreTest, RenamingFollowsCaseAndNeverReplacesAnotherNote) {
    writeFile(note("plan.txt"), "mine");
    setup.notespinned = s("plan");
    // A case-only rename is allowed: the file is renamed, the matching pin is rewritten and
    // settings are saved once.
    NoteStore::Renamed r = store.RenameNote(note("plan.txt"), s("Plan"));
    EXPECT_EQ(r.outcome, NoteStore::RenameOutcome::Renamed);
    EXPECT_EQ(QDir(dir.path() + s("notes")).entryList(QDir::Files), QStringList{s("Plan.txt")});
    EXPECT_EQ(setup.notespinned, s("Plan"));
    EXPECT_EQ(settingsSaved, 1);

    // Here "PLAN.txt" is a different file: a case-only rename must not replace it.
    writeFile(note("PLAN.txt"), "other");
    r = store.RenameNote(note("Plan.txt"), s("PLAN"));
    EXPECT_EQ(r.outcome, NoteStore::RenameOutcome::Exists);
    EXPECT_EQ(readFile(note("Plan.txt")), "mine");
    EXPECT_EQ(readFile(note("PLAN.txt")), "other");
    // Nor may another note take a title that differs from one only in case.
    writeFile(note("ideas.txt"), "third");
    EXPECT_EQ(store.RenameNote(note("ideas.txt"), s("plan")).outcome,
              NoteStore::RenameOutcome::Exists);
    EXPECT_EQ(readFile(note("ideas.txt")), "third");

    // "Plan." counts as the current title, so nothing moves.
    EXPECT_EQ(store.RenameNote(note("Plan.txt"), s("Plan.")).outcome,
              NoteStore::RenameOutcome::Unchanged);
    // The new title is sanitized like any other, keeping the file in the notes folder.
    EXPECT_EQ(store.RenameNote(note("Plan.txt"), s("../../escape")).file, note(".._.._escape.txt"));
    EXPECT_FALSE(QFileInfo::exists(dir.root() + s("/escape.txt")));
    writeFile(defaultNote(), "d");
    // The default note cannot be renamed.
    EXPECT_EQ(store.RenameNote(defaultNote(), s("x")).outcome,
              NoteStore::RenameOutcome::DefaultNote);
}

TEST_F(NoteStoreTest, DeletingMovesTheNoteToTheTrashAndUnpinsIt) {
    writeFile(note("Old.txt"), "bye");
    writeFile(defaultNote(), "d");
    setup.notespinned = s("old|Keep");
    // Deleting goes through Shell::moveToTrash, leaving the freedesktop files/ and info/ entries,
    // and drops the pin matching "old" ignoring case.
    EXPECT_EQ(store.DeleteNote(note("Old.txt")), NoteStore::DeleteOutcome::Deleted);
    EXPECT_FALSE(QFileInfo::exists(note("Old.txt")));
    EXPECT_EQ(readFile(shell.trash() + s("files/Old.txt")), "bye");
    const QByteArray info = readFile(shell.trash() + s("info/Old.txt.trashinfo"));
    EXPECT_TRUE(info.startsWith("[Trash Info]")) << info.constData();
    EXPECT_EQ(setup.notespinned, s("Keep"));

    EXPECT_EQ(store.DeleteNote(defaultNote()), NoteStore::DeleteOutcome::DefaultNote);
    // A note already gone, or a path outside the notes folder, reports Failed.
    EXPECT_EQ(store.DeleteNote(note("Old.txt")), NoteStore::DeleteOutcome::Failed);
    EXPECT_EQ(store.DeleteNote(dir.root() + s("/elsewhere.txt")), NoteStore::DeleteOutcome::Failed);
    EXPECT_TRUE(QFileInfo::exists(defaultNote()));
}

TEST_F(NoteStoreTest, PinningTogglesIgnoringCaseAndSaves) {
    bool pinned = false;
    // Toggling flips the pin and reports its new state through the out parameter; the second call,
    // in other case, removes the same pin.
    EXPECT_TRUE(store.TogglePinnedNote(s("Plan"), pinned));
    EXPECT_TRUE(pinned);
    EXPECT_TRUE(store.TogglePinnedNote(s("plan"), pinned));
    EXPECT_FALSE(pinned);
    EXPECT_EQ(setup.notespinned, QString());
    // The default note and a blank title cannot be pinned, return false and do not save: two saves
    // in all.
    EXPECT_FALSE(store.TogglePinnedNote(s("Notes"), pinned));
    EXPECT_FALSE(store.TogglePinnedNote(s(" "), pinned));
    EXPECT_EQ(settingsSaved, 2);
}

TEST_F(NoteStoreTest, SearchRowsCarryHitsAndTheListSourceRows) {
    writeFile(defaultNote(), "ababab");
    writeFile(note("Two.txt"), "x\n\tAB here\n");
    writeFile(note("None.txt"), "nothing");
    // "ab" is counted ignoring case; None.txt has no hit and is left out.
    const std::vector<TMyNoteItem> rows = store.search(s("ab"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, s("Notes"));
    EXPECT_EQ(rows[0].hitcount, 3);
    // More than one hit adds a count to the description; one hit shows the trimmed hit line alone.
    EXPECT_EQ(rows[0].Description(), s("ababab  (3 hits)"));
    EXPECT_EQ(rows[1].hitline, s("AB here"));
    EXPECT_EQ(rows[1].searchtext, s("ab"));
    EXPECT_EQ(rows[1].Description(), s("AB here"));
    // An empty search lists every note, the default first.
    EXPECT_EQ(store.search(QString()).size(), 3u);
    EXPECT_EQ(store.notes().size(), 3u);
    EXPECT_TRUE(store.notes()[0].isdefault);
    EXPECT_EQ(store.defaultNotePath(), defaultNote());
}

} // namespace
} // namespace lorvanta
