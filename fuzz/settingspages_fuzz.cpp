// "windowssettings.txt", the list of the desktop's settings pages that the
// index reads: the bytes are the file's text. Every item it gives must have
// the name and target the rules promise.

#include "fuzzsupport.h"
#include "index/settingspages.h"

using namespace lorvanta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    for (const TMyShellItem& item : parseSettingsPages(lorvanta::fuzz::text(data, size))) {
        if (item.name.isEmpty() || item.path.isEmpty() || !item.isSettingsPage()) std::abort();
        if (item.name != item.name.trimmed() || item.path != item.path.trimmed()) std::abort();
    }
    return 0;
}
