#pragma once

// The keyword editor's own clipboard (not the desktop's): clones of the
// keywords last cut or copied, and whether they came from a cut. It outlives
// every editor, so keywords cut in one opening of the settings can be pasted
// in the next; the application owns one for its whole life.

#include <memory>
#include <vector>

namespace lorvanta {

class TExeWord;

class KeywordClipboard {
public:
    KeywordClipboard();
    ~KeywordClipboard();
    KeywordClipboard(const KeywordClipboard&) = delete;
    KeywordClipboard& operator=(const KeywordClipboard&) = delete;

    // Replaces the contents with clones of `words`. A clone never carries a
    // page permission: a permission was granted to the pages of one keyword,
    // not to whatever is pasted from it.
    void fill(const std::vector<const TExeWord*>& words, bool fromCut);
    void clear();
    bool empty() const { return entries_.empty(); }
    bool fromCut() const { return fromCut_; }
    const std::vector<std::unique_ptr<TExeWord>>& entries() const { return entries_; }

private:
    std::vector<std::unique_ptr<TExeWord>> entries_;
    bool fromCut_ = false;
};

} // namespace lorvanta
