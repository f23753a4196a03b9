#pragma once

// What a dry run answers for a launch. It starts nothing, but it must not
// call a launch of something that is not there a success: the program, file
// or folder is looked for the way the desktop launcher looks for it.

#include "core/text/programsearch.h"
#include "core/text/textkinds.h"
#include "platform/environment.h"
#include "platform/launcher.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace lorvanta::cli {

inline int dryLaunchResult(const platform::LaunchRequest& r, const platform::Environment& env) {
    namespace result = platform::result;
    if (r.file.isEmpty()) return result::FileNotFound;
    // An address opens in the handler of its scheme.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (isUrl(r.file) || scheme.match(r.file).hasMatch()) return result::Started;
    const QString home = env.homeFolder();
    QString path = expandTilde(r.file, home);
    if (path == platform::kTerminalName) return result::Started;
    const QString folder = r.folder.isEmpty() ? QString() : expandTilde(r.folder, home);
    if (!path.contains(u'/')) {
        // A program on $PATH, a file in the working folder, or the id of an
        // installed desktop entry (not looked up here).
        if (!findProgram(path, env.searchPath()).isEmpty()) return result::Started;
        if (!folder.isEmpty() && QFileInfo::exists(QDir(folder).filePath(path)))
            return result::Started;
        return path.endsWith(u".desktop") ? result::Started : result::FileNotFound;
    }
    if (QDir::isRelativePath(path))
        path = QDir(folder.isEmpty() ? QDir::currentPath() : folder).absoluteFilePath(path);
    return QFileInfo::exists(path) ? result::Started : result::FileNotFound;
}

} // namespace lorvanta::cli
