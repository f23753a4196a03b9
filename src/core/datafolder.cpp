#include "datafolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lorvanta {

namespace {

QString withSlash(QString path) {
    if (!path.endsWith(u'/')) path += u'/';
    return path;
}

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool isInside(const QString& path, const QString& folder) {
    const QString f = withSlash(QDir::cleanPath(folder));
    return withSlash(QDir::cleanPath(path)).startsWith(f);
}

} // namespace

DataFolder::DataFolder(const platform::Environment& env, Create create) {
    QString chosen;
    if (const auto home = env.variable(QStringLiteral("LORVANTA_HOME")); home && !home->isEmpty())
        chosen = QDir::cleanPath(*home);
    else if (QFileInfo::exists(env.programFolder() + QStringLiteral("lorvanta.ini")))
        chosen = env.programFolder();
    else if (const QString config = env.configFolder(); !config.isEmpty())
        chosen = config + QStringLiteral("/Lorvanta");
    else
        chosen = env.programFolder();
    path_ = withSlash(chosen);
    if (create == Create::Never || QFileInfo(path_).isDir()) return;
    // A home folder that is not there is not the program's to make (root
    // would make it, owned by root): that is said at start instead.
    if (const QString home = env.homeFolder();
        !home.isEmpty() && isInside(path_, home) && !QFileInfo(home).isDir())
        createError_ = QStringLiteral("the home folder %1 does not exist").arg(home);
    else if (const IoStatus made = makePrivateFolder(path_); !made.ok())
        createError_ = made.detail();
}

DataFolder DataFolder::at(const QString& folder) {
    DataFolder d;
    d.path_ = withSlash(QDir::cleanPath(folder));
    return d;
}

IoStatus DataFolder::check() const {
    const QString folder = QDir::cleanPath(path_);
    const auto problem = [&](IoStatus::Code code, const QString& why) {
        return IoStatus::failure(code, folder + QStringLiteral(": ") + why);
    };
    if (!createError_.isEmpty())
        return problem(IoStatus::Code::OpenFailed,
                       QStringLiteral("cannot be created: ") + createError_);
    const QFileInfo info(folder);
    if (!info.exists()) return problem(IoStatus::Code::OpenFailed, errnoText(ENOENT));
    if (!info.isDir()) return problem(IoStatus::Code::OpenFailed, errnoText(ENOTDIR));
    // Permission bits tell nothing of a read-only mount or of root's rights:
    // only making a file does.
    QByteArray probe =
        QFile::encodeName(withSlash(folder) + QStringLiteral(".lorvanta-probe-XXXXXX"));
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) return problem(IoStatus::Code::WriteFailed, errnoText(errno));
    ::close(fd);
    ::unlink(probe.constData());
    return {};
}

IoStatus makePrivateFolder(const QString& folder) {
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    // From the top down, so each missing folder is made with the mode.
    QString prefix;
    for (const QString& part : clean.split(u'/', Qt::SkipEmptyParts)) {
        prefix += u'/' + part;
        const QByteArray name = QFile::encodeName(prefix);
        if (::mkdir(name.constData(), 0700) == 0 || errno == EEXIST) {
            struct stat st {};
            if (::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
            return IoStatus::failure(IoStatus::Code::OpenFailed,
                                     prefix + QStringLiteral(": ") + errnoText(ENOTDIR));
        }
        const int error = errno;
        // A folder that exists but may not be written into (a parent such as
        // /home) answers EACCES or EROFS to mkdir; that is no failure.
        if (QFileInfo(prefix).isDir()) continue;
        return IoStatus::failure(IoStatus::Code::OpenFailed,
                                 prefix + QStringLiteral(": ") + errnoText(error));
    }
    return {};
}

} // namespace lorvanta
