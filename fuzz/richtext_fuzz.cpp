// The RTF and HTML readers, on text as it comes from a file or the clipboard.

#include "core/ini/textcodec.h"
#include "core/text/richtext.h"
#include "fuzzsupport.h"

using namespace lorvanta;
using namespace lorvanta::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const QString text = decodeText(bytes(data, size));
    rtfToPlain(text);
    htmlToPlain(text);
    richToPlain(text, QStringLiteral("/tmp/clip.html"));
    richToPlain(text, QStringLiteral("/tmp/clip.txt"));
    return 0;
}
