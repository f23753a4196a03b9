// Who may read what the program keeps: each file it makes in the data folder
// is the user's alone, a mode or owner the user gave a file survives every
// save, a backup is as private as what it copies, and nothing is written
// through a link left under the temporary name.

#include "core/corestate.h"
#include "core/ini/atomicfile.h"
#include "testsupport.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

using namespace lorvanta;
using lorvanta::test::readFile;
using lorvanta::test::s;
using lorvanta::test::TempDataFolder;
using lorvanta::test::writeFile;

namespace {

// The usual umask of a desktop session, whatever the test runner had.
struct Umask {
    explicit Umask(mode_t mask) : old(::umask(mask)) {}
    ~Umask() { ::umask(old); }
    mode_t old;
};

struct stat statOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

int modeOf(const QString& path) {
    return int(statOf(path).st_mode & 07777);
}

void setMode(const QString& path, int mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

} // namespace

// lorvanta.ini holds the history; its backups, the default note's backup
// and every other file saved there are made 0600.
// covers: permissions | lorvanta.ini, which holds the history, was readable by other users
TEST(Permissions, FilesTheProgramMakesAreOnlyTheUsers) {
    const Umask usual(022);
    TempDataFolder dir;
    const DataFolder folder = DataFolder::at(dir.path());
    CoreState core(folder, dir.fake.platform());
    core.file.ReadSettings(false);
    writeFile(dir.file(s("notes.txt")), "secret");
    setMode(dir.file(s("notes.txt")), 0600);

    ASSERT_TRUE(core.file.WriteSettings(false).ok());
    core.file.BackupDataFiles(true);
    ASSERT_TRUE(writeFileAtomically(dir.file(s("scancache.dat")), "cache").ok());

    for (const char* name : {"lorvanta.ini", "lorvanta.ini.bak", "notes.txt.bak", "scancache.dat"})
        EXPECT_EQ(modeOf(dir.file(s(name))), 0600) << name;
    // What others read (desktop entries, a file the user saves a clip to)
    // follows the umask, as any program's files do.
    ASSERT_TRUE(writeFileAtomically(dir.file(s("entry.desktop")), "x", {}, kSharedFileMode).ok());
    EXPECT_EQ(modeOf(dir.file(s("entry.desktop"))), 0644);
}

// A mode the user chose stays through every later save, wider or narrower.
TEST(Permissions, ASaveKeepsTheModeTheUserGaveTheFile) {
    const Umask usual(022);
    for (const int mode : {0640, 0644, 0660, 0604}) {
        SCOPED_TRACE(mode);
        TempDataFolder dir;
        const DataFolder folder = DataFolder::at(dir.path());
        CoreState core(folder, dir.fake.platform());
        core.file.ReadSettings(false);
        ASSERT_TRUE(core.file.WriteSettings(false).ok());
        const QString ini = dir.file(s("lorvanta.ini"));
        setMode(ini, mode);
        core.setup.maxvisible += 1;
        ASSERT_TRUE(core.file.WriteSettings(false).ok());
        EXPECT_EQ(modeOf(ini), mode);
        const QByteArray saved = "maxvisible=" + QByteArray::number(core.setup.maxvisible);
        EXPECT_TRUE(readFile(ini).contains(saved));
    }
}

// notes.txt.bak is a copy of the note and as private as it: new, or over an
// older copy that was readable by everyone.
// covers: permissions | notes.txt.bak was copied 0644 from a 0600 note
TEST(Permissions, ABackupIsAsPrivateAsWhatItCopies) {
    const Umask usual(022);
    const struct {
        int source;
        int oldBackup; // 0: none yet
        int backup;
    } cases[] = {{0600, 0, 0600}, {0600, 0644, 0600}, {0640, 0, 0640}, {0644, 0600, 0644}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.source << " over " << c.oldBackup);
        TempDataFolder dir;
        const QString note = dir.file(s("notes.txt")), bak = dir.file(s("notes.txt.bak"));
        writeFile(note, "my note");
        setMode(note, c.source);
        if (c.oldBackup) {
            writeFile(bak, "older");
            setMode(bak, c.oldBackup);
        }
        ASSERT_TRUE(copyFileAtomically(note, bak).ok());
        EXPECT_EQ(readFile(bak), QByteArray("my note"));
        EXPECT_EQ(modeOf(bak), c.backup);
    }
}

// Root saving a user's files (sudo, a system service) leaves them the user's:
// same owner, group and mode, for a save and for a backup copy.
TEST(Permissions, SavesAsRootKeepTheUsersOwnership) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const Umask usual(022);
    TempDataFolder dir;
    const uid_t user = 4321;
    const gid_t group = 4322;
    const QString ini = dir.file(s("lorvanta.ini")), bak = dir.file(s("lorvanta.ini.bak"));
    writeFile(ini, "[Setup]\n");
    ASSERT_EQ(::chown(QFile::encodeName(ini).constData(), user, group), 0);
    setMode(ini, 0640);

    ASSERT_TRUE(writeFileAtomically(ini, "[Setup]\nmaxvisible=3\n").ok());
    ASSERT_TRUE(copyFileAtomically(ini, bak).ok());
    for (const QString& file : {ini, bak}) {
        SCOPED_TRACE(file.toStdString());
        const struct stat st = statOf(file);
        EXPECT_EQ(st.st_uid, user);
        EXPECT_EQ(st.st_gid, group);
        EXPECT_EQ(int(st.st_mode & 07777), 0640);
    }
}

// A link under the temporary name (left by someone, or by another program)
// is replaced, not written through: the file it points at is untouched.
TEST(Permissions, ALinkUnderTheTemporaryNameIsNotFollowed) {
    const Umask usual(022);
    TempDataFolder dir;
    const QString theirs = dir.root() + s("/theirs.txt");
    const QString ini = dir.file(s("lorvanta.ini"));
    writeFile(theirs, "theirs");
    setMode(theirs, 0644);
    for (const bool targetExists : {false, true}) {
        SCOPED_TRACE(targetExists ? "over a file" : "a new file");
        if (targetExists) writeFile(ini, "old");
        ASSERT_TRUE(QFile::link(theirs, atomicTempPath(ini)));
        ASSERT_TRUE(writeFileAtomically(ini, "mine").ok());
        EXPECT_EQ(readFile(ini), QByteArray("mine"));
        EXPECT_EQ(readFile(theirs), QByteArray("theirs"));
        EXPECT_EQ(modeOf(theirs), 0644);
        EXPECT_FALSE(QFileInfo(ini).isSymLink());
    }
}
