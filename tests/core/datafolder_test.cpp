/*
 * Checks how DataFolder picks the data folder: a LORVANTA_HOME variable first, then a lorvanta.ini
 * beside the program, then "Lorvanta" inside the platform's config folder, falling back to the
 * program folder when there is no config folder. It also checks that the path is fixed at
 * construction and always ends with one slash, and that folders are created only when asked, with
 * mode 0700 for new ones and the user's mode kept for existing ones. Every case runs against a
 * FakePlatform inside a temporary folder. The last test checks the reason check() gives when a
 * folder cannot be used.
 */
#include "core/datafolder.h"
#include "smalldisk.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace lorvanta {
namespace {

// How LORVANTA_HOME is set: absent, empty, a path, or a path with a trailing slash.
enum class Home { Unset, Empty, Plain, TrailingSlash };
enum class Expect { Home, Program, Config };

struct Case {
    const char* what;
    Home home;
    bool portableIni;
    bool hasConfig;
    DataFolder::Create create;
    Expect expect;
};

TEST(DataFolder, ChoosesTheFolderInOrder) {
    using C = DataFolder::Create;
    const Case cases[] = {
        {"home beats portable and config", Home::Plain, true, true, C::IfMissing, Expect::Home},
        {"home with trailing slash", Home::TrailingSlash, false, true, C::IfMissing, Expect::Home},
        {"home is not created on Never", Home::Plain, false, true, C::Never, Expect::Home},
        {"empty home counts as unset", Home::Empty, false, true, C::IfMissing, Expect::Config},
        {"portable ini beats config", Home::Unset, true, true, C::IfMissing, Expect::Program},
        {"config folder by default", Home::Unset, false, true, C::IfMissing, Expect::Config},
        {"config is not created on Never", Home::Unset, false, true, C::Never, Expect::Config},
        {"no config folder", Home::Unset, false, false, C::IfMissing, Expect::Program},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDataFolder data;
        platform::FakePlatform& fake = data.fake;
        // Cleared so that only the variable this case sets can take part.
        fake.variables.clear();
        const QString home = data.root() + QStringLiteral("/profiles/one");
        switch (c.home) {
        case Home::Unset:
            break;
        case Home::Empty:
            fake.variables.insert(QStringLiteral("LORVANTA_HOME"), QString());
            break;
        case Home::Plain:
            fake.variables.insert(QStringLiteral("LORVANTA_HOME"), home);
            break;
        case Home::TrailingSlash:
            fake.variables.insert(QStringLiteral("LORVANTA_HOME"), home + u'/');
            break;
        }
        if (c.portableIni)
            test::writeFile(data.programFolder() + QStringLiteral("lorvanta.ini"), "");
        // Clearing the config folder makes the config choice unavailable, so the table expects the
        // program folder.
        if (!c.hasConfig) fake.configFolder.clear();

        QString expected;
        switch (c.expect) {
        case Expect::Home:
            expected = home + u'/';
            break;
        case Expect::Program:
            expected = data.programFolder();
            break;
        case Expect::Config:
            expected = fake.configFolder + QStringLiteral("/Lorvanta/");
            break;
        }
        // Absent beforehand, so its presence afterwards shows DataFolder made it.
        ASSERT_FALSE(c.expect != Expect::Program && QFileInfo::exists(expected));

        const DataFolder folder(fake.platform().environment, c.create);
        EXPECT_EQ(folder.path(), expected);
        EXPECT_TRUE(folder.path().endsWith(u'/'));
        EXPECT_EQ(folder.file(QStringLiteral("lorvanta.ini")),
                  expected + QStringLiteral("lorvanta.ini"));
        // The chosen folder is a directory afterwards exactly when IfMissing was asked for, or
        // when it is the program folder, which already exists.
        EXPECT_EQ(QFileInfo(expected).isDir(),
                  c.create == C::IfMissing || c.expect == Expect::Program);
    }
}

// The folder is chosen once, at construction. Setting LORVANTA_HOME and adding a portable ini
// afterwards does not change path().
TEST(DataFolder, IsWorkedOutOnceAtConstruction) {
    test::TempDataFolder data;
    data.fake.variables.clear();
    const DataFolder folder(data.fake.platform().environment, DataFolder::Create::Never);
    const QString first = folder.path();

    test::writeFile(data.programFolder() + QStringLiteral("lorvanta.ini"), "");
    data.fake.variables.insert(QStringLiteral("LORVANTA_HOME"), data.root());
    EXPECT_EQ(folder.path(), first);
    EXPECT_EQ(first, data.fake.configFolder + QStringLiteral("/Lorvanta/"));
}

// at() collapses doubled slashes and "..", adds exactly one trailing slash, and creates nothing.
TEST(DataFolder, FixedFolderGetsOneTrailingSlash) {
    const struct {
        QStringView given, path;
    } cases[] = {
        {u"/srv/lorvanta", u"/srv/lorvanta/"},
        {u"/srv/lorvanta/", u"/srv/lorvanta/"},
        {u"/srv//x/../lorvanta", u"/srv/lorvanta/"},
    };
    for (const auto& c : cases) {
        const DataFolder folder = DataFolder::at(c.given.toString());
        EXPECT_EQ(folder.path(), c.path) << c.given.toString().toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder.path()));
    }
}

