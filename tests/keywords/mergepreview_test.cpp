// The preview of a merge: the same report as the merge with the same
// answers, and the store, the records and the hotkeys untouched.

#include "core/keywords/keywordstore.h"
#include "keywords/keywordmerge.h"
#include "testsupport.h"

#include <deque>
#include <gtest/gtest.h>

using namespace lorvanta;

namespace {

std::unique_ptr<TExeWord> word(const char* names, const char* command) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = QString::fromUtf8(names);
    w->command = QString::fromUtf8(command);
    return w;
}

// A MergePrompt that logs each question as "imported>existing" and answers from a queue, answering
// No once the queue is empty.
class Script : public MergePrompt {
public:
    explicit Script(std::deque<MergeAnswer> answers) : answers_(std::move(answers)) {}
    MergeAnswer askReplace(const QString&, const TExeWord& imported,
                           const TExeWord& existing) override {
        asked << imported.keywords + u'>' + existing.keywords;
        if (answers_.empty()) return MergeAnswer::No;
        const MergeAnswer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    QStringList asked;

private:
    std::deque<MergeAnswer> answers_;
};

// Only the real merge gets these hooks, so a count above zero shows that it went through the
// hotkey calls.
class CountingHooks : public KeywordHotkeyHooks {
public:
    void unregisterHotkey(const TExeWord&) override { ++calls; }
    void registerHotkey(const TExeWord&) override { ++calls; }
    int calls = 0;
};

// Lists the stored records as "keywords=command" in store order, to check that their content is
// unchanged.
QStringList fields(const KeywordStore& store) {
    QStringList out;
    for (const TExeWord* w : store.all())
        out << w->keywords + u'=' + w->command;
    return out;
}

void fill(KeywordStore& store) {
    store.append(word("g,google", "old-g"));
    store.append(word("w,wiki", "old-w"));
}

// Conflicts with g, then w, then with "x" which the file itself adds first,
// then with g again (renamed by a Yes or still there).
std::vector<std::unique_ptr<TExeWord>> records() {
    // The order matters: "x" must be added before "x,xx" so that the second record meets it, and
    // "g,gl" comes before "gl".
    std::vector<std::unique_ptr<TExeWord>> r;
    r.push_back(word("x", "x1"));
    r.push_back(word("g,gl", "new-g"));
    r.push_back(word("wiki", "new-w"));
    r.push_back(word("x,xx", "x2"));
    r.push_back(word("gl", "g3"));
    r.push_back(word("fresh", "f"));
    return r;
}

} // namespace

TEST(MergePreview, ReportsWhatTheMergeDoesAndChangesNothing) {
    using A = MergeAnswer;
    // Each script drives both a preview and a real merge, so any difference between the two shows
    // up in the questions asked or in the reports.
    const std::deque<A> scripts[] = {
        {A::NoToAll},
        {A::YesToAll},
        {A::Yes, A::No, A::Ignore, A::Yes},
        {A::Ignore, A::NoToAll},
        {A::No, A::YesToAll},
    };
    for (const std::deque<A>& script : scripts) {
        KeywordStore store;
        fill(store);
        // The pointers are taken before the preview, so a record the preview swapped out or
        // reordered would fail the comparison below.
        const std::vector<const TExeWord*> objects = store.all();
        const auto imported = records();
        std::vector<const TExeWord*> view;
        for (const auto& r : imported)
            view.push_back(r.get());

        Script previewAnswers(script);
        // The preview gets only a non-owning view, while the real merge takes ownership of a fresh
        // set from records().
        const MergeReport preview = previewMerge(view, store, previewAnswers);
        EXPECT_EQ(store.all(), objects);
        EXPECT_EQ(fields(store),
                  QStringList({QStringLiteral("g,google=old-g"), QStringLiteral("w,wiki=old-w")}));
        // Records handed to the preview keep their own fields as well.
        EXPECT_EQ(imported[1]->command, QStringLiteral("new-g"));

        Script mergeAnswers(script);
        CountingHooks hooks;
        const MergeReport merged = mergeImported(records(), store, mergeAnswers, hooks);
        EXPECT_GT(hooks.calls, 0);
        // The preview and the merge must ask the same questions in the same order, and their
        // reports must match list for list.
        EXPECT_EQ(previewAnswers.asked, mergeAnswers.asked);
        EXPECT_EQ(preview.added, merged.added);
        EXPECT_EQ(preview.replaced, merged.replaced);
        EXPECT_EQ(preview.replacedWas, merged.replacedWas);
        EXPECT_EQ(preview.skipped, merged.skipped);
        EXPECT_EQ(preview.skippedFor, merged.skippedFor);
        // The replaced and replacedWas lists, and the skipped and skippedFor lists, run in pairs
        // by index.
        EXPECT_EQ(merged.replaced.size(), merged.replacedWas.size());
        EXPECT_EQ(merged.skipped.size(), merged.skippedFor.size());
    }
}

TEST(MergePreview, NamesTheExistingKeywordBesideEachReplacedOrSkippedOne) {
    KeywordStore store;
    fill(store);
    FixedAnswerPrompt keep(MergeAnswer::NoToAll);
    const auto imported = records();
    std::vector<const TExeWord*> view;
    for (const auto& r : imported)
        view.push_back(r.get());
    // With NoToAll, "x" is added first and "x,xx" then meets it, while "gl" is added because it is
    // no name of "g,google".
    const MergeReport kept = previewMerge(view, store, keep);
    // "gl" is no name of g,google, which stays.
    EXPECT_EQ(kept.added,
              QStringList({QStringLiteral("x"), QStringLiteral("gl"), QStringLiteral("fresh")}));
    EXPECT_EQ(kept.skipped, QStringList({QStringLiteral("g,gl"), QStringLiteral("wiki"),
                                         QStringLiteral("x,xx")}));
    EXPECT_EQ(kept.skippedFor, QStringList({QStringLiteral("g,google"), QStringLiteral("w,wiki"),
                                            QStringLiteral("x")}));
    FixedAnswerPrompt replace(MergeAnswer::YesToAll);
    // With YesToAll, "g,gl" replaces "g,google", so the later "gl" meets "g,gl", and that is what
    // replacedWas names.
    const MergeReport replaced = previewMerge(view, store, replace);
    // "gl" meets the keyword that "g,gl" replaced a moment before.
    EXPECT_EQ(replaced.replaced, QStringList({QStringLiteral("g,gl"), QStringLiteral("wiki"),
                                              QStringLiteral("x,xx"), QStringLiteral("gl")}));
    EXPECT_EQ(replaced.replacedWas,
              QStringList({QStringLiteral("g,google"), QStringLiteral("w,wiki"),
                           QStringLiteral("x"), QStringLiteral("g,gl")}));
}
