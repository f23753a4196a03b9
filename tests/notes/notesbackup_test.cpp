// The notes' zip backups on real files: what an archive holds (read back
// with libzip and tested by the unzip program), when one is due, the
// signature file, the rotation, the log, and what a full disk, a read-only
// folder or a folder that cannot be made leave behind.

#include "core/settings/setup.h"
#include "core/util/notices.h"
#include "core/util/seams.h"
#include "notes/backup/backuplog.h"
#include "notes/backup/backupsignature.h"
#include "notes/backup/notesbackup.h"
#include "notes/backup/zipwriter.h"
#include "notes/store/notestore.h"
#include "smalldisk.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <functional>

namespace lorvanta {
namespace {

using test::readFile;
using test::s;
using test::setModified;
using test::writeFile;

// The archive tested by another program: `unzip -t` reads every entry and
// checks its checksum.
QString unzipTest(const QString& archive) {
    QProcess unzip;
    unzip.start(s("unzip"), {s("-t"), archive});
    if (!unzip.waitForFinished(30000)) return s("unzip did not finish");
    const QString out = QString::fromLocal8Bit(unzip.readAllStandardOutput());
    if (unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0)
        return s("unzip failed: ") + out + QString::fromLocal8Bit(unzip.readAllStandardError());
    return out.contains(s("No errors detected")) ? QString() : out;
}

// The method of every entry as `unzip -v` lists it ("Defl" for deflate).
QStringList unzipMethods(const QString& archive) {
    QProcess unzip;
    unzip.start(s("unzip"), {s("-v"), archive});
    unzip.waitForFinished(30000);
    QStringList methods;
    const QStringList lines = QString::fromLocal8Bit(unzip.readAllStandardOutput()).split(u'\n');
    for (const QString& line : lines) {
        const QStringList fields = line.simplified().split(u' ');
        if (fields.size() >= 8 && fields[0].toLongLong() > 0 && fields.last().contains(u'.'))
            methods << fields[1].section(u':', 0, 0);
    }
    return methods;
}

struct NotesBackupTest : ::testing::Test {
    NotesBackupTest() { notices::takePending(); }
    ~NotesBackupTest() override { notices::takePending(); }

    QString note(const QString& name) const { return dir.path() + s("notes/") + name; }
    QString defaultNote() const { return dir.file(s("notes.txt")); }
    QStringList backupNames() const {
        QStringList names;
        for (const QString& path : backup.ListBackups())
            names << QFileInfo(path).fileName();
        return names;
    }
    QString log() const { return QString::fromUtf8(readFile(dir.file(s("exelog.txt")))); }
    void later(qint64 seconds) { clock.set(clock.now().addSecs(seconds)); }

    test::TempDataFolder dir;
    lorvanta::Setup setup;
    // Near the real time: archives' ages are their files' write times.
    FixedClock clock{QDateTime::currentDateTime()};
    NoteStore store{setup, dir.path(), dir.fake.platform().shell, clock};
    NotesBackup backup{setup, store, dir.path(), clock};
};

TEST_F(NotesBackupTest, AnArchiveHoldsEveryNoteDeflatedAndReadsBackWhole) {
    const QByteArray text = QByteArray("buy milk\r\n").repeated(200);
    writeFile(defaultNote(), "\xEF\xBB\xBFthe default note\r\n" + text);
    writeFile(note(s("Plan.txt")), text + "plan");
    writeFile(note(s("shop.TXT")), text + "shop");
    writeFile(note(s("empty.txt")), QByteArray());
    // Not notes: another kind of file, a sub-folder's note, a link.
    writeFile(note(s("readme.md")), "no");
    writeFile(note(s("old/inner.txt")), "no");
    ASSERT_TRUE(QFile::link(note(s("Plan.txt")), note(s("link.txt"))));

    ASSERT_TRUE(backup.BackupNotes(true, NotesBackup::kKeep, NotesBackup::kMinAgeDays))
        << backup.lastError().toStdString();
    const QStringList archives = backup.ListBackups();
    ASSERT_EQ(archives.size(), 1);
    EXPECT_EQ(QFileInfo(archives[0]).fileName(),
              s("notes-") + clock.now().toString(s("yyyy-MM-dd_hhmmss")) + s(".zip"));
    EXPECT_EQ(unzipTest(archives[0]), QString());
    // Every entry with bytes is deflated (unzip lists the empty one apart).
    EXPECT_EQ(unzipMethods(archives[0]), QStringList(3, s("Defl")));

    // By name ignoring case ("." before "/"); the default note at the top level.
    const std::vector<ZipEntry> entries = readZipArchive(archives[0]);
    ASSERT_EQ(entries.size(), 4u);
    const QStringList names{s("notes.txt"), s("notes/empty.txt"), s("notes/Plan.txt"),
                            s("notes/shop.TXT")};
    const QStringList files{defaultNote(), note(s("empty.txt")), note(s("Plan.txt")),
                            note(s("shop.TXT"))};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_EQ(entries[size_t(i)].name, names[i]);
        EXPECT_EQ(entries[size_t(i)].data, readFile(files[i]));
        EXPECT_EQ(entries[size_t(i)].modified.toSecsSinceEpoch() / 2,
                  QFileInfo(files[i]).lastModified().toSecsSinceEpoch() / 2);
    }
    EXPECT_EQ(checkZipArchive(archives[0]), 4);

