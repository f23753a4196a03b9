/*
 * Gives every child process the user's environment minus the launcher-only variables, copying this
 * process's system environment and removing those names. startChild is the single place where the
 * program, its arguments, its working folder and that environment come together for a detached
 * start.
 */
#include "childenv.h"

#include <QProcess>

namespace lorvanta {

const QStringList& launcherOnlyVariables() {
    static const QStringList names{QStringLiteral("QT_QPA_PLATFORM"),
                                   QStringLiteral("DESKTOP_AUTOSTART_ID"),
                                   QStringLiteral("XDG_ACTIVATION_TOKEN")};
    return names;
}

QProcessEnvironment childEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : launcherOnlyVariables())
        env.remove(name);
    return env;
}

bool startChild(const QString& program, const QStringList& arguments, const QString& folder,
                qint64* pid) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!folder.isEmpty()) process.setWorkingDirectory(folder);
    process.setProcessEnvironment(childEnvironment());
    // The child is started detached, so it keeps running on its own after this local QProcess
    // object goes away; the result tells whether the start succeeded.
    return process.startDetached(pid);
}

} // namespace lorvanta
