// The second start's client against instances that misbehave, and the two
// steps of becoming the instance.

#include "shell/handover.h"
#include "shell/instance.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace lorvanta;
using lorvanta::test::s;

namespace {

// A private folder of the test's own, as privateRuntimeFolder would pass it.
struct Folder {
    // QTemporaryDir removes the folder when the Folder goes away, so each case gets a socket path
    // of its own that is never reused.
    QTemporaryDir dir;
    QString path() const { return dir.path(); }
};

// An instance stand-in on a plain socket: it reads one whole frame, then
// answers as `answer` says, on a thread of its own so that the client may
// block.
class FakeInstance {
public:
    // Receipt sends handover::kReceipt and WrongByte sends 'x'. Close hangs up right after the
    // frame. Silent keeps reading until the client hangs up or the destructor sets done_, so the
    // client waits out its whole timeout with no byte.
    enum class Answer { Receipt, WrongByte, Close, Silent };

    // a{} zeroes the address first, so the name copied without its terminator still ends in a zero
    // byte while it is shorter than sun_path. The thread starts last, so serve() only runs on a
    // socket that is already bound and listening.
    FakeInstance(const QString& folder, Answer answer) : answer_(answer) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(instanceSocketPath(folder));
        std::memcpy(a.sun_path, name.constData(), size_t(name.size()));
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::listen(fd_, 4), 0);
        thread_ = std::thread([this] { serve(); });
    }
    // done_ is set before anything is woken, so the Silent loop stops. Shutting down the listening
    // socket and the peer wakes a serve() still blocked in accept or read. The join comes before
    // close, so the thread never touches a closed descriptor.
    ~FakeInstance() {
        done_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        if (peer_ >= 0) ::shutdown(peer_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    // The bytes serve() gathered from the one client it accepts; read it only after the client's
    // deliver has returned.
    QByteArray received() const { return received_; }

private:
    // It accepts a single connection. It reads until it holds the header, then until it holds the
    // header plus the payload length that header states. It stops early on end of file or an
    // error, so a client that sends less leaves received_ short.
    void serve() {
        peer_ = ::accept(fd_, nullptr, nullptr);
        if (peer_ < 0) return;
        char buf[256];
        // The first test short-circuits, so wantedPayload never reads the length word before the
        // whole header has arrived.
        while (received_.size() < handover::kHeaderSize ||
               received_.size() < handover::kHeaderSize + wantedPayload()) {
            const ssize_t n = ::read(peer_, buf, sizeof buf);
            if (n <= 0) break;
            received_.append(buf, n);
        }
        const char wrong = 'x';
        if (answer_ == Answer::Receipt) (void)::write(peer_, &handover::kReceipt, 1);
        if (answer_ == Answer::WrongByte) (void)::write(peer_, &wrong, 1);
        if (answer_ == Answer::Silent)
            while (!done_ && ::read(peer_, buf, sizeof buf) > 0) {
            }
        ::close(peer_);
    }
    // The payload length is the 32-bit big-endian word just after the magic bytes; it is only
    // valid once kHeaderSize bytes are in.
    qsizetype wantedPayload() const {
        return qFromBigEndian<quint32>(received_.constData() + handover::kMagicSize);
    }

    Answer answer_;
    int fd_ = -1;
    int peer_ = -1;
    QByteArray received_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

} // namespace

// Every case still gets the whole frame out, so a false result comes only from what the instance
// answered. For the receipt, the expected error is "", which any error string contains.
TEST(InstanceClient, DeliversOnlyWhatTheInstanceConfirms) {
    using A = FakeInstance::Answer;
    const struct {
        const char* what;
        A answer;
        bool delivered;
        const char* error;
    } cases[] = {
        {"the receipt", A::Receipt, true, ""},
        {"a wrong receipt", A::WrongByte, false, "wrong receipt"},
        {"the connection closed unanswered", A::Close, false, "did not confirm"},
        {"no answer at all", A::Silent, false, "did not confirm"},
    };
    // A non-ASCII character makes the byte-for-byte frame check cover text beyond ASCII.
    const InstanceMessage m{message::Input, s("some text é")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder and fake per case, so no socket file is left over from the case before.
        Folder folder;
        FakeInstance instance(folder.path(), c.answer);
        InstanceClient client(folder.path());
        ASSERT_TRUE(client.connect()) << client.errorString().toStdString();
        EXPECT_EQ(client.deliver(m, 500), c.delivered);
        EXPECT_TRUE(client.errorString().contains(s(c.error)))
            << client.errorString().toStdString();
        EXPECT_EQ(instance.received(), handover::frame(m)) << "the whole frame went out";
    }
}

TEST(InstanceClient, ConnectFailsAtOnceWhereNobodyListens) {
    Folder folder;
    // The 120-character folder name alone nearly fills the 108 bytes Linux allows in sun_path, and
    // the socket's file name pushes it over.
    const QString tooLong = folder.path() + u'/' + QString(120, u'x');
    QDir().mkpath(tooLong);
    const struct {
        const char* what;
        QString folder;
        const char* error;
    } cases[] = {
        {"no instance", folder.path(), "LorvantaMB"},
        {"no private folder", QString(), "no private runtime folder"},
        {"a path too long for a socket", tooLong, "too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InstanceClient client(c.folder);
        EXPECT_FALSE(client.connect());
        EXPECT_TRUE(client.errorString().contains(s(c.error)))
            << client.errorString().toStdString();
        // After a failed connect, deliver has no socket and must fail at once even with a timeout.
        EXPECT_FALSE(client.deliver({message::Open, {}}, 100)) << "nothing to deliver on";
    }
}

// A start that holds the lock but cannot listen must give the lock back, or
// every later start would wait for an instance that never answers.
TEST(SingleInstance, AFailedListenGivesTheLockBack) {
    Folder folder;
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.takeLock());
    // A folder where the socket belongs: it can be neither removed nor bound.
    QDir().mkpath(instanceSocketPath(folder.path()) + s("/blocked"));
    EXPECT_FALSE(first.listen());
    EXPECT_FALSE(first.errorString().isEmpty());

    SingleInstance next(folder.path());
    EXPECT_TRUE(next.takeLock()) << "the lock was left held";
}

// The desktop's activation token travels with the message, so that the
// instance may take the focus the user's shortcut granted; what no desktop
// makes stays behind, and the frame is still read.
TEST(Handover, TheActivationTokenTravelsWithTheMessage) {
    // kMaxActivation characters is the longest token that still travels; the "one character too
    // long" case adds one more and arrives empty.
    const QString longest(kMaxActivation, u'x');
    const struct {
        const char* what;
        QString token;
        QString arrives;
        // Only digits after "_TIME" count. The Wayland token has none, so it gives 0, and
        // 4294967296 is 2^32, one past quint32, so it also gives 0.
        quint32 time; // the user's action, for an X11 startup id
    } cases[] = {
        {"none", {}, {}, 0},
        {"a Wayland token", s("b0b8a1f2-33c1-4c1e-9d1a-7a1e8c7f1c2d"),
         s("b0b8a1f2-33c1-4c1e-9d1a-7a1e8c7f1c2d"), 0},
        {"an X11 startup id", s("i3/lorvanta/1234-0-host_TIME42424242"),
         s("i3/lorvanta/1234-0-host_TIME42424242"), 42424242},
        {"the longest", longest, longest, 0},
        {"one character too long", longest + u'x', {}, 0},
        {"a blank in it", s("a token"), {}, 0},
        {"not ASCII", s("tökén"), {}, 0},
        {"a time past 32 bits", s("x_TIME4294967296"), s("x_TIME4294967296"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const InstanceMessage m{message::Toggle, s("text ✓"), c.token};
        const QByteArray frame = handover::frame(m);
        // The length word in the header must equal everything after the header, token included.
        ASSERT_EQ(qFromBigEndian<quint32>(frame.constData() + handover::kMagicSize),
                  quint32(frame.size() - handover::kHeaderSize));
        const std::optional<InstanceMessage> read =
            handover::readPayload(QByteArrayView(frame).sliced(handover::kHeaderSize));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->number, message::Toggle);
        EXPECT_EQ(read->text, s("text ✓"));
        EXPECT_EQ(read->activation, c.arrives);
        EXPECT_EQ(activationTimestamp(read->activation), c.time);
    }
}

TEST(Handover, AMalformedTokenMakesABadFrame) {
    // The payload is a 4-byte big-endian number with kActivationFlag set, a 2-byte big-endian
    // token length, then the token bytes. It has no text after them, so each case turns only on
    // the token.
    const auto payload = [](quint16 length, const QByteArray& token) {
        QByteArray p(6, '\0');
        qToBigEndian<quint32>(quint32(message::Open) | handover::kActivationFlag, p.data());
        qToBigEndian<quint16>(length, p.data() + 4);
        return QByteArray(p + token);
    };
    EXPECT_TRUE(handover::readPayload(payload(3, "abc")).has_value());
    // A length of 4 over 3 token bytes asks for more than the payload holds.
    EXPECT_FALSE(handover::readPayload(payload(4, "abc")).has_value()) << "cut short";
    EXPECT_FALSE(handover::readPayload(payload(3, "a c")).has_value()) << "a blank";
    // A length of 1 with no bytes behind it.
    EXPECT_FALSE(handover::readPayload(payload(1, "")).has_value()) << "no length";
    // Cutting to 5 bytes leaves one byte of the 2-byte length.
    EXPECT_FALSE(handover::readPayload(payload(0, "").left(5)).has_value()) << "half a length";
}
