/*
 * Tests LinuxSystem against fakes, with no real system services touched. Power, logout and
 * session-lock requests go to a private D-Bus daemon. Fake logind, session and screen saver
 * objects serve that daemon from a worker thread and append each call they receive to a shared
 * CallLog, which the test thread drains and compares. Desktop tools are replaced by shell scripts
 * on a private $PATH that write their arguments to files. Memory, trash and display-server facts
 * are checked against files the tests write or against this machine.
 */
#include "platform/linux/linuxsystem.h"
#include "testsupport.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace lorvanta::platform;
using lorvanta::test::EnvGuard;
using lorvanta::test::PrivateBus;
using lorvanta::test::readFile;
using lorvanta::test::s;
using lorvanta::test::writeFile;

namespace {

// The calls the fake services received, in order, from their own thread.
class CallLog {
public:
    // Called on the service thread while take() runs on the test thread, so both lock the same
    // mutex.
    void add(const QString& call) {
        QMutexLocker lock(&mutex_);
        calls_ << call;
    }
    // Returns everything recorded so far and leaves the log empty, so each check sees only the
    // calls made since the previous take().
    QStringList take() {
        QMutexLocker lock(&mutex_);
        return std::exchange(calls_, {});
    }

private:
    QMutex mutex_;
    QStringList calls_;
};

// A logind manager that records what it is asked; it refuses when told to.
class FakeLogin : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    explicit FakeLogin(CallLog& log) : log_(log) {}
    // Set by the test thread and read on the service thread while a call is handled, hence atomic.
    std::atomic<bool> refuse = false;

public Q_SLOTS:
    void PowerOff(bool interactive) { note(QStringLiteral("PowerOff"), interactive); }
    void Reboot(bool interactive) { note(QStringLiteral("Reboot"), interactive); }
    void Suspend(bool interactive) { note(QStringLiteral("Suspend"), interactive); }
    void Hibernate(bool interactive) { note(QStringLiteral("Hibernate"), interactive); }
    void TerminateSession(const QString& id) { note(QStringLiteral("TerminateSession"), id); }
    void LockSession(const QString& id) { note(QStringLiteral("LockSession"), id); }
    void LockSessions() { note(QStringLiteral("LockSessions"), QString()); }
    // Logs "self" only when asked about this test process's pid. Any pid gets the same session
    // path, whose object reports the Id s42.
    QDBusObjectPath GetSessionByPID(uint pid) {
        note(QStringLiteral("GetSessionByPID"), pid == uint(::getpid()) ? s("self") : s("other"));
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/login1/session/s42"));
    }

private:
    // The call is logged before any refusal, so refused requests still show up in the log. The
    // error reply goes back to the caller in place of the slot's normal reply.
    void note(const QString& method, const QVariant& argument) {
        log_.add(method + u'(' + argument.toString() + u')');
        if (refuse) sendErrorReply(QDBusError::AccessDenied, QStringLiteral("refused"));
    }
    CallLog& log_;
};

// Exported with its properties at the path GetSessionByPID returns. The expected calls that follow
// a pid lookup carry s42, the Id it reports.
class FakeSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(QString Id READ id)
public:
    QString id() const { return QStringLiteral("s42"); }
};

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    explicit FakeScreenSaver(CallLog& log) : log_(log) {}

public Q_SLOTS:
    // Logs the requested state as "true" or "false" and always reports success.
    bool SetActive(bool on) {
        log_.add(u"SetActive(" + QVariant(on).toString() + u')');
        return true;
    }

private:
    CallLog& log_;
};

// Bus names of the fakes' own choosing; setup() hands them to LinuxSystem in place of the usual
// service names.
const QString kLoginName = QStringLiteral("org.lorvanta.test.login1");
const QString kScreenSaverName = QStringLiteral("org.lorvanta.test.ScreenSaver");

