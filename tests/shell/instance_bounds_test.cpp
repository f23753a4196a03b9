// What a local process can make the running instance hold: connections,
// unfinished bytes and time. Real clients against the real server in this
// process; a real second start checks that well-behaved hand-overs still work.

#include "probe.h"
#include "shell/instance.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QtEndian>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace lorvanta;
using lorvanta::test::ProbeRuntime;
using lorvanta::test::s;
using lorvanta::test::waitUntil;

namespace {

using Received = std::vector<InstanceMessage>;

// A frame header with no payload behind it: the magic, then payloadSize as a big-endian 32-bit
// word. It announces a frame the test never finishes sending.
QByteArray header(quint32 payloadSize) {
    char word[4];
    qToBigEndian(payloadSize, word);
    return QByteArray(handover::kMagic, handover::kMagicSize) + QByteArray(word, 4);
}

// Clients of the socket that behave as the test tells them.
class Clients {
public:
    explicit Clients(const SingleInstance& instance) : path_(instance.socketPath()) {}

    // The sockets live behind unique_ptr, so the returned reference stays valid as the vector
    // grows. The wait only ends the connecting phase; the socket may come out connected or already
    // refused.
    QLocalSocket& open() {
        auto& socket = *sockets_.emplace_back(std::make_unique<QLocalSocket>());
        socket.connectToServer(path_);
        EXPECT_TRUE(waitUntil([&] { return socket.state() != QLocalSocket::ConnectingState; }));
        return socket;
    }
    void openMany(int count) {
        for (int i = 0; i < count; ++i)
            open();
    }
    // flush() pushes the bytes out now instead of on the next turn of the event loop.
    static void write(QLocalSocket& socket, const QByteArray& bytes) {
        socket.write(bytes);
        socket.flush();
    }
    static bool connected(const QLocalSocket& socket) {
        return socket.state() == QLocalSocket::ConnectedState;
    }
    int connectedCount() const {
        return int(std::count_if(sockets_.begin(), sockets_.end(),
                                 [](auto& socket) { return connected(*socket); }));
    }
    // Counts every socket not in ConnectedState, refused or closed by the server alike.
    int droppedCount() const { return size() - connectedCount(); }
    int size() const { return int(sockets_.size()); }
    QLocalSocket& operator[](int i) { return *sockets_[size_t(i)]; }
    // abort() drops each connection at once, without flushing anything pending.
    void closeAll() {
        for (auto& socket : sockets_)
            socket->abort();
    }

private:
    QString path_;
    std::vector<std::unique_ptr<QLocalSocket>> sockets_;
};

class Bounds : public ::testing::Test {
protected:
    // This process becomes the primary instance in the probe's folder, and each message it
    // receives is appended to received.
    void SetUp() override {
        ASSERT_TRUE(instance.tryBecomePrimary()) << instance.errorString().toStdString();
        QObject::connect(&instance, &SingleInstance::messageReceived, &instance,
                         [this](int number, const QString& text) {
                             received.push_back({number, text});
                         });
    }

    // Once the abusers are gone, a real second start with a command line
    // near the system's limit for one program still hands over.
    void expectLargeHandOverArrives() {
        // It waits until every abuser's connection is gone and nothing is buffered, so the caps
        // under test cannot block this hand-over.
        ASSERT_TRUE(waitUntil([&] { return instance.pendingConnections() == 0; }));
        EXPECT_EQ(instance.bufferedBytes(), 0);
        received.clear();
        // One argument may not pass 128 KiB on Linux; eight of 100 000 may.
        QStringList words;
        // Eight words of 100000 characters join to 800007 characters, with seven blanks between
        // them.
        for (int i = 0; i < 8; ++i)
            words << QString(100000, QChar(u'a' + i));
        auto p = runtime.start(QStringList{s("second"), s("-r")} + words);
        ASSERT_TRUE(waitUntil([&] { return ProbeRuntime::finished(*p); }));
        EXPECT_EQ(p->exitCode(), 0);
        ASSERT_TRUE(waitUntil([&] { return !received.empty(); }));
        // The whole command line arrives as one Command message, its arguments joined by single
        // blanks.
        EXPECT_EQ(received, (Received{{message::Command, words.join(u' ')}}));
    }

