// The running instance's side of the single-instance socket, fed the bytes a
// second start (or anything else of this user) sends: a real instance
// listens in a scratch folder and each input arrives over a fresh connection,
// in two writes. Every complete frame must be answered with one receipt, and
// the messages it gave, framed again and sent, must arrive unchanged.

#include "fuzzsupport.h"
#include "shell/instance.h"

#include <QCoreApplication>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace lorvanta;
using namespace lorvanta::fuzz;

namespace {

constexpr size_t kMaxInput = 64 * 1024;

struct Server {
    SingleInstance instance{scratchFolder()};
    std::vector<InstanceMessage> received;
};

Server* gServer = nullptr;

int connectTo(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = path.toLocal8Bit();
    std::memcpy(addr.sun_path, p.constData(), std::min(size_t(p.size()), sizeof addr.sun_path - 1));
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        std::perror("connect to the instance");
        std::abort();
    }
    return fd;
}

void sendAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return; // the instance dropped us: a bad frame
        p += w, n -= size_t(w);
    }
}

// Sends `data` in two writes, ends the sending side and lets the instance
// work until it closes the connection; the number of receipts it sent.
int exchange(const QByteArray& data, size_t split) {
    const int fd = connectTo(gServer->instance.socketPath());
    sendAll(fd, data.constData(), split);
    QCoreApplication::processEvents();
    sendAll(fd, data.constData() + split, size_t(data.size()) - split);
    ::shutdown(fd, SHUT_WR);
    int receipts = 0;
    for (int round = 0;; ++round) {
        if (round > 20000) {
            std::fprintf(stderr, "the instance never closed the connection\n");
            std::abort();
        }
        QCoreApplication::processEvents();
        char buf[256];
        const ssize_t r = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
        if (r < 0) {
            QThread::usleep(100);
            continue;
        }
        for (ssize_t i = 0; i < r; ++i)
            if (buf[i] != handover::kReceipt) std::abort();
        receipts += int(r);
    }
    ::close(fd);
    QCoreApplication::processEvents();
    return receipts;
}

QString describe(const std::vector<InstanceMessage>& messages) {
    QString out;
    for (const InstanceMessage& m : messages)
        out += QString::number(m.number) + u' ' + m.activation + u' ' + m.text + u'\n';
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    new QCoreApplication(*argc, *argv);
    gServer = new Server;
    if (!gServer->instance.tryBecomePrimary()) {
        std::fprintf(stderr, "no instance: %s\n", qPrintable(gServer->instance.errorString()));
        std::abort();
    }
    QObject::connect(&gServer->instance, &SingleInstance::messageReceived,
                     [](int number, const QString& text, const QString& activation) {
                         gServer->received.push_back({number, text, activation});
                     });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    gServer->received.clear();
    const int receipts = exchange(bytes(data, size), size == 0 ? 0 : data[0] % size);
    const std::vector<InstanceMessage> first = std::move(gServer->received);
    if (receipts != int(first.size())) {
        std::fprintf(stderr, "%d receipts for %zu messages\n", receipts, first.size());
        std::abort();
    }

    QByteArray again;
    for (const InstanceMessage& m : first)
        again += handover::frame(m);
    gServer->received.clear();
    exchange(again, size_t(again.size()) / 2);
    expectSame("handover frames read, framed, read", describe(first), describe(gServer->received));
    return 0;
}
