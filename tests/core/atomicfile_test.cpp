#include "core/ini/atomicfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace lorvanta;
using lorvanta::test::readFile;
using lorvanta::test::s;
using lorvanta::test::writeFile;

namespace {

constexpr char kTracedTarget[] = "LORVANTA_TRACED_SAVE";

// What the kernel was asked to do for one save, in order, as strace shows
// it (with -y every descriptor carries its path): the events that make a
// save durable, each named after the file or folder it touched.
QStringList saveEvents(const QString& log, const QString& target, const QString& folder) {
    const QString temp = atomicTempPath(target);
    QStringList events;
    for (const QString& line : log.split(u'\n')) {
        const bool sync = line.contains(s(" fsync(")) || line.contains(s(" fdatasync("));
        if (line.contains(s(" openat(")) && line.contains(u'"' + temp + u'"'))
            events << s("open temp");
        else if (sync && line.contains(u'<' + temp + u'>'))
            events << s("sync temp");
        else if (line.contains(s(" rename")) && line.contains(u'"' + temp + u'"') &&
                 line.contains(u'"' + target + u'"') && line.contains(s(") = 0")))
            events << s("rename");
        else if (sync && line.contains(u'<' + folder + u'>'))
            events << s("sync folder");
    }
    return events;
}

// The save that runs under strace: this same test program, started again
// with only the test below and the file to write in the environment.
TEST(AtomicSaveTraced, ChildWritesTheFileItIsGiven) {
    const QString target = qEnvironmentVariable(kTracedTarget);
    if (target.isEmpty()) GTEST_SKIP() << "runs only under the tracing test";
    ASSERT_TRUE(writeFileAtomically(target, "new contents").ok());
}

// A power cut right after a save must find the new file: its bytes are
// flushed before the rename, and the folder after it, since only then is
// the new name on disk. Behind a link, the link target's folder counts.
// covers: atomic saves | the folder was not flushed after the rename, so a power cut could lose the
// new name
TEST(AtomicSaveTraced, TheFolderIsFlushedAfterTheRename) {
    const QString strace = QStandardPaths::findExecutable(s("strace"));
    if (strace.isEmpty()) GTEST_SKIP() << "strace is not installed";
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    const QString plain = root + s("/plain/lorvanta.ini");
    const QString real = root + s("/synced/notes.txt");
    const QString link = root + s("/plain/notes.txt");
    writeFile(plain, "old");
    writeFile(real, "old");
    ASSERT_TRUE(QFile::link(real, link));

    const struct { QString given, written; } cases[] = {{plain, plain}, {link, real}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        const QString log = root + s("/strace.log");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kTracedTarget), c.given);
        // LeakSanitizer cannot run under a tracer and would fail the child.
        const QString asan = env.value(s("ASAN_OPTIONS"));
        env.insert(s("ASAN_OPTIONS"), (asan.isEmpty() ? asan : asan + u':') + s("detect_leaks=0"));
        child.setProcessEnvironment(env);
        child.start(strace, {s("-f"), s("-qq"), s("-y"), s("-o"), log, s("-e"),
                             s("trace=openat,fsync,fdatasync,rename,renameat,renameat2"),
                             QFileInfo(s("/proc/self/exe")).symLinkTarget(),
                             s("--gtest_filter=AtomicSaveTraced.ChildWritesTheFileItIsGiven")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString trace = QString::fromUtf8(readFile(log));
        if (child.exitCode() != 0 && !trace.contains(s("openat(")))
            GTEST_SKIP() << "strace cannot trace here: " << child.readAllStandardError().data();
        ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().data();
        EXPECT_EQ(readFile(c.written), QByteArray("new contents"));
        EXPECT_EQ(saveEvents(trace, c.written, QFileInfo(c.written).absolutePath()),
                  (QStringList{s("open temp"), s("sync temp"), s("rename"), s("sync folder")}))
            << trace.toStdString();
    }
}

// Start-up removes what killed saves of the program's own files left, and
// nothing else: not a temporary file whose original is missing (it may be
// the only copy), not names the program does not save, not links or folders.
// covers: atomic saves | a killed save's `.saving` file stayed
TEST(StaleSavingFiles, OnlyThoseOfOurOwnExistingFilesGo) {
    QTemporaryDir dir;
    const QString data = dir.path() + u'/';
    const char* const ours[] = {
        "lorvanta.ini",   "lorvanta.ini.bak",    "lorvanta.ini.migrate.backup.20502",
        "notes.txt",      "notes.txt.bak",       "c.dat",
        "scancache.dat",  "lorvanta-report.txt", "plugins/plugins.ini",
        "Apps/uwp.csv",   "Apps/index.dat",      "Apps/Some App.desktop",
        "notes/todo.txt", "notes/.hidden.txt",   "notes/Shout.TXT",
    };
    for (const char* name : ours) {
        writeFile(data + s(name), "kept");
        writeFile(data + s(name) + s(".saving"), "stale");
    }
    const char* const others[] = {
        "foo.saving",                 // no file of ours is called "foo"
        "lorvanta.ini.saving.saving", // nor "lorvanta.ini.saving"
        "c.dat.bak.saving",           //
        "notes/gone.txt.saving",      // its note is missing: maybe the only copy
        "notes/todo.md.saving",       // not a note
        "notes/sub/deep.txt.saving",  // notes are not in sub-folders
        "plugins/other.ini.saving",   // a plugin's own file
        "Apps/readme.saving",         //
        "LORVANTA.INI.saving",        // names are exact
    };
    writeFile(data + s("notes/sub/deep.txt"), "x");
    writeFile(data + s("plugins/other.ini"), "x");
    writeFile(data + s("LORVANTA.INI"), "x");
    writeFile(data + s("Apps/readme"), "x");
    for (const char* name : others)
        writeFile(data + s(name), "not ours");
    // A link under our name points at someone else's file, which stays.
    writeFile(dir.path() + s("/elsewhere"), "theirs");
    QFile::remove(data + s("notes.txt.bak.saving"));
    ASSERT_TRUE(QFile::link(dir.path() + s("/elsewhere"), data + s("notes.txt.bak.saving")));

    const QStringList removed = removeStaleSavingFiles(ownDataFiles(data));

    for (const char* name : ours) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readFile(data + s(name)), QByteArray("kept"));
        const bool isLink = QByteArray(name) == "notes.txt.bak";
        EXPECT_EQ(QFileInfo(data + s(name) + s(".saving")).exists(), isLink);
    }
    for (const char* name : others)
        EXPECT_EQ(readFile(data + s(name)), QByteArray("not ours")) << name;
    EXPECT_EQ(readFile(dir.path() + s("/elsewhere")), QByteArray("theirs"));
    EXPECT_EQ(removed.size(), qsizetype(std::size(ours)) - 1);
}

// A file saved through a link keeps its temporary file beside the target:
// that is where a stale one is looked for. A folder of that name stays.
TEST(StaleSavingFiles, BehindALinkTheTargetsFolderCounts) {
    QTemporaryDir dir;
    const QString data = dir.path() + s("/data/");
    const QString real = dir.path() + s("/synced/notes.txt");
    writeFile(real, "note");
    writeFile(real + s(".saving"), "stale");
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QFile::link(real, data + s("notes.txt")));
    writeFile(data + s("c.dat"), "clips");
    writeFile(data + s("c.dat.saving/inside"), "not ours");

    EXPECT_EQ(removeStaleSavingFiles(ownDataFiles(data)).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(real + s(".saving")));
    EXPECT_EQ(readFile(real), QByteArray("note"));
    EXPECT_TRUE(removeStaleSavingFiles(ownDataFiles(data)).isEmpty());
    EXPECT_EQ(readFile(data + s("c.dat.saving/inside")), QByteArray("not ours"));
}

} // namespace
