/*
 * Holds owned clones of cut or copied keywords. Each fill drops the previous clones, and no entry
 * points into the store.
 */
#include "keywordclipboard.h"

#include "core/keywords/exeword.h"

namespace lorvanta {

KeywordClipboard::KeywordClipboard() = default;
KeywordClipboard::~KeywordClipboard() = default;

void KeywordClipboard::fill(const std::vector<const TExeWord*>& words, bool fromCut) {
    entries_.clear();
    for (const TExeWord* w : words) {
        auto clone = std::make_unique<TExeWord>(*w);
        clone->permissionlevel = -1;
        entries_.push_back(std::move(clone));
    }
    fromCut_ = fromCut;
}

void KeywordClipboard::clear() {
    entries_.clear();
    fromCut_ = false;
}

} // namespace lorvanta
