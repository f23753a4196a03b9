#pragma once

// The hotkeys of imported and removed keywords, through the shell's
// registry; without one (before the shell exists, window tests) nothing is
// registered, and the shell's start registers every keyword's hotkey anyway.

#include "keywords/hotkeyhooks.h"
#include "shell/hotkeys/hotkeymanager.h"

namespace lorvanta {

class ManagerHotkeyHooks final : public KeywordHotkeyHooks {
public:
    void setManager(TmyHotKeyManager* manager) { manager_ = manager; }
    void unregisterHotkey(const TExeWord& word) override {
        if (manager_) manager_->Remove(word);
    }
    void registerHotkey(const TExeWord& word) override {
        if (manager_) manager_->AddExeword(word);
    }

private:
    TmyHotKeyManager* manager_ = nullptr;
};

} // namespace lorvanta
