// The lines of the store apps' "uwp.csv" as the index reads them back: the
// bytes are one file; each line is split into quoted fields. The fields of
// a line, written as the file writes them, must split into the same fields.
// Shortcut file names made from the first field must be plain file names.

#include "fuzzsupport.h"
#include "index/storeapps.h"

using namespace lorvanta;

namespace {

QString canonical(const QStringList& fields) {
    QString out;
    for (const QString& field : fields)
        out += QString::number(field.size()) + u':' + field + u'\n';
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384) return 0;
    for (QString line : lorvanta::fuzz::text(data, size).split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        const QStringList fields = splitQuotedFields(line, u';');
        // The writer's form: a name and an identifier, each quoted.
        StoreApp app;
        app.name = fields.value(0);
        app.identifier = fields.value(1);
        // A line break inside a field cannot be written on one line.
        if (app.name.contains(u'\n') || app.name.contains(u'\r') ||
            app.identifier.contains(u'\n') || app.identifier.contains(u'\r'))
            continue;
        const QString written = QString::fromUtf8(formatStoreAppsCsv({app}));
        const QStringList lines = written.split(QStringLiteral("\r\n"));
        if (lines.size() != 3) std::abort();
        lorvanta::fuzz::expectSame("uwp.csv line", canonical({app.name, app.identifier}),
                                   canonical(splitQuotedFields(lines[1], u';')));
        const QString file = storeShortcutFileName(app.name);
        if (file.contains(u'/') || file == u"." || file == u"..") std::abort();
    }
    return 0;
}
