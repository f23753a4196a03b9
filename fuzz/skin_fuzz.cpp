// A skin file as choosing a skin and every application of the design read
// it: the bytes are the ".skn" file. Choosing it copies its values into the
// settings; the look is then read against those settings.

#include "appearance/skins/skinfile.h"
#include "core/settings/setup.h"
#include "fuzzsupport.h"

#include <QCoreApplication>
#include <QFile>

using namespace lorvanta;

namespace {

void checkLook(const SkinLook& look) {
    if (look.titleAlign != u"left" && look.titleAlign != u"center" && look.titleAlign != u"right")
        std::abort();
}

} // namespace

LORVANTA_FUZZ_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const QString folder = lorvanta::fuzz::scratchFolder();
    const QString skin = folder + QStringLiteral("/fuzz.skn");
    lorvanta::fuzz::writeFile(skin, lorvanta::fuzz::bytes(data, size));
    const QPalette palette(QColor(0x20, 0x40, 0x60), QColor(0xF0, 0xE0, 0xD0));

    Setup setup;
    const LoadedSkin chosen = LoadSkinFile(setup, skin, true, folder, palette);
    if (!chosen.found || !chosen.choice) std::abort();
    checkLook(chosen.look);

    // Applying the design again later reads block B once more, unchanged.
    const LoadedSkin again = LoadSkinFile(setup, skin, false, folder, palette);
    if (!again.found) std::abort();
    checkLook(again.look);
    lorvanta::fuzz::expectSame("skin look", chosen.look.ignoredKeys.join(u','),
                               again.look.ignoredKeys.join(u','));
    return 0;
}
