#pragma once

namespace lorvanta {

class TExeWord;

// What imports tell the hotkey registry (which lives above this library):
// a keyword about to take another record's fields gives up its hotkey, and
// one that was added or changed registers its own. Tests record the calls.
class KeywordHotkeyHooks {
public:
    virtual ~KeywordHotkeyHooks() = default;
    virtual void unregisterHotkey(const TExeWord& word) = 0;
    virtual void registerHotkey(const TExeWord& word) = 0;
};

} // namespace lorvanta
