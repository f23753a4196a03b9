// A window's _NET_WM_ICON property as the window list reads it: the bytes
// are the property's 32-bit values (width, height, pixels; repeated), sizes
// that any other program may have written wrong. The chosen picture must lie
// inside the property and become an image of its size.

#include "fuzzsupport.h"
#include "pane/icons/iconcache.h"
#include "platform/windowfocus.h"

#include <QImage>
#include <cstring>
#include <vector>

using namespace lorvanta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 262144) return 0;
    // The first byte picks the size asked for; the rest is the property.
    const int pixels = int(data[0]) * 2;
    std::vector<quint32> values((size - 1) / 4);
    if (!values.empty()) std::memcpy(values.data(), data + 1, values.size() * 4);

    const platform::WindowIconPixels icon =
        platform::chooseWindowIcon(values.data(), qsizetype(values.size()), pixels);
    if (icon.isNull()) {
        if (!icon.argb.isEmpty()) std::abort();
        return 0;
    }
    if (icon.argb.size() != qsizetype(icon.width) * icon.height) std::abort();
    if (icon.argb.size() + 2 > qsizetype(values.size())) std::abort();
    const QImage image = windowIconImage(icon);
    if (image.width() != icon.width || image.height() != icon.height) std::abort();
    if (image.pixel(icon.width - 1, icon.height - 1) != icon.argb.back()) std::abort();
    return 0;
}
