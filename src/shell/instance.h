#pragma once

#include "commandline.h"
#include "handover.h"

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <deque>
#include <memory>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace lorvanta {

// How much the instance holds for its clients, so that a stray or hostile
// local process cannot make it hoard sockets or memory. A well-behaved second
// start sends its frame at once and closes after the receipt.
struct InstanceLimits {
    static constexpr int kConnections = 16;
    static constexpr qint64 kBufferedBytes = 4 * 1024 * 1024;
    static constexpr int kFrameDeadlineMs = 10000;

    // Open connections; one more is closed at once, the older ones stay.
    int connections = kConnections;
    // Bytes of unfinished frames across all connections; the connection
    // whose bytes would pass it is dropped.
    qint64 bufferedBytes = kBufferedBytes;
    // Time for a connection's frame, counted from the connection or the end
    // of its previous frame, and not restarted by each byte: a connection
    // still without a complete frame then is dropped.
    int frameDeadlineMs = kFrameDeadlineMs;
};

// One launcher per user. The instance holds the lock file "LorvantaMB.lock"
// and listens on the socket "LorvantaMB<uid>", both in the private folder; a
// second start finds the lock taken and sends its one message over the socket.
//
// Each second start sends its own framed message and waits for the receipt,
// so quick starts never overwrite each other, and only this user can reach
// the socket.
//
// The frame is handover::frame's; InstanceLimits bounds what clients may
// hold.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `folder` as privateRuntimeFolder() gives it; empty makes every call fail.
    explicit SingleInstance(QString folder = privateRuntimeFolder(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the instance from now on: the lock is held
    // (a lock left by a dead process is taken over) and the socket listens.
    // Connect messageReceived before the event loop runs; messages that
    // arrive earlier wait in the socket. False when another instance holds
    // the lock, or when the folder, lock or socket cannot be used
    // (errorString() then tells why).
    bool tryBecomePrimary();
    // The two steps of tryBecomePrimary, for a start that wants to know
    // whether it is the instance before it builds its application object:
    // takeLock() needs none, listen() needs the event dispatcher. A failed
    // listen() gives the lock back.
    bool takeLock();
    bool listen();
    bool isPrimary() const { return server_ != nullptr; }

    // For a second start: delivers `m` to the running instance and waits for
    // its receipt, retrying the connection while the instance is still
    // starting. Needs no event loop and no display. False when nobody
    // received it within `timeoutMs`.
    bool send(const InstanceMessage& m, int timeoutMs = 5000);

    // For connections accepted from now on; the total applies at once.
    void setLimits(const InstanceLimits& limits) { limits_ = limits; }
    InstanceLimits limits() const { return limits_; }
    // Connections held open now, and the bytes of unfinished frames they
    // hold in all.
    int pendingConnections() const { return int(connections_.size()); }
    qint64 bufferedBytes() const { return buffered_; }

    QString errorString() const { return error_; }
    QString folder() const { return folder_; }
    QString lockPath() const;
    QString socketPath() const;

    static constexpr quint32 kMaxPayload = handover::kMaxPayload;
    static QByteArray frame(const InstanceMessage& m) { return handover::frame(m); }

Q_SIGNALS:
    // Every complete message, on this object's thread, in arrival order,
    // from the event loop (a handler may run a loop of its own; messages
    // that arrive meanwhile are delivered in that loop).
    void messageReceived(int number, const QString& text, const QString& activation);

private:
    struct Connection;
    void accept();
    void readFrom(Connection* c);
    void drop(Connection* c);
    void scheduleDelivery();
    void deliver();

    QString folder_;
    QString error_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
    std::deque<InstanceMessage> pending_;
    bool deliveryScheduled_ = false;
    InstanceLimits limits_;
    std::vector<Connection*> connections_;
    qint64 buffered_ = 0;
};

} // namespace lorvanta