// Returns the permission bits along with the setuid, setgid and sticky bits; a failing stat is
// reported as a test failure.
int modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return int(st.st_mode & 07777);
}

// The folder and the folders made above it are the user's alone; folders
// that were there keep their mode.
TEST(DataFolder, AFolderItMakesIsOnlyTheUsers) {
    // A umask of 022 would give new folders 0755, so a result of 0700 shows DataFolder sets the
    // mode itself.
    const mode_t oldMask = ::umask(022);
    test::TempDataFolder data;
    data.fake.variables.clear();
    ASSERT_TRUE(QDir().mkpath(data.root() + QStringLiteral("/home")));
    data.fake.configFolder = data.root() + QStringLiteral("/home/.config");
    const DataFolder folder(data.fake.platform().environment);
    EXPECT_EQ(folder.path(), data.root() + QStringLiteral("/home/.config/Lorvanta/"));
    EXPECT_EQ(modeOf(folder.path()), 0700);
    EXPECT_EQ(modeOf(data.fake.configFolder), 0700);
    EXPECT_EQ(modeOf(data.root() + QStringLiteral("/home")), 0755) << "it was there";
    EXPECT_TRUE(folder.check().ok()) << folder.check().detail().toStdString();

    ::chmod(QFile::encodeName(folder.path()).constData(), 0750);
    const DataFolder again(data.fake.platform().environment);
    EXPECT_EQ(modeOf(again.path()), 0750) << "a mode the user gave stays";
    ::umask(oldMask);
}

// A home folder that does not exist is not made (root would make it, owned
// by root); the check at start says which one is missing.
// covers: data folder | a folder that cannot be created was found out only at exit
TEST(DataFolder, AMissingHomeIsToldNotMade) {
    test::TempDataFolder data;
    data.fake.variables.clear();
    const QString home = data.root() + QStringLiteral("/gone");
    // Both home and config point into a folder that does not exist, so nothing may be created
    // under it.
    data.fake.homeFolder = home;
    data.fake.configFolder = home + QStringLiteral("/.config");
    const DataFolder folder(data.fake.platform().environment);
    EXPECT_FALSE(QFileInfo::exists(home));
    const IoStatus check = folder.check();
    EXPECT_FALSE(check.ok());
    EXPECT_TRUE(check.detail().contains(QStringLiteral("the home folder ") + home +
                                        QStringLiteral(" does not exist")))
        << check.detail().toStdString();
    // The detail starts with the data folder path and a colon, and then names the missing home
    // folder.
    EXPECT_TRUE(check.detail().startsWith(home + QStringLiteral("/.config/Lorvanta: ")));
}

// What the check at start finds, case by case; it leaves nothing behind.
TEST(DataFolder, TheCheckAtStartSaysWhyAFolderCannotBeUsed) {
    test::TempDataFolder data;
    const QString plain = data.root() + QStringLiteral("/plain");
    ASSERT_TRUE(QDir().mkpath(plain));
    const QString file = data.root() + QStringLiteral("/afile");
    test::writeFile(file, "x");
    const QString missing = data.root() + QStringLiteral("/missing");
    const QString mounted = data.root() + QStringLiteral("/disk");
    ASSERT_TRUE(QDir().mkpath(mounted));
    // A small mounted disk that can be switched between writable and read-only; the disk cases
    // skip when it cannot be mounted.
    test::SmallDisk disk(mounted);

    const struct {
        const char* what;
        QString folder;
        bool readOnly;
        const char* reason; // empty: usable
    } cases[] = {
        {"a folder", plain, false, ""},
        {"a file", file, false, "Not a directory"},
        {"nothing", missing, false, "No such file or directory"},
        {"a writable disk", mounted, false, ""},
        {"a read-only disk", mounted, true, "Read-only file system"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The disk's cases come last.
        if (c.folder == mounted) {
            if (!disk.mounted()) GTEST_SKIP() << disk.whyNot().toStdString();
            ASSERT_TRUE(disk.setReadOnly(c.readOnly));
        }
        const IoStatus check = DataFolder::at(c.folder).check();
        // An empty reason means usable with an empty detail; otherwise the detail is "<folder>:
        // <reason>", using the system's error text.
        EXPECT_EQ(check.ok(), !*c.reason) << check.detail().toStdString();
        EXPECT_EQ(check.detail(),
                  *c.reason ? c.folder + QStringLiteral(": ") + QString::fromLatin1(c.reason)
                            : QString());
        // The check may write a probe file into a usable folder, but it must not leave it behind.
        if (QFileInfo(c.folder).isDir()) {
            const QStringList left =
                QDir(c.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            EXPECT_TRUE(left.isEmpty()) << "no probe file is left";
        }
    }
}

} // namespace
} // namespace lorvanta
