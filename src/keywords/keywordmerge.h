#pragma once

// Taking imported keywords into the store: a keyword that shares a name with
// one already there is added, replaces it or is left out as the user
// answers; the hotkeys follow the keywords they belong to.

#include "core/keywords/exeword.h"
#include "hotkeyhooks.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <span>
#include <vector>

namespace lorvanta {

class KeywordStore;

// The answers to "replace it?", as the confirmation box offers them.
enum class MergeAnswer { Yes, No, Ignore, NoToAll, YesToAll };

// Asks the user about one imported keyword whose names are taken. The
// dialog shows `question` with the five buttons; closing it counts as No.
class MergePrompt {
public:
    virtual ~MergePrompt() = default;
    virtual MergeAnswer askReplace(const QString& question, const TExeWord& imported,
                                   const TExeWord& existing) = 0;
};

// For callers without hotkeys (the command-line client, tests).
class NoHotkeyHooks final : public KeywordHotkeyHooks {
public:
    void unregisterHotkey(const TExeWord&) override {}
    void registerHotkey(const TExeWord&) override {}
};

// The question for an imported keyword whose names belong to `existing`,
// followed by the lines that explain Yes, No and Ignore.
QString replaceQuestion(const TExeWord& imported, const TExeWord& existing);

// What a merge did, by names, in the order of the records.
struct MergeReport {
    QStringList added;    // appended as new keywords (no conflict, or Ignore)
    QStringList replaced; // took the place of an existing keyword's fields
    QStringList skipped;  // left out (No, No to All)
    // Beside `replaced` and `skipped`, one for each: the names the existing
    // keyword it met had before the merge.
    QStringList replacedWas;
    QStringList skippedFor;
};

// The same answer to every question, for callers that ask nobody (the
// command-line client): Yes to All replaces, No to All leaves the existing
// keywords alone, Ignore adds the imported ones beside them.
class FixedAnswerPrompt final : public MergePrompt {
public:
    explicit FixedAnswerPrompt(MergeAnswer answer) : answer_(answer) {}
    MergeAnswer askReplace(const QString&, const TExeWord&, const TExeWord&) override {
        return answer_;
    }

private:
    MergeAnswer answer_;
};

// Merges `records` (the checked entries, in list order) into `store`. For
// each record that shares a name with a keyword of the store (one appended
// by this merge included), the prompt is asked unless an earlier answer was
// No to All or Yes to All: Yes replaces every field of the existing keyword
// (its hotkey unregistered before and registered after), No leaves the
// record out and asks again at the next conflict, Ignore adds it beside the
// existing one. Records without conflict are appended and their hotkeys
// registered. Afterwards the tag list is rebuilt.
MergeReport mergeImported(std::vector<std::unique_ptr<TExeWord>> records, KeywordStore& store,
                          MergePrompt& prompt, KeywordHotkeyHooks& hotkeys);

// What mergeImported would report for copies of `records` with the same
// answers, worked out on a copy of the store: neither the store nor the
// records change and no hotkey is touched. `prompt` is asked as the merge
// would ask it, so it should answer without asking anybody.
MergeReport previewMerge(std::span<const TExeWord* const> records, const KeywordStore& store,
                         MergePrompt& prompt);

// The invalid-keyword page's OK (with SelectionPage::checkedKeywords):
// removes the keywords from the store, unregistering their hotkeys first,
// and rebuilds the tag list. Keywords the store does not hold are passed
// over. Returns how many were removed.
int removeKeywords(std::span<const TExeWord* const> words, KeywordStore& store,
                   KeywordHotkeyHooks& hotkeys);

} // namespace lorvanta
