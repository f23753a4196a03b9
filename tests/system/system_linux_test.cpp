/*
 * Tests the Linux back ends against real system interfaces that are kept private to the test.
 * MPRIS player choice is tested over a dbus-daemon of the test's own, with two fake players. The
 * PulseAudio mixer is pointed at a socket that does not exist. The optical drive finder runs over
 * made-up sys and dev folders. The players run on a worker thread, so their slots can answer while
 * the test thread waits in blocking D-Bus calls. A mutex guards the players' state because the
 * test thread reads it.
 */
#include "platform/linux/mpris.h"
#include "platform/linux/opticaldrive.h"
#include "platform/linux/pulsemixer.h"
#include "testsupport.h"

#include <QDBusConnection>
#include <QDir>
#include <QMutex>
#include <QThread>
#include <gtest/gtest.h>

using namespace lorvanta::platform;
using lorvanta::test::EnvGuard;
using lorvanta::test::PrivateBus;
using lorvanta::test::s;
using lorvanta::test::writeFile;

namespace {

// A media player on the bus: it reports its playback status and notes the
// actions it receives.
class FakePlayer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ status)
public:
    explicit FakePlayer(QString status) : status_(std::move(status)) {}
    QString status() const {
        QMutexLocker lock(&mutex_);
        return status_;
    }
    void setStatus(const QString& status) {
        QMutexLocker lock(&mutex_);
        status_ = status;
    }
    // Returns the actions received since the last take and clears them, so each check sees only
    // the calls made after the one before it.
    QStringList take() {
        QMutexLocker lock(&mutex_);
        return std::exchange(calls_, {});
    }

public Q_SLOTS:
    void PlayPause() { note(s("PlayPause")); }
    void Stop() { note(s("Stop")); }
    void Next() { note(s("Next")); }
    void Previous() { note(s("Previous")); }

private:
    void note(const QString& call) {
        QMutexLocker lock(&mutex_);
        calls_ << call;
    }
    // Mutable so that the const status() getter can lock it.
    mutable QMutex mutex_;
    QString status_;
    QStringList calls_;
};

// Two players, alpha and beta, on a bus of the test's own, each on its own
// connection and served from a thread, so that the blocking calls of the
// code under test get their answers.
class MprisTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus_.installed()) GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_FALSE(bus_.address().isEmpty());
        // Both objects move before the thread starts, so the calls they receive run on that
        // thread's event loop, not on the blocked test thread.
        alpha_.moveToThread(&thread_);
        beta_.moveToThread(&thread_);
        thread_.start();
        serve(alpha_, s("org.mpris.MediaPlayer2.alpha"));
        serve(beta_, s("org.mpris.MediaPlayer2.beta"));
        // A name that only looks similar is no player.
        QDBusConnection other = QDBusConnection::connectToBus(bus_.address(), s("other"));
        ASSERT_TRUE(other.registerService(s("org.mpris.MediaPlayer3.gamma")));
    }
    void TearDown() override {
        // Dropping the named connections releases their bus names before the thread that serves
        // the players stops.
        for (const QString& name : {s("alpha"), s("beta"), s("other")})
            QDBusConnection::disconnectFromBus(name);
        thread_.quit();
        thread_.wait();
    }
    void serve(FakePlayer& player, const QString& name) {
        // The connection is named after the last dot part, for example alpha for
        // org.mpris.MediaPlayer2.alpha, which is the name TearDown and the tests disconnect.
        const QString connection = name.section(u'.', -1);
        QDBusConnection c = QDBusConnection::connectToBus(bus_.address(), connection);
        ASSERT_TRUE(c.isConnected());
        // Exports the slots as methods and PlaybackStatus as a property at the object path MPRIS
        // uses.
        ASSERT_TRUE(c.registerObject(s("/org/mpris/MediaPlayer2"), &player,
                                     QDBusConnection::ExportAllSlots |
                                         QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(c.registerService(name));
    }

    // Declared first, so it is destroyed after the thread and the players.
    PrivateBus bus_;
    FakePlayer alpha_{s("Paused")};
    FakePlayer beta_{s("Playing")};
    QThread thread_;
};

// Beta plays and alpha is paused, so beta gets the first action. Once beta stops, the paused alpha
// is chosen. With both stopped, alpha still wins by coming first by name.
TEST_F(MprisTest, ActionsGoToThePlayingPlayerThenThePausedOne) {
    MprisPlayers players(bus_.address());
    EXPECT_EQ(players.activePlayer(), s("org.mpris.MediaPlayer2.beta"));
    EXPECT_TRUE(players.control(MediaAction::Next));
    EXPECT_EQ(beta_.take(), QStringList{s("Next")});
    EXPECT_TRUE(alpha_.take().isEmpty());

    beta_.setStatus(s("Stopped"));
    EXPECT_TRUE(players.control(MediaAction::PlayPause));
    EXPECT_EQ(alpha_.take(), QStringList{s("PlayPause")});

    alpha_.setStatus(s("Stopped"));
    EXPECT_TRUE(players.control(MediaAction::Previous));
    EXPECT_EQ(alpha_.take(), QStringList{s("Previous")}) << "none plays: the first by name";
}

TEST_F(MprisTest, NoPlayerNoSuccess) {
    QDBusConnection::disconnectFromBus(s("alpha"));
    QDBusConnection::disconnectFromBus(s("beta"));
    MprisPlayers players(bus_.address());
    // Leaving the bus may not show at once, so activePlayer is polled until it reports empty
    // before control is tried.
    ASSERT_TRUE(lorvanta::test::waitUntil([&] { return players.activePlayer().isEmpty(); }));
    EXPECT_FALSE(players.control(MediaAction::Stop));
}

TEST(PulseMixer, NoSoundServerAnswersNothingAndChangesNothing) {
    QTemporaryDir dir;
    EnvGuard server("PULSE_SERVER");
    // The socket path lies inside a fresh empty folder, so every connection attempt must fail, and
    // EnvGuard puts the old value back.
    qputenv("PULSE_SERVER", (s("unix:") + dir.path() + s("/no-such-socket")).toUtf8());
    PulseMixer mixer(2000);
    EXPECT_FALSE(mixer.volume().has_value());
    EXPECT_FALSE(mixer.muted().has_value());
    EXPECT_FALSE(mixer.setVolume(0.5));
    EXPECT_FALSE(mixer.setMuted(true));
}

TEST(OpticalDrive, FirstDriveOrNone) {
    QTemporaryDir dir;
    const QString sys = dir.path() + s("/sys"), dev = dir.path() + s("/dev");
    // sda is not a drive name that is picked, so the first checks see no drive.
    QDir().mkpath(sys + s("/sda"));
    LinuxOpticalDrive drive(sys, dev);
    EXPECT_EQ(drive.device(), QString());
    EXPECT_EQ(drive.open(), OpticalDrive::Result::NoDrive);

    QDir().mkpath(sys + s("/sr10"));
    QDir().mkpath(sys + s("/sr2"));
    // sr2 is expected even though sr10 sorts first as text.
    EXPECT_EQ(drive.device(), dev + s("/sr2"));
    // A device that is no drive refuses the request: a failure, not a success.
    writeFile(dev + s("/sr2"), "not a drive");
    // A plain file at the device path is enough for the drive to be found, yet both tray requests
    // on it fail.
    EXPECT_EQ(drive.open(), OpticalDrive::Result::Failed);
    EXPECT_EQ(drive.close(), OpticalDrive::Result::Failed);
}

} // namespace

#include "system_linux_test.moc"
