// The launcher window with its subsystems attached, as the program builds
// them: notes from the input box and in the list, expansion reading notes,
// the clipboard history captured from the real clipboard (offscreen) and
// its rows, and text typed into the window in front through the recording
// key sender.

#include "core/expand/expansion.h"
#include "notes/window/noteswindow.h"
#include "pane/list/resultlist.h"
#include "pane/resultpane.h"
#include "smalldisk.h"
#include "subsystemsfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

using namespace lorvanta;
using lorvanta::test::readFile;
using lorvanta::test::s;
using lorvanta::test::waitUntil;

using lorvanta::test::SubsystemsTest;

TEST_F(SubsystemsTest, NotesAreWrittenFromTheInputListedAndReadByExpansion) {
    run(s("-n buy milk"));
    EXPECT_TRUE(readFile(dir.file(s("notes.txt"))).contains("buy milk"));
    run(s("-an groceries: eggs"));
    EXPECT_TRUE(readFile(dir.file(s("notes/groceries.txt"))).contains("eggs"));

    // Expansion reads a note by its name.
    EXPECT_EQ(window->engine().expander.InjectNotes(s("list: $N groceries$")).trimmed(),
              s("list: eggs"));

    keyword("nl", "$NOTELIST$");
    EXPECT_GE(rowsFor("nl").indexOf(s("groceries")), 0) << rowsFor("nl").join(u" | ").toStdString();

    // Enter on a note opens it in the notes window.
    const int row = rowOf(s("groceries"));
    ASSERT_GE(row, 0);
    window->pane().list().setCurrentRow(row);
    Q_EMIT window->pane().list().activated(row);
    NotesWindow* notes = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* n = qobject_cast<NotesWindow*>(w)) notes = n;
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->isVisible());
    EXPECT_EQ(notes->currentFile(), dir.file(s("notes/groceries.txt")));
}

// A named note written from the input is packed into the notes backup, at
// most once in two days.
TEST_F(SubsystemsTest, ANamedNoteWrittenIsBackedUp) {
    run(s("-an plan: buy milk"));
    const QDir backups(dir.file(s("notes-backup")));
    const QStringList archives = backups.entryList({s("notes-*.zip")}, QDir::Files);
    ASSERT_EQ(archives.size(), 1) << backups.entryList().join(u' ').toStdString();
    QProcess unzip;
    unzip.start(s("unzip"), {s("-l"), backups.filePath(archives[0])});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_TRUE(unzip.readAllStandardOutput().contains("notes/plan.txt"));
    EXPECT_TRUE(QFileInfo::exists(backups.filePath(s("last-backup.sig"))));
    run(s("-n plan: and eggs"));
    EXPECT_EQ(backups.entryList({s("notes-*.zip")}, QDir::Files), archives);
}

// Notes on a full disk: the toast names the note and the reason, and no
// "Notes are not available yet" is put over it.
// covers: notes | "-n" on a full disk said "Notes are not available yet" over the real error
TEST_F(SubsystemsTest, ANoteThatCannotBeSavedSaysWhy) {
    test::SmallDisk disk(dir.path());
    if (!disk.mounted()) GTEST_SKIP() << disk.whyNot().toStdString();
    ASSERT_TRUE(disk.fill());
    dir.fake.applications = {{s("ed.desktop"), s("Editor"), QString(), true}};
    const QString full = s(": No space left on device");
    const struct {
        const char* input;
        QString toast;
    } cases[] = {
        {"-n buy milk", s("Could not update the note: ") + dir.file(s("notes.txt")) + full},
        {"-an plan: buy milk", s("Could not create note plan") + full},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        run(s(c.input));
        EXPECT_EQ(window->lastToast(), c.toast);
    }
    EXPECT_TRUE(dir.fake.calls().filter(s("openWith")).isEmpty());
    disk.free();
    run(s("-n buy milk"));
    EXPECT_TRUE(readFile(dir.file(s("notes.txt"))).contains("buy milk"));
}