    // runtime is declared before instance, so its folder exists when instance is built from it.
    ProbeRuntime runtime;
    SingleInstance instance{runtime.folder()};
    Received received;
};

// covers: the instance socket | any number of connections were accepted, each holding up to 1 MiB
TEST_F(Bounds, ConnectionsBeyondTheCapAreClosedAndTheOldestKept) {
    const int cap = InstanceLimits::kConnections;
    Clients idle(instance);
    // With 100 idle clients, exactly 100 - cap must be dropped. The loop below shows it is the
    // first cap opened that are kept.
    idle.openMany(100);
    ASSERT_TRUE(waitUntil([&] { return idle.droppedCount() == 100 - cap; }))
        << idle.connectedCount() << " of 100 idle connections are still open";
    EXPECT_EQ(instance.pendingConnections(), cap);
    for (int i = 0; i < cap; ++i)
        EXPECT_TRUE(Clients::connected(idle[i])) << "connection " << i;

    // A newcomer while the cap is reached is turned away, not queued.
    QLocalSocket& late = idle.open();
    // Even a complete, well-formed frame from the newcomer is not delivered.
    Clients::write(late, SingleInstance::frame({message::Open, {}}));
    EXPECT_TRUE(waitUntil([&] { return !Clients::connected(late); }));
    EXPECT_TRUE(received.empty());

    idle.closeAll();
    expectLargeHandOverArrives();
}

// covers: the instance socket | a connection that trickled bytes was kept forever
TEST_F(Bounds, TricklingSilentAndLingeringClientsGoAtTheDeadline) {
    InstanceLimits limits;
    limits.frameDeadlineMs = 300;
    instance.setLimits(limits);

    // A frame that would take a minute at one byte per 50 ms.
    const QByteArray slowFrame = SingleInstance::frame({message::Input, QString(1200, u'x')});
    Clients trickling(instance);
    for (int i = 0; i < 8; ++i)
        Clients::write(trickling.open(), slowFrame.first(1));
    Clients silent(instance);
    silent.openMany(4);
    Clients lingering(instance);
    QLocalSocket& done = lingering.open();
    Clients::write(done, SingleInstance::frame({message::Input, s("whole")}));
    ASSERT_TRUE(waitUntil([&] { return done.bytesAvailable() > 0; }));
    EXPECT_EQ(done.readAll(), QByteArray(1, handover::kReceipt));

    // sent starts at 1 because each trickling client already sent byte 0 when it opened.
    qsizetype sent = 1;
    QElapsedTimer sinceByte;
    sinceByte.start();
    // Every 50 ms it sends the next byte of the frame to each trickling client still connected,
    // and counts how many bytes have gone.
    auto trickle = [&] {
        if (sinceByte.elapsed() < 50) return;
        sinceByte.restart();
        for (int i = 0; i < trickling.size(); ++i)
            if (Clients::connected(trickling[i]))
                Clients::write(trickling[i], slowFrame.mid(sent, 1));
        ++sent;
    };
    // All three groups must go: tricklers despite steady progress, silent clients that never sent
    // a byte, and the client that got its receipt but stayed connected.
    ASSERT_TRUE(waitUntil([&] {
        trickle();
        return trickling.connectedCount() == 0 && silent.connectedCount() == 0 &&
               lingering.connectedCount() == 0;
    })) << trickling.connectedCount()
        << " trickling, " << silent.connectedCount() << " silent and " << lingering.connectedCount()
        << " lingering clients are still open";
    // Fewer bytes sent than the frame holds proves the tricklers were cut off at the deadline and
    // never finished.
    EXPECT_LT(sent, slowFrame.size());
    EXPECT_EQ(received, (Received{{message::Input, s("whole")}}));

    expectLargeHandOverArrives();
}

TEST_F(Bounds, UnfinishedBytesAcrossConnectionsAreCapped) {
    const struct {
        const char* what;
        qint64 total;
        int clients;
        qsizetype eachSends;
    } cases[] = {
        {"a small total", 100000, 10, 30000},
        {"the default total, frames of the largest size", InstanceLimits::kBufferedBytes, 6,
         qsizetype(handover::kMaxPayload) - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InstanceLimits limits;
        limits.bufferedBytes = c.total;
        instance.setLimits(limits);
        // Each client announces the largest payload but sends only eachSends bytes of it, so its
        // frame never completes.
        const QByteArray unfinished = header(handover::kMaxPayload) + QByteArray(c.eachSends, 'y');
        // How many such connections fit under the total. For example, 100000 / (header + 30000) is
        // 3 for any short header, and the assert makes sure some clients must be turned away.
        const int fits = int(c.total / unfinished.size());
        ASSERT_LT(fits, c.clients);

        Clients flood(instance);
        flood.openMany(c.clients);
        for (int i = 0; i < flood.size(); ++i)
            Clients::write(flood[i], unfinished);
        // Settled: every client is either dropped or holds all it sent.
        ASSERT_TRUE(waitUntil([&] {
            return instance.pendingConnections() == flood.connectedCount() &&
                   instance.bufferedBytes() == instance.pendingConnections() * unfinished.size();
        })) << instance.pendingConnections()
            << " connections hold " << instance.bufferedBytes() << " bytes";
        // At least one flooder is kept and no more than fit, so the total buffered never passes
        // the cap.
        EXPECT_GE(instance.pendingConnections(), 1);
        EXPECT_LE(instance.pendingConnections(), fits);
        EXPECT_LE(instance.bufferedBytes(), c.total);

        flood.closeAll();
        // The defaults come back before the large hand-over, so a small test cap cannot refuse it.
        instance.setLimits({});
        expectLargeHandOverArrives();
    }
}

TEST_F(Bounds, TheLargestLegalFrameArrivesBesideOthersUnfinished) {
    // One byte short of the largest legal payload, so it stays buffered and is never delivered.
    const QByteArray unfinished =
        header(handover::kMaxPayload) + QByteArray(qsizetype(handover::kMaxPayload) - 1, 'z');
    Clients clients(instance);
    for (int i = 0; i < 2; ++i)
        Clients::write(clients.open(), unfinished);
    ASSERT_TRUE(waitUntil([&] { return instance.bufferedBytes() == 2 * unfinished.size(); }));

    QLocalSocket& big = clients.open();
    // The text is four units short of kMaxPayload, leaving room for the message's number word, so
    // the frame is the largest the instance accepts.
    const QString text(qsizetype(handover::kMaxPayload) - 4, u'q');
    Clients::write(big, SingleInstance::frame({message::Input, text}));
    ASSERT_TRUE(waitUntil([&] { return big.bytesAvailable() > 0 || !Clients::connected(big); }));
    EXPECT_EQ(big.readAll(), QByteArray(1, handover::kReceipt));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received.front().text, text);
    // Delivering and releasing the big frame leaves the two unfinished connections holding all
    // they had.
    EXPECT_EQ(instance.bufferedBytes(), 2 * unfinished.size());
}

} // namespace
