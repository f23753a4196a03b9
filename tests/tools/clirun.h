#pragma once

// Runs the real lorvanta-cli (LORVANTA_CLI, given by the test's build) as a
// child process, for the command-line tests.

#include "testsupport.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QStringList>

namespace lorvanta::test {

struct CliRun {
    int code = -1;
    QStringList lines; // standard output, a line each
    QString err;
};

// `vars` are added to the client's environment. It never sees this
// machine's applications (its index holds only what a test gives it), and it
// reaches a loopback server directly, whatever the machine's proxy. This
// thread's event loop keeps going meanwhile, so a server in this process
// answers it.
inline CliRun runCli(const QStringList& args, const QMap<QString, QString>& vars = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_DIRS"),
               QDir::homePath() + QStringLiteral("/no-system-data"));
    for (const char* proxy :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        env.remove(QString::fromLatin1(proxy));
    for (auto it = vars.begin(); it != vars.end(); ++it)
        env.insert(it.key(), it.value());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(LORVANTA_CLI), args);
    EXPECT_TRUE(p.waitForStarted(30000));
    EXPECT_TRUE(waitUntil([&] { return p.state() == QProcess::NotRunning; }, 60000));
    CliRun r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    r.lines.removeLast(); // after the final line break, or the empty output
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace lorvanta::test
