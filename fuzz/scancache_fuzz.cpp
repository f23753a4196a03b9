// "scancache.dat" as the index loads it at start, before the first scan:
// the bytes are the cache file. The list read is saved and loaded again and
// must give the same entries.

#include "fuzzsupport.h"
#include "index/scancache.h"

#include <QCoreApplication>
#include <QFile>

using namespace lorvanta;

namespace {

// An entry without item keeps no key on the way out (its line is written
// empty), and no reader looks at it: only the fact that it is there counts.
QString canonical(const IndexList& list) {
    QString out;
    for (const IndexList::Entry& e : list.entries()) {
        if (!e.item) {
            out += QStringLiteral("-\n");
            continue;
        }
        const TMyShellItem& it = *e.item;
        for (const QString& field : {e.key, it.name, it.root, it.path, QString::fromLatin1(it.ps)})
            out += QString::number(field.size()) + u':' + field + u' ';
        out += u'\n';
    }
    return out;
}

} // namespace

LORVANTA_FUZZ_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const QString folder = lorvanta::fuzz::scratchFolder();
    const QString cache = folder + QStringLiteral("/scancache.dat");
    const QString copy = folder + QStringLiteral("/scancache2.dat");
    lorvanta::fuzz::writeFile(cache, lorvanta::fuzz::bytes(data, size));

    IndexList first;
    if (!LoadIndexCache(cache, first)) std::abort();
    if (!SaveIndexCache(copy, first).ok()) std::abort();
    IndexList second;
    if (!LoadIndexCache(copy, second)) std::abort();
    lorvanta::fuzz::expectSame("scancache.dat", canonical(first), canonical(second));
    return 0;
}
