#include "damagedfile.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace lorvanta {

QString keepDamagedAside(const QString& path) {
    const QByteArray from = QFile::encodeName(path);
    for (int n = 1; n < 10000; ++n) {
        QString target = path + QStringLiteral(".damaged");
        if (n > 1) target += QLatin1Char('.') + QString::number(n);
        const QByteArray to = QFile::encodeName(target);
        // A hard link never replaces an existing name, so two starts racing
        // for the same number cannot overwrite each other's copy.
        if (::link(from.constData(), to.constData()) == 0) {
            if (::unlink(from.constData()) == 0) return target;
            ::unlink(to.constData());
            return {};
        }
        if (errno == EEXIST) continue;
        // File systems without hard links: rename only onto a free name.
        if (errno == EPERM || errno == EOPNOTSUPP || errno == EXDEV || errno == EMLINK) {
            if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(),
                            RENAME_NOREPLACE) == 0)
                return target;
            if (errno == EEXIST) continue;
        }
        return {};
    }
    return {};
}

} // namespace lorvanta
