#pragma once

#include <QtGlobal>

namespace lorvanta::platform {

// Synthetic keyboard input for the window in front: keys by their keysym (X
// keysyms also name Unicode characters: 0x01000000 + code point) and whole
// characters. A keysym that no key of the layout yields is typed by mapping a
// spare keycode to it for the press; finish() gives those keycodes their old,
// empty mapping back. Calls return false when nothing was sent (no display,
// no synthetic input, no spare key left).
class KeySender {
public:
    virtual ~KeySender() = default;

    // Whether synthetic input reaches other windows on this desktop.
    virtual bool available() = 0;
    // Key down, key up, or both, of the key that yields `keysym`.
    virtual bool press(quint32 keysym) = 0;
    virtual bool release(quint32 keysym) = 0;
    virtual bool tap(quint32 keysym) = 0;
    // Types one character: its own key (with Shift when the character is on
    // the shifted level), else a spare keycode mapped to its keysym.
    virtual bool typeCharacter(char32_t character) = 0;
    // The end of a sequence: spare keycodes are mapped back to nothing and
    // every request is on its way to the server.
    virtual void finish() = 0;
};

// The keysym of a character: the character itself for Latin-1, the named
// keys for tab, backspace, line feed and escape, else the Unicode keysym.
inline quint32 keysymOfCharacter(char32_t c) {
    switch (c) {
    case U'\t':
        return 0xff09; // Tab
    case U'\b':
        return 0xff08; // BackSpace
    case U'\r':
    case U'\n':
        return 0xff0d; // Return
    case 0x1b:
        return 0xff1b; // Escape
    default:
        break;
    }
    if ((c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0xff)) return quint32(c);
    return 0x01000000u | quint32(c);
}

} // namespace lorvanta::platform
