// The notes monitor on the real inotify watch: notes changed, added, renamed
// and deleted by child processes are reported within two seconds, the
// launcher's own writes are not, and it follows a moved default note. The
// coalescing and a lost-changes overflow run on the fake watch, where the
// changes arrive exactly as given.

#include "core/settings/setup.h"
#include "core/util/seams.h"
#include "notes/monitor/notesmonitor.h"
#include "notes/store/notestore.h"
#include "platform/fake/fakefolderwatch.h"
#include "platform/linux/inotifywatch.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTest>

namespace lorvanta {
namespace {

using platform::FolderChange;
using test::s;
using test::writeFile;

// The requirement: a change by another program shows within two seconds.
constexpr int kWithin = 2000;

// What the monitor reported, in order.
struct Reports {
    explicit Reports(NotesMonitor& monitor) {
        QObject::connect(&monitor, &NotesMonitor::noteChanged,
                         [this](const QString& file) { changed << file; });
        QObject::connect(&monitor, &NotesMonitor::notesListChanged, [this] { ++lists; });
    }
    void clear() {
        changed.clear();
        lists = 0;
    }
    QStringList changed;
    int lists = 0;
};

// Runs `command` through sh as another program would; its changes are on
// disk when it returns.
void outside(const QString& command) {
    QProcess sh;
    sh.start(s("sh"), {s("-c"), command});
    ASSERT_TRUE(sh.waitForFinished(30000));
    ASSERT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
}

QString quoted(const QString& path) {
    return u'\'' + path + u'\'';
}

struct NotesMonitorTest : ::testing::Test {
    NotesMonitorTest() {
        setup.notesmonitor = true;
        writeFile(defaultNote(), "default\r\n");
        writeFile(note("Plan.txt"), "plan\r\n");
    }
    QString note(const char* name) const { return dir.path() + s("notes/") + s(name); }
    QString defaultNote() const { return dir.file(s("notes.txt")); }

    test::TempDataFolder dir;
    lorvanta::Setup setup;
    SystemClock clock;
    NoteStore store{setup, dir.path(), dir.fake.platform().shell, clock};
    platform::InotifyWatch watch;
    NotesMonitor monitor{store, watch};
    Reports reports{monitor};
};

TEST_F(NotesMonitorTest, ChangesByAnotherProgramAreReportedWithinTwoSeconds) {
    ASSERT_TRUE(watch.valid());
    monitor.start();
    ASSERT_TRUE(monitor.isActive());

    // Written in place; replaced by an editor's rename-over (the notes stay
    // the same set, so the list is not reported); the default note.
    const struct {
        const char* what;
        QString command;
        QString file;
    } writes[] = {
        {"appended", s("echo x >> ") + quoted(note("Plan.txt")), note("Plan.txt")},
        {"replaced",
         s("echo y > ") + quoted(note("Plan.txt~")) + s(" && mv ") + quoted(note("Plan.txt~")) +
             u' ' + quoted(note("Plan.txt")),
         note("Plan.txt")},
        {"default note", s("echo z >> ") + quoted(defaultNote()), defaultNote()},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        reports.clear();
        outside(w.command);
        EXPECT_TRUE(QTest::qWaitFor([&] { return reports.changed.contains(w.file); }, kWithin));
        EXPECT_EQ(reports.changed, QStringList{w.file});
        EXPECT_EQ(reports.lists, 0);
    }

    // Added, renamed, deleted: the list.
    const struct {
        const char* what;
        QString command;
    } names[] = {
        {"added", s("echo new > ") + quoted(note("New.txt"))},
        {"renamed", s("mv ") + quoted(note("New.txt")) + u' ' + quoted(note("Old.txt"))},
        {"deleted", s("rm ") + quoted(note("Old.txt"))},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.what);
        reports.clear();
        outside(n.command);
        EXPECT_TRUE(QTest::qWaitFor([&] { return reports.lists > 0; }, kWithin));
    }
    // Files that are no notes are not reported.
    reports.clear();
    outside(s("echo a > ") + quoted(note("todo.md")) + s(" && mkdir ") + quoted(note("sub.txt")) +
            s(" && echo b >> ") + quoted(note("Plan.txt")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reports.changed.isEmpty(); }, kWithin));
    EXPECT_EQ(reports.changed, QStringList{note("Plan.txt")});
    EXPECT_EQ(reports.lists, 0);
}