    // The signature of what was packed: 32 lowercase hex digits, no line end.
    const QByteArray sig = readFile(backup.signatureFile());
    EXPECT_EQ(sig, signatureOf(backup.CollectNotes()).toUtf8());
    EXPECT_TRUE(QRegularExpression(s("^[0-9a-f]{32}$")).match(QString::fromLatin1(sig)).hasMatch());
    // Nothing left under a temporary name, nothing logged.
    EXPECT_EQ(QDir(backup.backupFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList({s("last-backup.sig"), QFileInfo(archives[0]).fileName()}));
    EXPECT_FALSE(QFileInfo::exists(dir.file(s("exelog.txt"))));
    EXPECT_TRUE(notices::takePending().isEmpty());
}

TEST_F(NotesBackupTest, TheSignatureNamesSizesAndDosTimesOfTheNotes) {
    const QDateTime when(QDate(2026, 3, 9), QTime(14, 5, 7));
    writeFile(defaultNote(), "12345");
    writeFile(note(s("b.txt")), "ab");
    writeFile(note(s("A.txt")), "");
    for (const QString& f : {defaultNote(), note(s("b.txt")), note(s("A.txt"))})
        setModified(f, when);
    const quint32 dos = (46u << 25) | (3u << 21) | (9u << 16) | (14u << 11) | (5u << 5) | 3u;
    const QString text = s("notes.txt|5|%1\nnotes/A.txt|0|%1\nnotes/b.txt|2|%1\n").arg(dos);
    EXPECT_EQ(signatureText(backup.CollectNotes()), text);
    EXPECT_EQ(signatureOf(backup.CollectNotes()),
              QString::fromLatin1(
                  QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex()));

    const struct {
        QDateTime time;
        quint32 dos;
    } times[] = {
        {QDateTime(QDate(1980, 1, 1), QTime(0, 0)), (1u << 21) | (1u << 16)},
        {QDateTime(QDate(2107, 12, 31), QTime(23, 59, 59)),
         (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u},
        {QDateTime(QDate(1979, 12, 31), QTime(23, 59)), 0},
        {QDateTime(QDate(2108, 1, 1), QTime(0, 0)), 0},
        {QDateTime(), 0},
    };
    for (const auto& t : times)
        EXPECT_EQ(dosDateTime(t.time), t.dos) << t.time.toString().toStdString();

    // Another editor's byte order mark, blanks or capitals still match; a
    // damaged file never does.
    const QString sig = s("0123456789abcdef0123456789abcdef");
    for (const char* bytes :
         {"0123456789abcdef0123456789abcdef", "  0123456789ABCDEF0123456789abcdef\r\n",
          "\xEF\xBB\xBF"
          "0123456789abcdef0123456789abcdef"})
        EXPECT_EQ(parseSignatureFile(bytes), sig) << bytes;
    for (const char* bytes :
         {"", "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdefa",
          "0123456789abcdef0123456789abcdeg", "0123456789abcdef 123456789abcdef"})
        EXPECT_EQ(parseSignatureFile(bytes), std::nullopt) << bytes;
}

// The check after a save: at most one archive per two days, and none while
// the notes are as they were at the last one.
TEST_F(NotesBackupTest, AnArchiveIsWrittenWhenTwoDaysPassedAndANoteChanged) {
    writeFile(note(s("Plan.txt")), "one");
    const QDateTime packedTime = QFileInfo(note(s("Plan.txt"))).lastModified();
    setup.backup = false;
    backup.NotesBackupCheck();
    EXPECT_TRUE(backupNames().isEmpty());

    setup.backup = true;
    backup.NotesBackupCheck();
    EXPECT_EQ(backupNames().size(), 1);

    // A second save within two days: no archive, even with the note changed.
    later(3600);
    writeFile(note(s("Plan.txt")), "two, longer");
    backup.NotesBackupCheck();
    EXPECT_FALSE(backup.BackupNotes(false, 10, 2)) << "the newest archive is younger than 2 days";
    EXPECT_EQ(backupNames().size(), 1);

    // Three days on with the notes as packed (same names, sizes and times):
    // still none.
    writeFile(note(s("Plan.txt")), "one");
    setModified(note(s("Plan.txt")), packedTime);
    later(3 * 24 * 3600);
    backup.NotesBackupCheck();
    EXPECT_EQ(backupNames().size(), 1);

    // Changed, and two more days since that check: a second archive.
    const QByteArray packed = readFile(backup.signatureFile());
    writeFile(note(s("Plan.txt")), "three");
    later(2 * 24 * 3600 + 60);
    backup.NotesBackupCheck();
    EXPECT_EQ(backupNames().size(), 2);
    EXPECT_NE(readFile(backup.signatureFile()), packed);

    // A new run learns the last time from the newest archive, written now.
    NotesBackup next(setup, store, dir.path(), clock);
    clock.set(QDateTime::currentDateTime().addSecs(24 * 3600));
    writeFile(note(s("Plan.txt")), "four");
    next.NotesBackupCheck();
    EXPECT_EQ(backupNames().size(), 2);
}

// The eleventh archive removes the oldest; what is not an archive stays.
TEST_F(NotesBackupTest, TheTenNewestArchivesAreKept) {
    writeFile(defaultNote(), "n");
    writeFile(dir.file(s("notes-backup/readme.txt")), "mine");
    writeFile(dir.file(s("notes-backup/other.zip")), "mine");
    QStringList written;
    for (int i = 0; i < 11; ++i) {
        later(1);
        writeFile(defaultNote(), QByteArray::number(i));
        ASSERT_TRUE(backup.BackupNotes(true, 10, 2)) << backup.lastError().toStdString();
        written << QFileInfo(backup.ListBackups().constLast()).fileName();
        EXPECT_EQ(backupNames().size(), std::min(i + 1, 10));
    }
    EXPECT_EQ(backupNames(), written.mid(1));
    EXPECT_EQ(readFile(dir.file(s("notes-backup/readme.txt"))), "mine");
    EXPECT_EQ(readFile(dir.file(s("notes-backup/other.zip"))), "mine");
    EXPECT_EQ(readZipArchive(backup.ListBackups().constLast())[0].data, "10");

    // An archive of the same second is not replaced; a crash's temporary
    // file is no archive and is replaced by the next one.
    const QByteArray newest = readFile(backup.ListBackups().constLast());
    EXPECT_FALSE(backup.BackupNotes(true, 10, 2));
    EXPECT_EQ(readFile(backup.ListBackups().constLast()), newest);
    later(1);
    const QString next = backup.backupFolder() + s("notes-") +
                         clock.now().toString(s("yyyy-MM-dd_hhmmss")) + s(".zip");
    writeFile(next + s(".tmp"), "half an archive");
    EXPECT_EQ(backupNames().size(), 10);
    ASSERT_TRUE(backup.BackupNotes(true, 10, 2));
    EXPECT_FALSE(QFileInfo::exists(next + s(".tmp")));
    EXPECT_EQ(unzipTest(next), QString());
}

TEST_F(NotesBackupTest, LogLinesAreAppendedAfterOneByteOrderMark) {
    const QString file = dir.file(s("exelog.txt"));
    const QDateTime when(QDate(2026, 3, 9), QTime(14, 5, 59));
    EXPECT_EQ(logLine(when, s("first")), s("09-Mar-2026 14:05 -> first"));
    ASSERT_TRUE(appendLogLine(file, when, s("first")));
    ASSERT_TRUE(appendLogLine(file, when.addDays(300), s("two\nlines")));
    EXPECT_EQ(readFile(file), "\xEF\xBB\xBF"
                              "09-Mar-2026 14:05 -> first\n03-Jan-2027 14:05 -> two lines\n");
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}

// A backup that cannot be written says so once, logs why, and leaves the
// older archives and the signature as they were.
TEST_F(NotesBackupTest, AFailedBackupSaysSoAndKeepsTheOlderOnes) {
    writeFile(defaultNote(), "kept");
    ASSERT_TRUE(backup.BackupNotes(true, 10, 2)) << backup.lastError().toStdString();
    const QString older = backup.ListBackups().constFirst();
    const QByteArray olderBytes = readFile(older);
    const QByteArray sig = readFile(backup.signatureFile());

    // The disk's own tmpfs under the backup folder: full, then read-only.
    const QString folder = backup.backupFolder();
    const QString saved = dir.root() + s("/saved/");
    QDir().mkpath(saved);
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        ASSERT_TRUE(QFile::rename(folder + name, saved + name));
    test::SmallDisk disk(folder);
    if (!disk.mounted()) GTEST_SKIP() << disk.whyNot().toStdString();
    for (const QString& name : QDir(saved).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(saved + name, folder + name));

    // Notes that do not compress, bigger than the disk's room.
    QByteArray noise(64 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char& c : noise)
        c = char(generator.bounded(256));
    writeFile(note(s("noise.txt")), noise);
    const struct {
        const char* what;
        std::function<bool()> breakIt;
        const char* logged;
    } cases[] = {
        {"full disk", [&] { return disk.fill(); }, "No space left on device"},
        {"read-only folder", [&] { return disk.setReadOnly(true); }, "Read-only file system"},
    };
    int failures = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.breakIt());
        later(1);
        EXPECT_FALSE(backup.BackupNotes(true, 10, 2));
        EXPECT_FALSE(backup.lastError().isEmpty());
        EXPECT_EQ(backup.ListBackups(), QStringList{older});
        EXPECT_EQ(readFile(older), olderBytes);
        EXPECT_EQ(unzipTest(older), QString());
        EXPECT_EQ(readFile(backup.signatureFile()), sig);
        EXPECT_TRUE(QDir(folder).entryList({s("*.tmp")}, QDir::Files | QDir::Hidden).isEmpty());
        ++failures;
        const QStringList lines = log().split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), failures);
        EXPECT_TRUE(lines.last().contains(s(" -> Notes backup failed: ")))
            << lines.last().toStdString();
        EXPECT_TRUE(lines.last().contains(s(c.logged)) ||
                    lines.last().contains(s("could not write")))
            << lines.last().toStdString();
    }
    // The user heard of it; not at every failed save.
    const QList<notices::Notice> told = notices::takePending();
    ASSERT_GE(told.size(), 1);
    EXPECT_LE(told.size(), 2);
    EXPECT_TRUE(told[0].text.contains(folder)) << told[0].text.toStdString();
    later(1);
    EXPECT_FALSE(backup.BackupNotes(true, 10, 2));
    EXPECT_TRUE(notices::takePending().isEmpty());

    // Room again: the next backup is written and the older one stays.
    ASSERT_TRUE(disk.setReadOnly(false));
    disk.free();
    later(1);
    ASSERT_TRUE(backup.BackupNotes(true, 10, 2)) << backup.lastError().toStdString();
    EXPECT_EQ(backup.ListBackups().size(), 2);
    EXPECT_EQ(backup.ListBackups().constFirst(), older);
    EXPECT_EQ(unzipTest(backup.ListBackups().constLast()), QString());
}

// Where the backup folder cannot even be made (a file has its name): logged
// and told, the notes untouched. Needs no mount.
TEST_F(NotesBackupTest, ABackupFolderThatCannotBeMadeIsLogged) {
    writeFile(defaultNote(), "kept");
    writeFile(dir.file(s("notes-backup")), "a file");
    EXPECT_FALSE(backup.BackupNotes(true, 10, 2));
    EXPECT_TRUE(readFile(dir.file(s("exelog.txt"))).startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(log().contains(s(" -> Notes backup failed: could not create the folder ") +
                               backup.backupFolder()))
        << log().toStdString();
    EXPECT_EQ(notices::takePending().size(), 1);
    EXPECT_EQ(readFile(defaultNote()), "kept");
    EXPECT_EQ(readFile(dir.file(s("notes-backup"))), "a file");
}

} // namespace
} // namespace lorvanta
