/*
 * Tests the Linux shell integration against a temporary XDG tree and a private session bus.
 * applicationsFor must list the desktop entries that declare a file's type, with the configured
 * default first and hidden entries left out. openWith must start an entry with the file, and
 * properties are offered and shown only while a file manager owns its bus name. The fixture points
 * every XDG variable into its temporary folder, then writes the entries, a default list and a
 * sample file before any test runs. The editor entry runs a small shell script that writes its
 * argument to a file, so a launch can be observed.
 */
#include "platform/linux/linuxshell.h"
#include "testsupport.h"

#include <QDBusConnection>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lorvanta::platform {
namespace {

using test::s;

// The desktop's applications in a temporary XDG tree: an editor that is the
// user's default for plain text, a viewer that also lists the type, one
// for images only, and a hidden one.
class FileShellTest : public ::testing::Test {
protected:
    // Members are constructed before this body runs, so the guards record each variable's earlier
    // value before the body changes it.
    FileShellTest() {
        qputenv("XDG_DATA_HOME", (root() + s("/data")).toUtf8());
        // The system folder stays for the MIME database; its entries may be listed too.
        qputenv("XDG_DATA_DIRS", (root() + s("/system:/usr/share")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (root() + s("/config")).toUtf8());
        qputenv("XDG_CONFIG_DIRS", (root() + s("/sysconfig")).toUtf8());
        // Cleared so that the machine's own desktop name plays no part in the lookup.
        qputenv("XDG_CURRENT_DESKTOP", "");
        const QString opener = root() + s("/opener");
        // The script writes its first argument to "opened" in its own folder, and the launch test
        // waits for that file.
        test::writeFile(opener, "#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/opened\"\n");
        // Only the owner may read, write and run it; the execute bit lets the entry start it.
        QFile(opener).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        entry(s("/data/applications/editor.desktop"), "Editor", opener, "text/plain;");
        entry(s("/system/applications/viewer.desktop"), "Viewer", s("true"), "text/plain;");
        entry(s("/system/applications/pictures.desktop"), "Pictures", s("true"), "image/png;");
        entry(s("/system/applications/secret.desktop"), "Secret", s("true"), "text/plain;",
              "NoDisplay=true\n");
        // Names the editor as the default for plain text, which is why it must come first in the
        // list.
        test::writeFile(root() + s("/config/mimeapps.list"),
                        "[Default Applications]\ntext/plain=editor.desktop\n");
        test::writeFile(root() + s("/work/notes.txt"), "hello\n");
    }

    QString root() const { return dir.path(); }
    // Writes a minimal desktop entry. "%f" in Exec marks where a single file's path goes, and
    // `extra` appends further keys.
    void entry(const QString& path, const char* name, const QString& exec, const char* types,
               const char* extra = "") {
        test::writeFile(root() + path, QByteArray("[Desktop Entry]\nType=Application\nName=") +
                                           name + "\nExec=" + exec.toUtf8() +
                                           " %f\nMimeType=" + types + "\n" + extra);
    }

    test::EnvGuard env[5] = {test::EnvGuard("XDG_DATA_HOME"), test::EnvGuard("XDG_DATA_DIRS"),
                             test::EnvGuard("XDG_CONFIG_HOME"), test::EnvGuard("XDG_CONFIG_DIRS"),
                             test::EnvGuard("XDG_CURRENT_DESKTOP")};
    QTemporaryDir dir;
    LinuxShell shell;
};

TEST_F(FileShellTest, OpenWithListsTheApplicationsOfTheTypeDefaultFirst) {
    const QList<Shell::Application> apps = shell.applicationsFor(root() + s("/work/notes.txt"));
    QStringList names;
    for (const Shell::Application& a : apps)
        names << a.name;
    ASSERT_FALSE(apps.isEmpty());
    EXPECT_EQ(names.first(), s("Editor"));
    EXPECT_TRUE(names.contains(s("Viewer")));
    EXPECT_FALSE(names.contains(s("Pictures"))); // another type
    EXPECT_FALSE(names.contains(s("Secret")));   // NoDisplay
    EXPECT_TRUE(apps.first().isDefault);
    EXPECT_EQ(apps.first().id, s("editor.desktop"));
    // Exactly one entry is marked as the default.
    EXPECT_EQ(std::count_if(apps.begin(), apps.end(), [](const auto& a) { return a.isDefault; }),
              1);
}

TEST_F(FileShellTest, OpenWithStartsTheEntryWithTheFile) {
    const QString file = root() + s("/work/notes.txt");
    ASSERT_TRUE(shell.openWith(s("editor.desktop"), file));
    const QString marker = root() + s("/opened");
    // The program runs in the background, so the test polls until the marker file has content.
    ASSERT_TRUE(test::waitUntil([&] { return QFile(marker).size() > 0; }));
    // trimmed drops the newline that echo adds.
    EXPECT_EQ(test::readFile(marker).trimmed(), file.toUtf8());
    // An id with no desktop entry fails.
    EXPECT_FALSE(shell.openWith(s("missing.desktop"), file));
}

// The file manager's properties window, as a desktop offers it on the bus.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public Q_SLOTS:
    // Records the URIs of each call and ignores the second argument.
    void ShowItemProperties(const QStringList& uris, const QString&) { shown << uris; }
};

// Properties are offered only while a file manager owns its name on the
// session bus (a private one here).
TEST(FileShellProperties, ShownByTheFileManagerWhenOneIsThere) {
    test::PrivateBus bus;
    // The test is skipped where dbus-daemon is not installed.
    if (!bus.installed()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_FALSE(bus.address().isEmpty());
    test::EnvGuard guard("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    LinuxShell shell;
    // No one owns the file manager name yet, so properties are not offered.
    EXPECT_FALSE(shell.offersProperties());

    // A second connection to the same bus plays the file manager. It is named so it can be
    // disconnected at the end.
    QDBusConnection manager = QDBusConnection::connectToBus(bus.address(), s("file manager"));
    FakeFileManager fake;
    ASSERT_TRUE(manager.registerObject(s("/org/freedesktop/FileManager1"), &fake,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(manager.registerService(s("org.freedesktop.FileManager1")));
    EXPECT_TRUE(shell.offersProperties());
    EXPECT_TRUE(shell.showProperties(s("/tmp/a file.txt")));
    ASSERT_TRUE(test::waitUntil([&] { return !fake.shown.isEmpty(); }));
    // The path reaches the file manager as a file URI, with its space percent-encoded.
    EXPECT_EQ(fake.shown, QStringList{s("file:///tmp/a%20file.txt")});
    QDBusConnection::disconnectFromBus(s("file manager"));
}

} // namespace
} // namespace lorvanta::platform

#include "fileshell_test.moc"
