// An icon theme's "index.theme" as the icon lookup reads it: the bytes are
// the file of a theme that inherits whatever it names (itself too). Looking
// up an icon must end, and what it finds must be a file.

#include "fuzzsupport.h"
#include "pane/icons/iconthemefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace lorvanta;

namespace {

// A theme "fuzz" with a few icon folders the file may or may not describe.
QString themes() {
    static const QString root = [] {
        const QString base = lorvanta::fuzz::scratchFolder() + QStringLiteral("/icons");
        for (const char* sub : {"fuzz/48x48/apps", "fuzz/scalable/apps", "fuzz/16x16/apps@2"}) {
            QDir().mkpath(base + u'/' + QString::fromLatin1(sub));
            lorvanta::fuzz::writeFile(
                base + u'/' + QString::fromLatin1(sub) + QStringLiteral("/app.png"), "x");
        }
        return base;
    }();
    return root;
}

} // namespace

LORVANTA_FUZZ_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    const QString root = themes();
    lorvanta::fuzz::writeFile(root + QStringLiteral("/fuzz/index.theme"),
                              lorvanta::fuzz::bytes(data + 1, size - 1));
    // A fresh lookup each time: it keeps what it read for its whole life.
    IconThemeFiles files(QStringLiteral("fuzz"), {root}, {});
    for (const char* name : {"app", "missing"}) {
        const QString found = files.find(QString::fromLatin1(name), int(data[0]));
        if (!found.isEmpty() && !QFileInfo(found).isFile()) std::abort();
    }
    return 0;
}
