/*
 * Implements the test helpers declared beside it. A temporary data folder points LORVANTA_HOME and
 * the fake platform's folders into itself, and puts the variable back when it is destroyed. A
 * dbus-daemon child serves a private bus, and its address is read from the first line it prints.
 * Small file helpers write, read, snapshot and re-date files, and failures are reported through
 * gtest assertions.
 */
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace lorvanta::test {

TempDataFolder::TempDataFolder() {
    EXPECT_TRUE(root_.isValid());
    QDir().mkpath(path());
    QDir().mkpath(programFolder());
    // Whether the variable was set is stored apart from its bytes, so the destructor can tell an
    // unset variable from one set to an empty value.
    hadPrevious_ = qEnvironmentVariableIsSet("LORVANTA_HOME");
    previous_ = qgetenv("LORVANTA_HOME");
    // QFile::encodeName turns the path into the local file name encoding that environment
    // variables hold.
    qputenv("LORVANTA_HOME", QFile::encodeName(path()));

    fake.programFolder = programFolder();
    // The config and home folders are only named here and are not created.
    fake.configFolder = root_.path() + QStringLiteral("/config");
    fake.homeFolder = root_.path() + QStringLiteral("/home");
    fake.variables.insert(QStringLiteral("LORVANTA_HOME"), path());
}

TempDataFolder::~TempDataFolder() {
    if (hadPrevious_)
        qputenv("LORVANTA_HOME", previous_);
    else
        qunsetenv("LORVANTA_HOME");
}

PrivateBus::PrivateBus() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    installed_ = !daemon.isEmpty();
    // Without dbus-daemon on PATH nothing is started and address_ stays empty, so callers must
    // check installed() first.
    if (!installed_) return;
    const QString config = dir_.filePath(QStringLiteral("bus.conf"));
    // The bus listens on a socket inside the temporary folder and allows every send, eavesdrop and
    // name ownership, so fake services can take any well-known name.
    writeFile(config, "<busconfig><type>session</type><listen>unix:path=" +
                          QFile::encodeName(dir_.filePath(QStringLiteral("bus"))) +
                          "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                          "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                          "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    // --nofork keeps the daemon a child of this QProcess so kill() ends it, and --print-address=1
    // makes it print the bus address on stdout, which is read below.
    daemon_.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                           QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(10000)) return;
    const QDeadlineTimer deadline(10000);
    // Polls in waits of 100 ms, for up to 10 s, until a whole line is available.
    while (!daemon_.canReadLine() && !deadline.hasExpired())
        daemon_.waitForReadyRead(100);
    // If no line ever arrived, readLine gives nothing and address_ stays empty.
    address_ = QString::fromUtf8(daemon_.readLine().trimmed());
}

PrivateBus::~PrivateBus() {
    daemon_.kill();
    // Waiting here ends the daemon before dir_, the member destroyed last, removes the folder that
    // holds its socket.
    daemon_.waitForFinished();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT in a void helper returns only from this helper, and the calling test goes on
    // running.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives the same empty array as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QMap<QString, QByteArray> fileSnapshot(const QString& dir) {
    QMap<QString, QByteArray> files;
    // Keys are the full paths the iterator yields, so two snapshots compare equal only when the
    // same files hold the same bytes.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        files.insert(f, readFile(f));
    }
    return files;
}

void setModified(const QString& path, const QDateTime& when) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace lorvanta::test
