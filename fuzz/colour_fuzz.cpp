// Colour texts as skin files write them ("#RRGGBB", "palette:Role"): the
// bytes are one such text. A colour read is written back and must read as
// the same colour; every stored value survives its text and QColor forms.

#include "appearance/skins/colour.h"
#include "fuzzsupport.h"

#include <cstring>

using namespace lorvanta;

namespace {

void checkStored(int stored) {
    const int rgb = stored & 0xFFFFFF;
    const std::optional<int> back = storedFromColourText(colourText(stored));
    if (!back || *back != rgb)
        lorvanta::fuzz::roundTripFailed("colour text", colourText(stored),
                                        back ? colourText(*back) : QString());
    if (storedFromColour(colourFromStored(rgb)) != rgb) std::abort();
    const int shifted = shiftedColour(rgb, int(quint32(stored) >> 24) - 128);
    if (shifted < 0 || shifted > 0xFFFFFF) std::abort();
    const int derived = derivedListTitleColour(rgb);
    if (derived < 0 || derived > 0xFFFFFF) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024) return 0;
    const QString text = lorvanta::fuzz::text(data, size);
    if (const std::optional<int> stored = storedFromColourText(text)) {
        if (*stored < 0 || *stored > 0xFFFFFF) std::abort();
        checkStored(*stored);
    }
    if (const std::optional<SkinColour> colour = parseSkinColour(text)) {
        const QPalette palette(QColor(0x10, 0x20, 0x30), QColor(0xF0, 0xE0, 0xD0));
        const int resolved = colour->resolved(palette);
        if (resolved < 0 || resolved > 0xFFFFFF) std::abort();
        if (!colour->role) checkStored(colour->stored);
    }
    if (size >= 4) {
        int stored = 0;
        std::memcpy(&stored, data, sizeof stored);
        checkStored(stored);
    }
    return 0;
}
