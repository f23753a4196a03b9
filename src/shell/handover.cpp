/*
 * Finds a private folder for the instance's lock and socket, names both, turns a message into a
 * frame and back, and delivers one frame over a local stream socket. A second start calls
 * privateRuntimeFolder, then InstanceClient::connect on that folder, then deliver, which writes
 * the frame and waits for the one-byte receipt under a single deadline. deliver closes the socket
 * once a receipt arrives, so each client carries one message. frame and readPayload share one
 * payload layout: frame leaves out an invalid token, while readPayload refuses the whole payload.
 */
#include "handover.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace lorvanta {

namespace {

// The 077 mask covers every group and other permission bit, so any access by someone else fails
// the test.
bool isPrivateFolder(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

QString uidText() {
    return QString::number(::getuid());
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Waits until `fd` is ready for `events`; false on time-out or error.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    // poll is retried only after a signal interrupts it. The remaining time is taken anew on each
    // pass, so retries never stretch the deadline, and an expired deadline polls with 0 ms.
    for (;;) {
        pollfd p{fd, events, 0};
        const int ms = int(qMax<qint64>(deadline.remainingTime(), 0));
        const int n = ::poll(&p, 1, ms);
        // Any ready state counts, errors and hang-ups included; the send or recv that follows then
        // reports the actual error.
        if (n > 0) return true;
        if (n == 0 || errno != EINTR) return false;
    }
}

} // namespace

QString privateRuntimeFolder(const QByteArray& xdgRuntimeDir, const QString& fallbackBase,
                             QString* error) {
    struct stat st {};
    // $XDG_RUNTIME_DIR is only accepted as it is: it must be absolute and already private, and it
    // is never created or tightened.
    if (xdgRuntimeDir.startsWith('/') && ::stat(xdgRuntimeDir.constData(), &st) == 0 &&
        isPrivateFolder(st))
        return QFile::decodeName(xdgRuntimeDir);

    // A name in a shared folder: someone may have planted it, so it must be a
    // real folder of ours (not a link), and it is made private if it is not.
    const QString folder = fallbackBase + QStringLiteral("/lorvanta-") + uidText();
    const QByteArray name = QFile::encodeName(folder);
    ::mkdir(name.constData(), 0700);
    auto fail = [&](const char* why) {
        if (error) *error = folder + QStringLiteral(": ") + QString::fromUtf8(why);
        return QString();
    };
    if (::lstat(name.constData(), &st) != 0) return fail("cannot be created");
    if (!S_ISDIR(st.st_mode)) return fail("is not a folder");
    if (st.st_uid != ::getuid()) return fail("belongs to another user");
    // A folder of ours that others may enter is tightened to 0700 instead of being refused.
    if ((st.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
        return fail("cannot be made private");
    return folder;
}

QString privateRuntimeFolder(QString* error) {
    return privateRuntimeFolder(qgetenv("XDG_RUNTIME_DIR"), QStringLiteral("/tmp"), error);
}

QString instanceLockPath(const QString& folder) {
    return folder + QStringLiteral("/LorvantaMB.lock");
}

QString instanceSocketPath(const QString& folder) {
    return folder + QStringLiteral("/LorvantaMB") + uidText();
}

QByteArray handover::frame(const InstanceMessage& m) {
    const QByteArray text = m.text.toUtf8();
    const QByteArray token = m.activation.toLatin1();
    const bool withToken = !token.isEmpty() && isActivationToken(token);
    // Example: number 7, no token, text "ab" gives size 6, so the frame is "LVM1", 00000006,
    // 00000007, "ab": 14 bytes, kHeaderSize plus 6. Adding the token "xyz" makes the size 11.
    const qsizetype size = 4 + (withToken ? 2 + token.size() : 0) + text.size();
    QByteArray out;
    out.reserve(kHeaderSize + size);
    out.append(kMagic, kMagicSize);
    char word[4];
    qToBigEndian<quint32>(quint32(size), word);
    out.append(word, 4);
    // The flag shares the number's word; readPayload masks it off again.
    qToBigEndian<quint32>(quint32(m.number) | (withToken ? kActivationFlag : 0), word);
    out.append(word, 4);
    if (withToken) {
        qToBigEndian<quint16>(quint16(token.size()), word);
        out.append(word, 2);
        out.append(token);
    }
    out.append(text);
    return out;
}

bool handover::isActivationToken(QByteArrayView token) {
    if (token.size() > kMaxActivation) return false;
    // Each byte must lie strictly between space and DEL. Bytes of 0x80 and above fail this whether
    // char is signed or unsigned.
    return std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

std::optional<InstanceMessage> handover::readPayload(QByteArrayView payload) {
    if (payload.size() < 4) return std::nullopt;
    const quint32 word = qFromBigEndian<quint32>(payload.data());
    InstanceMessage m;
    m.number = qint32(word & ~kActivationFlag);
    payload = payload.sliced(4);
    if (word & kActivationFlag) {
        if (payload.size() < 2) return std::nullopt;
        const quint16 length = qFromBigEndian<quint16>(payload.data());
        // The 16-bit length can claim up to 65535 bytes, but it must fit inside the payload, and
        // the token check caps it at kMaxActivation.
        if (payload.size() < 2 + length || !isActivationToken(payload.sliced(2, length)))
            return std::nullopt;
        m.activation = QString::fromLatin1(payload.sliced(2, length));
        payload = payload.sliced(2 + length);
    }
    // Whatever follows the number and token is the text, and it may be empty.
    m.text = QString::fromUtf8(payload);
    return m;
}

InstanceClient::InstanceClient(QString folder) : folder_(std::move(folder)) {}

InstanceClient::~InstanceClient() {
    if (fd_ >= 0) ::close(fd_);
}

bool InstanceClient::fail(const QString& why) {
    error_ = why;
    return false;
}

bool InstanceClient::connect() {
    if (fd_ >= 0) return true;
    if (folder_.isEmpty()) return fail(QStringLiteral("no private runtime folder"));
    const QString path = instanceSocketPath(folder_);
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The check leaves at least one byte of the zeroed sun_path as the terminating zero.
    if (size_t(name.size()) >= sizeof address.sun_path)
        return fail(path + QStringLiteral(": the path is too long for a socket"));
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(systemError());
    // A local connect either succeeds or fails at once: nothing to wait for.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error_ = path + QStringLiteral(": ") + systemError();
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool InstanceClient::deliver(const InstanceMessage& m, int timeoutMs) {
    if (fd_ < 0) return fail(QStringLiteral("not connected to the running instance"));
    const QDeadlineTimer deadline(timeoutMs);
    const QByteArray bytes = handover::frame(m);
    qsizetype written = 0;
    while (written < bytes.size()) {
        // One deadline covers both the writing and the receipt, so timeoutMs bounds the whole
        // delivery.
        if (!waitFor(fd_, POLLOUT, deadline))
            return fail(QStringLiteral("the message could not be written in time"));
        // No SIGPIPE when the instance went away: that is an error to report.
        const ssize_t n = ::send(fd_, bytes.constData() + written, size_t(bytes.size() - written),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        // EAGAIN, which can follow a ready poll with MSG_DONTWAIT, and EINTR both just loop back
        // to waiting.
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return fail(QStringLiteral("the message could not be written: ") + systemError());
        if (n > 0) written += n;
    }
    char receipt = 0;
    for (;;) {
        if (!waitFor(fd_, POLLIN, deadline))
            return fail(QStringLiteral("the running instance did not confirm the message"));
        const ssize_t n = ::recv(fd_, &receipt, 1, MSG_DONTWAIT);
        if (n == 1) break;
        // A read of 0 means the instance closed the connection without sending a receipt.
        if (n == 0 || (errno != EINTR && errno != EAGAIN))
            return fail(QStringLiteral("the running instance did not confirm the message"));
    }
    ::close(fd_);
    // After this, deliver fails with "not connected" until connect is called again.
    fd_ = -1;
    if (receipt != handover::kReceipt)
        return fail(QStringLiteral("the running instance sent a wrong receipt"));
    return true;
}

} // namespace lorvanta
