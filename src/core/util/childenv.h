#pragma once

// What every program the launcher starts runs with: the user's environment
// without what concerned the launcher alone. Its Qt platform choice would put
// a Qt child on the wrong display backend, and the start-up and activation
// tokens the desktop handed to the launcher would be taken by the child for
// its own window. Applications, "xdg-open", the file manager, desktop tools
// and plugin scripts all start through here.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace lorvanta {

// The variables a child never inherits.
const QStringList& launcherOnlyVariables();

// The environment of this process without launcherOnlyVariables().
QProcessEnvironment childEnvironment();

// Starts `program` detached, in `folder` (empty: the launcher's own), with
// childEnvironment(). Its process id goes to `pid` when given.
bool startChild(const QString& program, const QStringList& arguments, const QString& folder = {},
                qint64* pid = nullptr);

} // namespace lorvanta
