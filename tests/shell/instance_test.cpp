/*
 * Tests the single-instance server in this process against real second starts launched through
 * ProbeRuntime, and against raw QLocalSocket clients that send what no second start would. The
 * Primary fixture makes this process the primary instance and records every messageReceived. The
 * tests check how each command-line switch maps to a message number and text, that concurrent
 * starts all arrive, and that malformed or split frames are handled while the server keeps going.
 * They also check a handler running its own event loop, and lock refusal, stale-lock takeover and
 * release on destruction. Finally they check that the runtime folder and socket are private.
 */
#include "probe.h"
#include "shell/instance.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace lorvanta;
using lorvanta::test::ProbeRuntime;
using lorvanta::test::s;
using lorvanta::test::waitUntil;

namespace {

using Received = std::vector<InstanceMessage>;

// The launcher's own side: the instance in this process, noting what arrives.
class Primary : public ::testing::Test {
protected:
    // Any second start sent to runtime.folder() reaches this process, which records each message
    // as it is received.
    void SetUp() override {
        ASSERT_TRUE(instance.tryBecomePrimary()) << instance.errorString().toStdString();
        QObject::connect(&instance, &SingleInstance::messageReceived, &instance,
                         [this](int number, const QString& text) {
                             received.push_back({number, text});
                         });
    }

    // Starts a second start with `args` and waits for it to end.
    int secondStart(const QStringList& args, const QString& workingFolder = {}) {
        auto p = runtime.start(QStringList{s("second")} + args, workingFolder);
        EXPECT_TRUE(waitUntil([&] { return ProbeRuntime::finished(*p); }));
        return p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
    }

    ProbeRuntime runtime;
    SingleInstance instance{runtime.folder()};
    Received received;
};

// Going by the table, -r with only a blank sends Open with no text, as do -s and no arguments at
// all. A bare file name is resolved against the start's working folder and arrives as SendTo with
// the absolute path.
TEST_F(Primary, EachSwitchArrivesWithItsNumber) {
    QTemporaryDir cwd;
    const struct {
        QStringList args;
        int number;
        QString text;
    } cases[] = {
        {{s("-r"), s("firefox"), s("--new-window")}, message::Command, s("firefox --new-window")},
        {{s("-i"), s("two  blanks"), s("ünïcödé ✓")}, message::Input, s("two  blanks ünïcödé ✓")},
        {{s("-I"), s("x")}, message::InputSelect, s("x")},
        {{s("-r"), s(" ")}, message::Open, {}},
        {{s("-s")}, message::Open, {}},
        {{}, message::Open, {}},
        {{s("-exit")}, message::Close, {}},
        {{s("notes.txt")}, message::SendTo, cwd.path() + s("/notes.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u'|').toStdString());
        received.clear();
        // The temporary folder is the second start's working folder, which is what makes
        // "notes.txt" resolve to cwd.path() + "/notes.txt".
        EXPECT_EQ(secondStart(c.args, cwd.path()), 0);
        ASSERT_TRUE(waitUntil([&] { return !received.empty(); }));
        EXPECT_EQ(received, (Received{{c.number, c.text}}));
    }
}

// Five starts run at once with no wait between them, alternating -r and -i.
TEST_F(Primary, QuickStartsAllArriveWhole) {
    std::vector<std::unique_ptr<QProcess>> starts;
    Received expected;
    for (int i = 0; i < 5; ++i) {
        const QString text = s("text of start ") + QString::number(i);
        const bool run = i % 2 == 0;
        starts.push_back(runtime.start({s("second"), run ? s("-r") : s("-i"), text}));
        expected.push_back({run ? message::Command : message::Input, text});
    }
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(starts.begin(), starts.end(),
                           [](auto& p) { return ProbeRuntime::finished(*p); });
    }));
    for (auto& p : starts)
        EXPECT_EQ(p->exitCode(), 0);
    // Waiting for at least five and then comparing exactly also catches a duplicated message.
    ASSERT_TRUE(waitUntil([&] { return received.size() >= expected.size(); }));
    auto byText = [](const InstanceMessage& a, const InstanceMessage& b) {
        return a.text < b.text;
    };
    // Arrival order between processes is not fixed. The texts differ only in their last digit, so
    // sorting by text restores the order of i.
    std::sort(received.begin(), received.end(), byText);
    EXPECT_EQ(received, expected);
}

// A raw client of the socket, for what no second start would send.
struct RawClient {
    // Unlike Clients::open, it waits for a full connection, so later writes go to an accepted
    // socket.
    explicit RawClient(const SingleInstance& instance) {
        socket.connectToServer(instance.socketPath());
        EXPECT_TRUE(waitUntil([&] { return socket.state() == QLocalSocket::ConnectedState; }));
    }
    void write(const QByteArray& bytes) {
        socket.write(bytes);
        socket.flush();
    }
    // True once the server closes the connection within waitUntil's time.
    bool dropped() {
        return waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; });
    }
    // It waits for at least count bytes, then returns everything available, so extra receipts
    // would show up in the comparison.
    QByteArray receipts(qsizetype count) {
        waitUntil([&] { return socket.bytesAvailable() >= count; });
        return socket.readAll();
    }
    QLocalSocket socket;
};

