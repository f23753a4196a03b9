#pragma once

// A small HTTP/1.1 server on the loopback interface, in the test process:
// each path answers as the test sets it up. It is served by the thread that
// made it, so a test keeps its event loop going (waitUntil) while a download
// runs, on this thread or a worker.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace lorvanta::test {

class HttpTestServer : public QObject {
public:
    struct Route {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers; // extra ones ("Location")
        bool announceLength =
            true;               // a Content-Length header; else the end of the body is the close
        qint64 stallAfter = -1; // >= 0: send only this much of the body, then nothing
        bool hold = false;      // answer only once release() is called
    };

    HttpTestServer() {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        server_.listen(QHostAddress::LocalHost);
    }

    void route(const QByteArray& path, Route r) { routes_[path] = std::move(r); }
    QString url(const QByteArray& path) const {
        return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()) +
               QString::fromLatin1(path);
    }
    // How many requests a path got, and the last request's headers.
    int hits(const QByteArray& path) const { return hits_.value(path); }
    QByteArray lastRequest() const { return lastRequest_; }
    // Answers the requests held so far.
    void release() {
        const auto held = std::move(held_);
        held_.clear();
        for (const auto& [socket, path] : held)
            if (socket) answer(socket, routes_.value(path), true);
    }

private:
    void onRead(QTcpSocket* s) {
        QByteArray& buffer = buffers_[s];
        buffer += s->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray request = buffer.left(end);
        buffer.clear();
        lastRequest_ = request;
        const QList<QByteArray> first = request.split('\n').value(0).trimmed().split(' ');
        const QByteArray path = first.value(1);
        ++hits_[path];
        if (!routes_.contains(path)) {
            Route missing;
            missing.status = 404;
            missing.reason = "Not Found";
            missing.body = "<html><body>Not here</body></html>";
            return answer(s, missing, false);
        }
        const Route& r = routes_[path];
        if (r.hold) {
            held_.append({QPointer<QTcpSocket>(s), path});
            return;
        }
        answer(s, r, false);
    }

    void answer(QTcpSocket* s, const Route& r, bool released) {
        if (r.hold && !released) return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + r.reason + "\r\n";
        for (const auto& [name, value] : r.headers)
            head += name + ": " + value + "\r\n";
        if (r.announceLength)
            head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        s->write(head);
        if (r.stallAfter >= 0) {
            s->write(r.body.left(r.stallAfter));
            return; // the connection stays open and silent
        }
        s->write(r.body);
        s->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QByteArray, Route> routes_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QHash<QByteArray, int> hits_;
    QList<std::pair<QPointer<QTcpSocket>, QByteArray>> held_;
    QByteArray lastRequest_;
};

} // namespace lorvanta::test
