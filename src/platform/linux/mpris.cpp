/*
 * Controls media players over MPRIS, picking one player for each request. choosePlayer asks the
 * bus for all names, keeps those with the MPRIS prefix, sorts them and ranks each by its
 * PlaybackStatus, stopping at the first that plays. control then calls the chosen player's method
 * on the Player interface, or for Raise on the root interface. Nothing is cached: each call lists
 * and ranks the players again, and each bus call blocks up to the configured timeout.
 */
#include "mpris.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <algorithm>

namespace lorvanta::platform {

namespace {

const QString kPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

QDBusConnection bus(const QString& address) {
    // Otherwise a connection named after the address, so Qt hands back the same connection on
    // later calls.
    if (address.isEmpty()) return QDBusConnection::sessionBus();
    return QDBusConnection::connectToBus(address, QStringLiteral("lorvanta mpris ") + address);
}

// Playing first, then paused, then the rest (stopped, or no answer).
int rank(const QDBusConnection& c, const QString& name, int timeoutMs) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        name, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kPlayer << QStringLiteral("PlaybackStatus");
    const QDBusMessage reply = c.call(get, QDBus::Block, timeoutMs);
    // No answer or an error ranks 2, the same as stopped.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 2;
    const QString status = reply.arguments().first().value<QDBusVariant>().variant().toString();
    if (status == u"Playing") return 0;
    return status == u"Paused" ? 1 : 2;
}

QString choosePlayer(const QDBusConnection& c, int timeoutMs) {
    if (!c.isConnected()) return {};
    const QDBusMessage list = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    const QDBusMessage reply = c.call(list, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    QStringList players = reply.arguments().first().toStringList();
    players.removeIf([](const QString& n) { return !n.startsWith(kPrefix); });
    // Sorting makes a tie go to the first name in order, since only a strictly better rank
    // replaces best.
    std::sort(players.begin(), players.end());
    QString best;
    // Starting above every rank means the first player is chosen even when none plays or answers.
    int bestRank = 3;
    for (const QString& name : players) {
        const int r = rank(c, name, timeoutMs);
        if (r < bestRank) bestRank = r, best = name;
        // A playing player cannot be beaten, so the rest are not asked.
        if (r == 0) break;
    }
    return best;
}

} // namespace

QString MprisPlayers::activePlayer() {
    return choosePlayer(bus(busAddress_), timeoutMs_);
}

bool MprisPlayers::control(MediaAction action) {
    const QDBusConnection c = bus(busAddress_);
    const QString player = choosePlayer(c, timeoutMs_);
    if (player.isEmpty()) return false;
    QString interface = kPlayer, method;
    switch (action) {
    case MediaAction::PlayPause:
        method = QStringLiteral("PlayPause");
        break;
    case MediaAction::Stop:
        method = QStringLiteral("Stop");
        break;
    case MediaAction::Next:
        method = QStringLiteral("Next");
        break;
    case MediaAction::Previous:
        method = QStringLiteral("Previous");
        break;
    case MediaAction::Raise:
        interface = kRoot;
        method = QStringLiteral("Raise");
        break;
    }
    const QDBusMessage reply = c.call(
        QDBusMessage::createMethodCall(player, kPath, interface, method), QDBus::Block, timeoutMs_);
    // Only an ordinary reply counts; an error or a timeout gives false.
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace lorvanta::platform
