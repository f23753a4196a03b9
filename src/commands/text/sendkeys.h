#pragma once

#include "keysequence.h"

#include <QString>
#include <optional>

namespace lorvanta {

// The typing engines' texts turned into key sequences.

// Bounds on what user text may ask for: one pause, the per-key delay.
inline constexpr int kMaxPauseMs = 60000;
inline constexpr int kMaxKeyDelayMs = 1000;
inline constexpr int kDefaultKeyDelayMs = 10;

// The virtual-key code of a key name ("ENTER", "pgdn", "F12"; ignoring
// case), from the traditional table of 41 names.
std::optional<int> virtualKeyOfName(const QString& name);
// The keysym a virtual-key code is typed with; 0 when there is no such key.
quint32 keysymOfKey(int vk);

// SendKeys: text typed character by character, "{NAME}" key names tapped,
// "{U+hex}" characters, "{PAUSE n}" waits, "{TIME n}" setting the per-key
// delay (10 ms to begin with), CR LF and LF as Enter. With `withDelay` every
// key is followed by the per-key delay. Pauses and delays are bounded.
KeySequence sendKeysSequence(const QString& text, bool withDelay);

// PressKeyCodes: "h17,65,r17" holds Ctrl, taps A, releases Ctrl. Items
// are split at commas and blanks; a leading "p" taps, "h" holds, "r"
// releases; the number is decimal, or hexadecimal after "$" or "0x". Items
// that are not a key code are skipped.
KeySequence pressKeyCodesSequence(const QString& list);

// "$SENDKEYS$": the wait of a "{pause n}" token (any case; removed from the
// list), else 10 ms; bounded.
int takeSendKeysPause(QString& list);

} // namespace lorvanta