// The launcher's own save is not reported; another program's change right
// after it is.
TEST_F(NotesMonitorTest, TheLaunchersOwnWritesAreNotReported) {
    monitor.start();
    monitor.expectWrite(note("Plan.txt"));
    ASSERT_TRUE(store.AddToNote(s("plan: from the launcher")).added);
    monitor.expectWrite(defaultNote());
    ASSERT_TRUE(store.AddToNote(s("to the default note")).added);
    // A note the launcher creates joins the list without a report.
    monitor.expectWrite(note("Made.txt"));
    ASSERT_TRUE(store.CreateNoteFile(s("Made"), s("text")).created);

    // A change of another note afterwards marks when the launcher's events
    // have all been seen.
    writeFile(note("Marker.txt"), "m");
    outside(s("echo x >> ") + quoted(note("Marker.txt")));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return reports.changed.contains(note("Marker.txt")); }, kWithin));
    EXPECT_FALSE(reports.changed.contains(note("Plan.txt")))
        << reports.changed.join(u' ').toStdString();
    EXPECT_FALSE(reports.changed.contains(defaultNote()));
    EXPECT_FALSE(reports.changed.contains(note("Made.txt")));

    // The announcement covered one write: the next one by another program
    // is reported.
    reports.clear();
    outside(s("echo y >> ") + quoted(note("Plan.txt")));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return reports.changed.contains(note("Plan.txt")); }, kWithin));
}

TEST_F(NotesMonitorTest, StopEndsWatchingAndASettingOrLocationIsFollowed) {
    setup.notesmonitor = false;
    monitor.start();
    EXPECT_FALSE(monitor.isActive());
    EXPECT_EQ(watch.count(), 0);

    setup.notesmonitor = true;
    monitor.start();
    EXPECT_EQ(watch.count(), 2);
    monitor.stop();
    EXPECT_FALSE(monitor.isActive());
    EXPECT_EQ(watch.count(), 0);
    outside(s("echo x >> ") + quoted(note("Plan.txt")));
    // Nothing is watched, so nothing can come; the events are given a
    // moment anyway.
    QTest::qWait(300);
    EXPECT_TRUE(reports.changed.isEmpty());

    // Without a notes folder yet: it is watched once it is made.
    const QString elsewhere = dir.root() + s("/elsewhere/");
    QDir().mkpath(elsewhere);
    setup.noteslocation = elsewhere + s("mine.txt");
    monitor.start();
    EXPECT_EQ(watch.count(), 1);
    outside(s("echo a > ") + quoted(elsewhere + s("mine.txt")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reports.changed.contains(elsewhere + s("mine.txt")); },
                                kWithin));
    reports.clear();
    outside(s("mkdir ") + quoted(elsewhere + s("notes")) + s(" && echo b > ") +
            quoted(elsewhere + s("notes/First.txt")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reports.lists > 0; }, kWithin));
    reports.clear();
    outside(s("echo c >> ") + quoted(elsewhere + s("notes/First.txt")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return reports.changed.contains(elsewhere + s("notes/First.txt")); }, kWithin));
    // The old place is no longer watched.
    EXPECT_FALSE(reports.changed.contains(note("Plan.txt")));
}

// A burst of writes is one report; lost changes report every note and the
// list. The fake watch hands the changes over as given.
TEST(NotesMonitorFake, BurstsAreCoalescedAndAnOverflowReportsEverything) {
    test::TempDataFolder dir;
    lorvanta::Setup setup;
    setup.notesmonitor = true;
    SystemClock clock;
    NoteStore store(setup, dir.path(), dir.fake.platform().shell, clock);
    writeFile(dir.file(s("notes.txt")), "d");
    writeFile(dir.path() + s("notes/A.txt"), "a");
    platform::FakeFolderWatch watch;
    NotesMonitor monitor(store, watch);
    Reports reports(monitor);
    monitor.start();
    const QString notes = dir.path() + s("notes/");
    EXPECT_EQ(watch.folders, (QSet<QString>{dir.path(), notes}));

    for (int i = 0; i < 50; ++i)
        watch.happen({FolderChange::Kind::Modified, notes, s("A.txt"), false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.changed.isEmpty(); }, kWithin));
    QTest::qWait(50);
    EXPECT_EQ(reports.changed, QStringList{notes + s("A.txt")});
    EXPECT_EQ(reports.lists, 0);

    reports.clear();
    watch.happen({FolderChange::Kind::Overflow, {}, {}, false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.lists > 0; }, kWithin));
    EXPECT_EQ(reports.changed, (QStringList{dir.file(s("notes.txt")), notes + s("A.txt")}));

    // Reports stop with the monitor, even for changes already gathered.
    reports.clear();
    watch.happen({FolderChange::Kind::Modified, notes, s("A.txt"), false});
    monitor.stop();
    QTest::qWait(400);
    EXPECT_TRUE(reports.changed.isEmpty());
}

} // namespace
} // namespace lorvanta