// It takes any 4-byte magic, so tests can forge headers with sizes the real frame() would never
// write.
QByteArray header(const char* magic, quint32 size) {
    char word[4];
    qToBigEndian(size, word);
    return QByteArray(magic, 4) + QByteArray(word, 4);
}

// The cases are an HTTP request, a size one past kMaxPayload, a 2-byte payload too short for the
// number word, and junk after a good frame. The good frame is still delivered before its
// connection is dropped. After each case a fresh client must still get its one-byte receipt.
TEST_F(Primary, BadFramesAreDroppedAndTheInstanceGoesOn) {
    const struct {
        const char* what;
        QByteArray bytes;
        QStringList delivered;
    } cases[] = {
        {"garbage", QByteArray("GET / HTTP/1.0\r\n\r\n"), {s("after")}},
        {"oversize",
         header("LVM1", SingleInstance::kMaxPayload + 1) + QByteArray(4096, 'x'),
         {s("after")}},
        {"too short for a number", header("LVM1", 2) + QByteArray("ab"), {s("after")}},
        {"garbage after a good frame",
         SingleInstance::frame({message::Input, s("kept")}) + QByteArray("\x00\x01junk", 6),
         {s("kept"), s("after")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        received.clear();
        RawClient bad(instance);
        bad.write(c.bytes);
        EXPECT_TRUE(bad.dropped());

        RawClient good(instance);
        good.write(SingleInstance::frame({message::Open, s("after")}));
        EXPECT_EQ(good.receipts(1), QByteArray("\x06"));
        // It waits for as many messages as the case expects, then compares their texts in arrival
        // order.
        ASSERT_TRUE(waitUntil([&] { return received.size() >= size_t(c.delivered.size()); }));
        QStringList texts;
        for (const InstanceMessage& m : received)
            texts << m.text;
        EXPECT_EQ(texts, c.delivered);
    }
}

// Writing 3 bytes at a time, with events processed between writes, makes headers and frames
// straddle many reads. The instance must still return two receipts and deliver both messages in
// order.
TEST_F(Primary, FramesSplitAcrossReadsArriveInOrder) {
    const QByteArray bytes = SingleInstance::frame({message::Input, s("first")}) +
                             SingleInstance::frame({message::Command, s("second one")});
    RawClient client(instance);
    for (qsizetype at = 0; at < bytes.size(); at += 3) {
        client.write(bytes.mid(at, 3));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(client.receipts(2), QByteArray("\x06\x06"));
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received,
              (Received{{message::Input, s("first")}, {message::Command, s("second one")}}));
}

// A handler may run a loop of its own (a question the exit asks, a dialog's
// exec()): the client whose message it handles hangs up meanwhile, and its
// connection goes in that loop; later messages arrive there too, and the
// instance goes on.
TEST_F(Primary, AHandlerRunningALoopOfItsOwnOutlivesTheConnectionThatHungUp) {
    // The client is connected and held by the instance before the handler below is attached.
    auto client = std::make_unique<RawClient>(instance);
    ASSERT_TRUE(waitUntil([&] { return instance.pendingConnections() == 1; }));
    bool nestedDone = false;
    // The fixture's slot was connected first, so "first" is already in received when this handler
    // runs. That is why the loop waits for a count of 2.
    QObject::connect(
        &instance, &SingleInstance::messageReceived, &instance, [&](int, const QString& text) {
            if (text != s("first")) return;
            // Hangs up the very client whose message is being handled, while its handler is still
            // running.
            client.reset();
            auto second = runtime.start({s("second"), s("-r"), s("second")});
            // As a dialog's exec() does.
            QEventLoop loop;
            QTimer poll;
            QElapsedTimer since;
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                const bool done = instance.pendingConnections() == 0 &&
                                  ProbeRuntime::finished(*second) && received.size() == 2;
                // Any poll where the condition fails resets the clock, so the 300 ms must pass
                // with it holding continuously.
                if (!done) since.invalidate();
                if (done && !since.isValid()) since.start();
                // What is deleted later meanwhile goes in this loop.
                if (since.isValid() && since.elapsed() > 300) loop.quit();
            });
            poll.start(10);
            // A safety quit, so a condition that never holds cannot hang the test.
            QTimer::singleShot(20000, &loop, &QEventLoop::quit);
            loop.exec();
            nestedDone = true;
        });
    // Sent once the connection is held: it arrives through the socket's own signal.
    client->write(SingleInstance::frame({message::Command, s("first")}));
    ASSERT_TRUE(waitUntil([&] { return nestedDone; }));
    EXPECT_EQ(received,
              (Received{{message::Command, s("first")}, {message::Command, s("second")}}));
    // A third start after the nested loop proves the instance still accepts and delivers.
    EXPECT_EQ(secondStart({s("-r"), s("third")}), 0);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(instance.pendingConnections(), 0);
}