// A file dropped on the window becomes a keyword; on a read-only folder the
// toast says it is not saved, and it is saved with the next save.
TEST_F(SubsystemsTest, ADroppedKeywordThatCannotBeSavedSaysSo) {
    const QString file = dir.root() + s("/report.pdf");
    test::writeFile(file, "%PDF");
    test::SmallDisk disk(dir.path());
    if (!disk.mounted()) GTEST_SKIP() << disk.whyNot().toStdString();
    ASSERT_TRUE(disk.setReadOnly(true));
    window->addDroppedPath(file);
    EXPECT_EQ(window->lastToast(), s("Keyword report added but not saved: ") +
                                       dir.file(s("lorvanta.ini.saving: Read-only file system")));
    ASSERT_EQ(core.store.size(), 1);
    ASSERT_TRUE(disk.setReadOnly(false));
    ASSERT_TRUE(core.file.WriteSettings(false).ok());
    EXPECT_TRUE(readFile(dir.file(s("lorvanta.ini"))).contains("keywords=report"));
}

TEST_F(SubsystemsTest, CopiedTextBecomesAClipThatRowsRunAndDelete) {
    keyword("cb", "$CLIPBOARD$");
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(s("first copy"));
    ASSERT_TRUE(waitUntil([&] { return rowsFor("cb").contains(s("first copy")); }, 5000));
    clipboard->setText(s("second copy"));
    ASSERT_TRUE(waitUntil([&] { return rowsFor("cb").contains(s("second copy")); }, 5000));
    QStringList rows = rowsFor("cb");
    EXPECT_LT(rows.indexOf(s("second copy")), rows.indexOf(s("first copy"))) << "newest first";

    // Enter on the older clip puts it on the clipboard as the newest clip.
    int row = rowOf(s("first copy"));
    window->pane().list().setCurrentRow(row);
    Q_EMIT window->pane().list().activated(row);
    EXPECT_EQ(clipboard->text(), s("first copy"));
    rows = rowsFor("cb");
    EXPECT_LT(rows.indexOf(s("first copy")), rows.indexOf(s("second copy")));

    // Delete removes that clip and no other.
    row = rowOf(s("second copy"));
    Q_EMIT window->pane().list().deleteRow(row);
    rows = rowsFor("cb");
    EXPECT_FALSE(rows.contains(s("second copy")));
    EXPECT_TRUE(rows.contains(s("first copy")));
}

TEST_F(SubsystemsTest, TypingRowsSendTheirTextToTheWindowInFront) {
    keyword("say", "$SENDTEXT$");
    run(s("say h\u00e9"));
    scheduler.advance(5000);
    const QStringList typed = dir.fake.calls().filter(s("keyChar"));
    EXPECT_EQ(typed, (QStringList{s("keyChar h"), s("keyChar \u00e9")}))
        << dir.fake.calls().join(u'\n').toStdString();

    // Without synthetic input the row says so instead of pretending.
    dir.fake.keysAvailable = false;
    run(s("say h\u00e9"));
    scheduler.advance(5000);
    EXPECT_EQ(window->lastToast(), s("Typing into other windows is not available on this desktop"));
}

// A clip row says when it was copied: long time, " - ", short date; a
// copied command or calculation is still dated, or shows its result.
TEST_F(SubsystemsTest, ClipRowsShowWhenTheyWereCopied) {
    keyword("cb", "$CLIPBOARD$");
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QDateTime before = QDateTime::currentDateTime();
    for (const char* text : {"-w", "#2+3", "plain clip"}) {
        clipboard->setText(s(text));
        ASSERT_TRUE(waitUntil([&] { return rowsFor("cb").contains(s(text)); }, 5000)) << text;
    }
    const QDateTime after = QDateTime::currentDateTime();
    // Any second the clips could have been taken in.
    QStringList times;
    for (QDateTime t = before.addMSecs(-before.time().msec()); t <= after; t = t.addSecs(1))
        times << formatDateTime(t, s("tt - ddddd"), QLocale());
    ResultList& list = window->pane().list();
    for (const char* text : {"-w", "plain clip"}) {
        const int row = rowOf(s(text));
        ASSERT_GE(row, 0) << text;
        EXPECT_TRUE(times.contains(list.subtitle(row)))
            << text << ": " << list.subtitle(row).toStdString() << " not in "
            << times.join(u" | ").toStdString();
    }
    const int row = rowOf(s("#2+3"));
    ASSERT_GE(row, 0);
    EXPECT_TRUE(list.subtitle(row).startsWith(s("Calculator result: ")))
        << list.subtitle(row).toStdString();
}
