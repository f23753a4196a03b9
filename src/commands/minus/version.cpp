#include "version.h"

#include "builddate.h"

namespace lorvanta {

QString fileVersion() {
    QString v = QStringLiteral(LORVANTA_VERSION_TEXT);
    while (v.count(u'.') < 3)
        v += QStringLiteral(".0");
    return v;
}

QString releaseVersion() {
    return fileVersion().section(u'.', 0, 2);
}

QString buildDate() {
    return QStringLiteral(LORVANTA_BUILD_DATE);
}

} // namespace lorvanta
