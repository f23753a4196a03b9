// A rich-text file a paste keyword names: the bytes are the file, read as
// ".rtf" or ".html" by the first byte's lowest bit. Whatever it holds, the
// paste gets plain text for the clipboard or nothing.

#include "commands/text/pastetext.h"
#include "fuzzsupport.h"

#include <QCoreApplication>
#include <QFile>

using namespace lorvanta;

LORVANTA_FUZZ_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    const QString path =
        lorvanta::fuzz::scratchFolder() +
        (data[0] & 1 ? QStringLiteral("/paste.rtf") : QStringLiteral("/paste.html"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    if (const std::optional<RichContent> rich = loadRichFile(path)) {
        if ((data[0] & 1) && rich->rtf.size() != qsizetype(size - 1)) std::abort();
        if (!(data[0] & 1) && rich->html.trimmed().isEmpty()) std::abort();
    }
    QFile::remove(path);
    return 0;
}