TEST_F(Primary, SecondInstanceInTheSameFolderIsRefused) {
    // The fixture's instance already holds the lock in this folder.
    SingleInstance other(runtime.folder());
    EXPECT_FALSE(other.tryBecomePrimary());
    EXPECT_FALSE(other.isPrimary());
}

TEST(SingleInstance, StaleLockOfADeadProcessIsTakenOver) {
    ProbeRuntime runtime;
    // SIGKILL gives the holder no chance to clean up, so its lock and socket files stay behind, as
    // the asserts confirm.
    auto holder = runtime.start({s("hold")});
    ASSERT_TRUE(ProbeRuntime::ready(*holder));
    ::kill(pid_t(holder->processId()), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return ProbeRuntime::finished(*holder); }));

    SingleInstance instance(runtime.folder());
    ASSERT_TRUE(QFile::exists(instance.lockPath()));
    ASSERT_TRUE(QFile::exists(instance.socketPath()));
    // Left-over files of a dead process must not block a new primary, and the stale socket must be
    // replaced by a working one.
    ASSERT_TRUE(instance.tryBecomePrimary()) << instance.errorString().toStdString();

    Received received;
    QObject::connect(&instance, &SingleInstance::messageReceived, &instance,
                     [&](int number, const QString& text) {
                         received.push_back({number, text});
                     });
    auto second = runtime.start({s("second"), s("-i"), s("hello")});
    ASSERT_TRUE(waitUntil([&] { return ProbeRuntime::finished(*second); }));
    EXPECT_EQ(second->exitCode(), 0);
    ASSERT_TRUE(waitUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received, (Received{{message::Input, s("hello")}}));
}

TEST(SingleInstance, EndingReleasesLockAndSocket) {
    ProbeRuntime runtime;
    QString socket;
    {
        // Leaving this scope destroys the primary, which must remove its socket file and free the
        // lock for the next start.
        SingleInstance first(runtime.folder());
        ASSERT_TRUE(first.tryBecomePrimary());
        socket = first.socketPath();
        EXPECT_TRUE(QFile::exists(socket));
    }
    EXPECT_FALSE(QFile::exists(socket));
    SingleInstance next(runtime.folder());
    EXPECT_TRUE(next.tryBecomePrimary());
}

TEST(SingleInstance, NothingListeningMeansNotDelivered) {
    ProbeRuntime runtime;
    SingleInstance instance(runtime.folder());
    // With no primary in the folder, send fails within its 300 ms and sets an error.
    EXPECT_FALSE(instance.send({message::Open, {}}, 300));
    EXPECT_FALSE(instance.errorString().isEmpty());
}

// lstat does not follow links, and 07777 keeps only the permission and special bits.
mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

void setMode(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// A runtime folder with mode 0700 is used as it is. Every other case falls back to
// base/lorvanta-<uid>.
TEST(SingleInstance, RuntimeFolderIsPrivate) {
    QTemporaryDir root;
    const QString xdg = root.path() + s("/xdg");
    const QString base = root.path() + s("/tmp");
    const QString fallback = base + s("/lorvanta-") + QString::number(::getuid());
    QDir().mkpath(xdg);
    QDir().mkpath(base);

    setMode(xdg, 0700);
    EXPECT_EQ(privateRuntimeFolder(QFile::encodeName(xdg), base), xdg);

    // The cases run in order and share the fallback. "fallback left open" relies on an earlier
    // case having made it. The link case then replaces it with a link to xdg, which must be
    // refused.
    const struct {
        const char* what;
        QByteArray runtimeDir;
        std::function<void()> prepare;
        bool usable;
    } cases[] = {
        {"runtime folder others may enter", QFile::encodeName(xdg), [&] { setMode(xdg, 0755); },
         true},
        {"no runtime folder", {}, [] {}, true},
        {"relative runtime folder", "run/user", [] {}, true},
        {"fallback left open", {}, [&] { setMode(fallback, 0777); }, true},
        {"fallback planted as a link",
         {},
         [&] {
             QDir(fallback).removeRecursively();
             QFile::link(xdg, fallback);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        QString error;
        const QString folder = privateRuntimeFolder(c.runtimeDir, base, &error);
        if (c.usable) {
            EXPECT_EQ(folder, fallback);
            // A fallback found with mode 0777 must come back as 0700.
            EXPECT_EQ(modeOf(fallback), mode_t(0700));
        } else {
            EXPECT_TRUE(folder.isEmpty());
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

TEST_F(Primary, SocketLivesInThePrivateFolder) {
    // The socket sits directly in the private folder, named LorvantaMB followed by the user id,
    // and the folder itself has mode 0700.
    EXPECT_EQ(QFileInfo(instance.socketPath()).absolutePath(), runtime.folder());
    EXPECT_EQ(modeOf(runtime.folder()), mode_t(0700));
    EXPECT_EQ(QFileInfo(instance.socketPath()).fileName(),
              s("LorvantaMB") + QString::number(::getuid()));
}

} // namespace
