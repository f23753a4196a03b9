// The clip store "c.dat" as the clipboard history reads it at start: the
// bytes are a store file. What was read is written and read again, and must
// give the same clips (text and capture time).

#include "clipboard/clipstore.h"
#include "clipboard/cliptext.h"
#include "fuzzsupport.h"

#include <QCoreApplication>
#include <QFile>

using namespace lorvanta;

namespace {

// Far enough back that no stored time is dropped as expired, and the same
// `now` for the read and the write, so both keep the same clips.
constexpr int kKeepHours = 2'000'000;
const QDateTime& now() {
    static const QDateTime at(QDate(2040, 1, 1), QTime(12, 0));
    return at;
}

QString canonical(const std::vector<TMyClipItem>& clips) {
    QString out;
    for (const TMyClipItem& clip : clips)
        out += HexEncodeUTF16(clip.clipb) + u' ' + clip.ts.toString(Qt::ISODateWithMs) + u'\n';
    return out;
}

// The clip texts' own forms: hex and line-break marking.
void checkClipTexts(const QString& text) {
    lorvanta::fuzz::expectSame("hex UTF-16", text, HexDecodeUTF16(HexEncodeUTF16(text)));
    const QString marked = LineBreaksToBR(text);
    if (marked.contains(u'\r') || marked.contains(u'\n')) std::abort();
    // Text that already held "{BR}" cannot come back apart from a real break.
    if (!text.contains(QStringLiteral("{BR}")))
        lorvanta::fuzz::expectSame("line breaks", LineBreaksToBR(BRToLineBreaks(marked)), marked);
    if (const std::optional<QDateTime> ts = parseClipTime(text)) {
        const std::optional<QDateTime> again = parseClipTime(formatClipTime(*ts));
        if (!again) lorvanta::fuzz::roundTripFailed("clip time", formatClipTime(*ts), {});
        lorvanta::fuzz::expectSame("clip time", formatClipTime(*ts), formatClipTime(*again));
    }
}

} // namespace

LORVANTA_FUZZ_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const QString folder = lorvanta::fuzz::scratchFolder();
    const QString store = folder + QStringLiteral("/c.dat");
    const QString copy = folder + QStringLiteral("/c2.dat");
    lorvanta::fuzz::writeFile(store, lorvanta::fuzz::bytes(data, size));

    const std::vector<TMyClipItem> first = readClipStore(store, now(), kKeepHours);
    if (!writeClipStore(copy, first, now(), kKeepHours).ok()) std::abort();
    const std::vector<TMyClipItem> second = readClipStore(copy, now(), kKeepHours);
    lorvanta::fuzz::expectSame("c.dat", canonical(first), canonical(second));
    // The store's text form reads back the same as the file.
    lorvanta::fuzz::expectSame(
        "c.dat text", canonical(first),
        canonical(parseClipStore(clipStoreText(first, now(), kKeepHours), now(), kKeepHours)));

    if (size <= 4096) checkClipTexts(lorvanta::fuzz::text(data, size));
    return 0;
}