// A private D-Bus daemon with fake logind and screen saver services under
// made-up names, served from a thread of their own so that the blocking
// calls of the code under test can be answered.
class FakeBusTest : public ::testing::Test {
protected:
    // Skips rather than fails when no dbus-daemon is available. The fakes are moved to thread_
    // before it starts so that their slots run there while the test thread blocks in LinuxSystem.
    // The names are claimed only after every object path is registered.
    void SetUp() override {
        if (!bus_.installed()) GTEST_SKIP() << "dbus-daemon is not installed";
        address_ = bus_.address();
        ASSERT_FALSE(address_.isEmpty());

        // The connection name includes the bus address, so each fixture instance opens its own
        // connection instead of reusing an earlier one.
        QDBusConnection bus = QDBusConnection::connectToBus(address_, connectionName());
        ASSERT_TRUE(bus.isConnected());
        for (QObject* o : {static_cast<QObject*>(&login_), static_cast<QObject*>(&session_),
                           static_cast<QObject*>(&screenSaver_)})
            o->moveToThread(&thread_);
        thread_.start();
        ASSERT_TRUE(bus.registerObject(s("/org/freedesktop/login1"), &login_,
                                       QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerObject(s("/org/freedesktop/login1/session/s42"), &session_,
                                       QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(bus.registerObject(s("/org/freedesktop/ScreenSaver"), &screenSaver_,
                                       QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(kLoginName));
        ASSERT_TRUE(bus.registerService(kScreenSaverName));
    }

    // address_ stays empty when SetUp skipped early, and then no connection was opened. The thread
    // is stopped and joined here because it is destroyed before the fake objects it serves.
    void TearDown() override {
        if (!address_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName());
        thread_.quit();
        thread_.wait();
    }

    QString connectionName() const { return s("fake services ") + address_; }

    // Points LinuxSystem at the private bus and the fakes' names, leaving the other settings at
    // their defaults.
    LinuxSystemSetup setup() const {
        LinuxSystemSetup setup;
        setup.busAddress = address_;
        setup.loginService = kLoginName;
        setup.screenSaverService = kScreenSaverName;
        return setup;
    }

    QTemporaryDir dir_;
    PrivateBus bus_;
    QString address_;
    // Declared before login_ and screenSaver_ because both bind a reference to it during
    // construction.
    CallLog log_;
    FakeLogin login_{log_};
    FakeSession session_;
    FakeScreenSaver screenSaver_{log_};
    QThread thread_;
    // Held for the whole test, since the tests set and unset XDG_SESSION_ID.
    EnvGuard sessionId_{"XDG_SESSION_ID"};
};

// Each power action must reach logind with interactive set to false. LogOut terminates the session
// named by XDG_SESSION_ID. When that variable is unset, LogOut first asks logind for this
// process's session and then terminates s42.
TEST_F(FakeBusTest, PowerActionsAskLogindWithoutInteraction) {
    LinuxSystem system(setup());
    const struct {
        PowerAction action;
        const char* sessionId;
        QStringList calls;
    } cases[] = {
        {PowerAction::PowerOff, "c7", {s("PowerOff(false)")}},
        {PowerAction::Reboot, "c7", {s("Reboot(false)")}},
        {PowerAction::Suspend, "c7", {s("Suspend(false)")}},
        {PowerAction::Hibernate, "c7", {s("Hibernate(false)")}},
        {PowerAction::LogOut, "c7", {s("TerminateSession(c7)")}},
        {PowerAction::LogOut, nullptr, {s("GetSessionByPID(self)"), s("TerminateSession(s42)")}},
    };
    for (const auto& c : cases) {
        // Each case sets or clears the variable itself, because a case without a session id must
        // not inherit the previous case's "c7".
        c.sessionId ? qputenv("XDG_SESSION_ID", c.sessionId) : qunsetenv("XDG_SESSION_ID");
        EXPECT_TRUE(system.power(c.action)) << c.calls.join(u' ').toStdString();
        EXPECT_EQ(log_.take(), c.calls);
    }
}

// A refused call still reaches the fake and is logged, yet counts as a failure. A service name
// nobody owns, or a socket path that does not exist, fails without any fake hearing of it, so the
// log stays empty.
TEST_F(FakeBusTest, RefusalsAndMissingServicesAreFailures) {
    login_.refuse = true;
    qputenv("XDG_SESSION_ID", "c7");
    EXPECT_FALSE(LinuxSystem(setup()).power(PowerAction::PowerOff));
    EXPECT_FALSE(LinuxSystem(setup()).lockSession());
    EXPECT_EQ(log_.take(), (QStringList{s("PowerOff(false)"), s("LockSession(c7)")}));

    LinuxSystemSetup absent = setup();
    absent.loginService = s("org.lorvanta.test.nobody");
    EXPECT_FALSE(LinuxSystem(absent).power(PowerAction::Reboot));
    LinuxSystemSetup noBus = setup();
    noBus.busAddress = s("unix:path=") + dir_.filePath(s("no-bus-here"));
    EXPECT_FALSE(LinuxSystem(noBus).power(PowerAction::Reboot));
    EXPECT_TRUE(log_.take().isEmpty());
}

// Same session choice as LogOut: the environment's id when present, otherwise the session logind
// reports for this pid.
TEST_F(FakeBusTest, LockSessionLocksTheCallersSession) {
    LinuxSystem system(setup());
    qputenv("XDG_SESSION_ID", "c7");
    EXPECT_TRUE(system.lockSession());
    EXPECT_EQ(log_.take(), QStringList{s("LockSession(c7)")});
    qunsetenv("XDG_SESSION_ID");
    EXPECT_TRUE(system.lockSession());
    EXPECT_EQ(log_.take(), (QStringList{s("GetSessionByPID(self)"), s("LockSession(s42)")}));
}

// $PATH holds only the test's own stand-ins for the desktop tools.
class ToolTest : public FakeBusTest {
protected:
    // GTEST_SKIP and fatal assertions in the base SetUp only leave that function, so this check
    // stops the rest of SetUp from running after them. From here on $PATH holds only bin_, so a
    // tool exists only once tool() has written it.
    void SetUp() override {
        FakeBusTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        qputenv("PATH", QFile::encodeName(bin_.path()));
        qputenv("DISPLAY", ":79");
    }

    // A stand-in that records its arguments into out/NAME.
    void tool(const QString& name) {
        const QString file = bin_.filePath(name);
        const QByteArray out = QFile::encodeName(dir_.filePath(name));
        writeFile(file, "#!/bin/sh\necho \"$@\" > '" + out + ".tmp' && /bin/mv '" + out +
                            ".tmp' '" + out + "'\n");
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
    }

    // Polls every 10 ms for up to 20 seconds, since the tool may still be running after
    // LinuxSystem returns. The trim drops echo's trailing newline.
    QString toolRan(const QString& name) {
        const QString file = dir_.filePath(name);
        QDeadlineTimer deadline(20000);
        while (!QFileInfo::exists(file) && !deadline.hasExpired())
            QThread::msleep(10);
        return QString::fromUtf8(readFile(file).trimmed());
    }

    EnvGuard path_{"PATH"}, display_{"DISPLAY"};
    QTemporaryDir bin_;
};

// With no xdg-screensaver on $PATH the service is asked to SetActive(true). Once the tool exists
// it is run with "activate" and the service receives nothing.
TEST_F(ToolTest, ScreenSaverStartsByToolElseByTheService) {
    LinuxSystem system(setup());
    EXPECT_TRUE(system.startScreenSaver());
    EXPECT_EQ(log_.take(), QStringList{s("SetActive(true)")});

    tool(s("xdg-screensaver"));
    EXPECT_TRUE(system.startScreenSaver());
    EXPECT_EQ(toolRan(s("xdg-screensaver")), s("activate"));
    EXPECT_TRUE(log_.take().isEmpty());
}

// monitorOff fails both without xset and without DISPLAY, and succeeds only with both present,
// running "xset dpms force off".
TEST_F(ToolTest, MonitorOffNeedsXsetAndADisplay) {
    LinuxSystem system(setup());
    EXPECT_FALSE(system.monitorOff());
    tool(s("xset"));
    qunsetenv("DISPLAY");
    EXPECT_FALSE(system.monitorOff());
    qputenv("DISPLAY", ":79");
    EXPECT_TRUE(system.monitorOff());
    EXPECT_EQ(toolRan(s("xset")), s("dpms force off"));
}

// The report tells which display server the launcher's windows run on:
// under a Wayland session the X11 plugin means XWayland.
TEST(LinuxSystemFacts, TheDisplayServerOfTheLaunchersWindows) {
    // The platform plugin name and whether the session is Wayland decide the name. xcb maps to X11
    // outside Wayland and to XWayland under it. Both Wayland plugins map to Wayland, offscreen
    // keeps its own name, and an empty plugin gives "none".
    const struct {
        const char* platform;
        bool underWayland;
        const char* server;
    } cases[] = {
        {"xcb", false, "X11"},
        {"xcb", true, "XWayland"},
        {"wayland", true, "Wayland"},
        {"wayland-egl", true, "Wayland"},
        {"offscreen", false, "offscreen"},
        {"", false, "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayServerName(s(c.platform), c.underWayland), s(c.server))
            << c.platform << " " << c.underWayland;
    // This test runs without a display connection.
    EXPECT_EQ(LinuxSystem().sessionFacts().displayServer, s("none"));
}

TEST(LinuxSystemFacts, MemoryFromMeminfo) {
    QTemporaryDir dir;
    // Expected values are in kB and compared as bytes, so 2048 kB must come back as 2097152.
    // Without MemAvailable, available is MemFree + Buffers + Cached = 100 + 20 + 3 = 123, and
    // SwapCached's 999 is not counted. A file without MemTotal, or an empty file, gives no result.
    const struct {
        const char* name;
        QByteArray text;
        std::optional<std::pair<quint64, quint64>> kB;
    } cases[] = {
        {"current kernel",
         "MemTotal:       16318844 kB\nMemFree:         1181628 kB\nMemAvailable:    9216404 kB\n"
         "Buffers:          612404 kB\n",
         std::pair<quint64, quint64>{16318844, 9216404}},
        {"without MemAvailable",
         "MemTotal: 2048 kB\nMemFree: 100 kB\nBuffers: 20 kB\nCached: 3 kB\nSwapCached: 999 kB\n",
         std::pair<quint64, quint64>{2048, 123}},
        {"without MemTotal", "MemFree: 100 kB\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        LinuxSystemSetup setup;
        setup.meminfoFile = dir.filePath(QString::fromLatin1(c.name));
        writeFile(setup.meminfoFile, c.text);
        const auto memory = LinuxSystem(setup).memory();
        ASSERT_EQ(memory.has_value(), c.kB.has_value()) << c.name;
        if (!memory) continue;
        EXPECT_EQ(memory->totalBytes, c.kB->first * 1024) << c.name;
        EXPECT_EQ(memory->availableBytes, c.kB->second * 1024) << c.name;
    }
    // A meminfo file that cannot be read yields no value rather than zeros.
    LinuxSystemSetup missing;
    missing.meminfoFile = dir.filePath(s("not-there"));
    EXPECT_FALSE(LinuxSystem(missing).memory().has_value());
}

// Reads the machine's own meminfo through the default setup.
TEST(LinuxSystemFacts, MemoryOfThisMachineIsPlausible) {
    const auto memory = LinuxSystem().memory();
    ASSERT_TRUE(memory.has_value());
    EXPECT_GT(memory->totalBytes, quint64(0));
    EXPECT_LE(memory->availableBytes, memory->totalBytes);
}

TEST(LinuxSystemFacts, Ipv4AddressesLeaveOutLoopback) {
    // Passes when the list is empty. Otherwise every entry must parse as IPv4 and none may be a
    // 127. loopback address.
    for (const QString& address : LinuxSystem().ipv4Addresses()) {
        const QHostAddress ip(address);
        EXPECT_EQ(ip.protocol(), QAbstractSocket::IPv4Protocol) << address.toStdString();
        EXPECT_FALSE(address.startsWith(u"127.")) << address.toStdString();
    }
}

// The trash is placed under a temporary XDG_DATA_HOME. It holds a hidden file, a tree with a
// directory left read-and-enter only, and links to a folder and a file outside it. info has six
// .trashinfo entries, one of them an orphan, while files holds five entries; the expected count is
// 6. Afterwards both folders and directorysizes must be gone, and the link targets must be
// untouched.
TEST(LinuxSystemTrash, EmptyingRemovesEveryItemAndNothingOutside) {
    EnvGuard dataHome("XDG_DATA_HOME");
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(s("data"))));
    const QString trash = dir.filePath(s("data/Trash"));
    const QString outside = dir.filePath(s("outside"));
    writeFile(outside + s("/keep.txt"), "keep");

    writeFile(trash + s("/files/a.txt"), "a");
    writeFile(trash + s("/files/.hidden"), "h");
    writeFile(trash + s("/files/tree/deep/locked/x.txt"), "x");
    QFile::setPermissions(trash + s("/files/tree/deep/locked"),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(QFile::link(outside, trash + s("/files/folder-link")));
    ASSERT_TRUE(QFile::link(outside + s("/keep.txt"), trash + s("/files/file-link")));
    for (const char* name : {"a.txt", ".hidden", "tree", "folder-link", "file-link", "orphan"})
        writeFile(trash + s("/info/") + QString::fromLatin1(name) + s(".trashinfo"),
                  "[Trash Info]\n");
    writeFile(trash + s("/directorysizes"), "1 2 tree\n");

    LinuxSystem system;
    EXPECT_EQ(system.emptyTrash(), std::optional<int>(6));
    EXPECT_TRUE(
        QDir(trash + s("/files"))
            .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_TRUE(
        QDir(trash + s("/info"))
            .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_FALSE(QFileInfo::exists(trash + s("/directorysizes")));
    EXPECT_EQ(readFile(outside + s("/keep.txt")), QByteArray("keep"));

    // A second emptying finds nothing, and a trash folder that no longer exists also reports 0
    // rather than no value.
    EXPECT_EQ(system.emptyTrash(), std::optional<int>(0));
    QDir(trash).removeRecursively();
    EXPECT_EQ(system.emptyTrash(), std::optional<int>(0));
}

// When Trash/files is a symbolic link, emptying reports no value and the directory it points to
// keeps its contents.
TEST(LinuxSystemTrash, LinkedTrashFoldersAreNotFollowed) {
    QTemporaryDir dir;
    writeFile(dir.filePath(s("elsewhere/precious.txt")), "mine");
    QDir().mkpath(dir.filePath(s("Trash")));
    ASSERT_TRUE(QFile::link(dir.filePath(s("elsewhere")), dir.filePath(s("Trash/files"))));
    LinuxSystemSetup setup;
    setup.trashFolder = dir.filePath(s("Trash"));
    EXPECT_FALSE(LinuxSystem(setup).emptyTrash().has_value());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(s("elsewhere/precious.txt"))));
}

} // namespace

#include "linuxsystem_test.moc"
