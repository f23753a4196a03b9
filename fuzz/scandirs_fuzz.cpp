// The index folders as the "scandirs" setting stores them: the bytes are
// the setting's value. The folders read are written and read again and must
// give the same folders; each folder's level and extensions go through the
// scan's own readers.

#include "fuzzsupport.h"
#include "index/indexlist.h"
#include "index/scanitems.h"

#include <algorithm>

using namespace lorvanta;

namespace {

QString canonical(const QVector<TMyScanItem>& items) {
    QString out;
    for (const TMyScanItem& item : items) {
        for (const QString& field : {item.path, item.extensions, item.level})
            out += QString::number(field.size()) + u':' + field + u' ';
        out += u'\n';
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384) return 0;
    const QVector<TMyScanItem> first = readScanDirs(lorvanta::fuzz::text(data, size));
    const QVector<TMyScanItem> second = readScanDirs(writeScanDirs(first));
    lorvanta::fuzz::expectSame("scandirs", canonical(first), canonical(second));
    for (const TMyScanItem& item : first) {
        (void)scanLevel(item);
        (void)includesFolders(item.extensions);
        const QString mask = extensionMask(item.extensions);
        (void)passesMask(item.path, mask);
    }
    return 0;
}
