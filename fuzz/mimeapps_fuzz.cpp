// mimeapps.list as the default-application lookup reads it: the input is the
// user's list in $XDG_CONFIG_HOME, over a small fixed set of application
// entries in $XDG_DATA_HOME, looked up for a few fixed types and for the
// first type the list itself names.

#include "fuzzsupport.h"
#include "platform/linux/mimeapps.h"

#include <QDir>
#include <QFile>

using namespace lorvanta;
using namespace lorvanta::fuzz;

namespace {

constexpr size_t kMaxInput = 16 * 1024;

void write(const QString& path, const QByteArray& data) {
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    f.write(data);
}

QString root(const char* sub) {
    return scratchFolder() + u'/' + QLatin1StringView(sub);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Only the fuzzer's own folders: the machine's lists and entries stay out.
    qputenv("XDG_CONFIG_HOME", root("config").toUtf8());
    qputenv("XDG_CONFIG_DIRS", root("etc").toUtf8());
    qputenv("XDG_DATA_HOME", root("data").toUtf8());
    qputenv("XDG_DATA_DIRS", root("share").toUtf8());
    qputenv("XDG_CURRENT_DESKTOP", "KDE:GNOME");
    const QString apps = root("data") + QStringLiteral("/applications/");
    write(apps + QStringLiteral("editor.desktop"),
          "[Desktop Entry]\nType=Application\nExec=sh %f\nMimeType=text/plain;text/x-c;\n");
    write(apps + QStringLiteral("kde/viewer.desktop"),
          "[Desktop Entry]\nType=Application\nExec=sh %U\nMimeType=image/png;\n");
    write(apps + QStringLiteral("gone.desktop"),
          "[Desktop Entry]\nType=Application\nHidden=true\nExec=sh\nMimeType=text/plain;\n");
    write(apps + QStringLiteral("broken.desktop"),
          "[Desktop Entry]\nExec=/nonexistent/program\nMimeType=image/png;text/plain\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const QByteArray raw = bytes(data, size);
    write(root("config") + QStringLiteral("/mimeapps.list"), raw);
    write(root("config") + QStringLiteral("/kde-mimeapps.list"), raw.right(raw.size() / 2));

    QList<QStringList> types{{QStringLiteral("text/plain")},
                             {QStringLiteral("image/png"), QStringLiteral("image/x-png")}};
    const QString named = QString::fromUtf8(raw).section(u'\n', 1, 1).section(u'=', 0, 0);
    if (!named.trimmed().isEmpty()) types.prepend({named.trimmed()});
    platform::defaultApplication(types);
    for (const QString& id : QString::fromUtf8(raw).section(u'=', 1, 1).split(u';'))
        if (id.size() < 64) platform::findDesktopEntry(id.trimmed());
    return 0;
}
