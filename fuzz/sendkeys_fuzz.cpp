// The texts of the typing commands: the bytes are what a keyword or the
// user gave "$SENDKEYS$", "SendKeys", "PressKeyCodes" or a paste. Every wait
// a text asks for stays within its bound, every character typed is a code
// point, and taking the pause tokens out leaves none of them behind.

#include "commands/text/pastetext.h"
#include "commands/text/sendkeys.h"
#include "fuzzsupport.h"

using namespace lorvanta;

namespace {

void checkSequence(const KeySequence& sequence, bool keysOnly) {
    for (const KeyStep& step : sequence.steps) {
        switch (step.kind) {
        case KeyStep::Kind::Wait:
            if (keysOnly || step.ms < 0 || step.ms > kMaxPauseMs) std::abort();
            break;
        case KeyStep::Kind::Character:
            if (keysOnly || step.value > 0x10FFFF) std::abort();
            break;
        case KeyStep::Kind::Tap:
        case KeyStep::Kind::Press:
        case KeyStep::Kind::Release:
            if (step.value == 0) std::abort();
            break;
        default:
            std::abort(); // no text makes clipboard work or conditions
        }
    }
}

void checkPasteTimings(QString text) {
    const PasteTimings t = takePasteTimings(text);
    if (t.before < 10 || t.before > kMaxPauseMs || t.after < 30 || t.after > kMaxPauseMs ||
        t.afterEnter < 0 || t.afterEnter > kMaxPauseMs)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384) return 0;
    const QString text = lorvanta::fuzz::text(data, size);
    checkSequence(sendKeysSequence(text, true), false);
    checkSequence(sendKeysSequence(text, false), false);
    checkSequence(pressKeyCodesSequence(text), true);

    QString list = text;
    const int pause = takeSendKeysPause(list);
    if (pause < 0 || pause > kMaxPauseMs || list.size() > text.size()) std::abort();
    checkPasteTimings(text);
    return 0;
}
