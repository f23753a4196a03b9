/*
 * Takes imported records into a KeywordStore, asking a MergePrompt at each name conflict and
 * keeping the hotkey hooks in step with every keyword added, replaced or removed. The only state
 * carried from record to record is the remembered answer that lets No to All and Yes to All skip
 * further questions. previewMerge runs the very same merge on copies of the store and records with
 * hooks that do nothing.
 */
#include "keywordmerge.h"

#include "core/keywords/keywordstore.h"

#include <optional>

namespace lorvanta {

// The opening sentence depends on whether the names match exactly; the explaining lines are joined
// with CR LF.
QString replaceQuestion(const TExeWord& imported, const TExeWord& existing) {
    const QChar dq = u'"';
    QString q;
    if (imported.keywords != existing.keywords)
        q = QStringLiteral("The keyword ") + dq + imported.keywords + dq +
            QStringLiteral(" that you're importing already exists as ") + dq + existing.keywords +
            dq + QStringLiteral(". Replace it?");
    else
        q = QStringLiteral("A keyword named ") + dq + imported.keywords + dq +
            QStringLiteral(" already exists. Replace it?");
    return q + QStringLiteral("\r\n\r\n") + dq + QStringLiteral("Yes") + dq +
           QStringLiteral(" Will replace the existing keyword with the imported keyword.\r\n") +
           dq + QStringLiteral("No") + dq + QStringLiteral(" will not import the keyword.\r\n") +
           dq + QStringLiteral("Ignore") + dq +
           QStringLiteral(" will add the imported keyword with the same name (as a duplicate).");
}

MergeReport mergeImported(std::vector<std::unique_ptr<TExeWord>> records, KeywordStore& store,
                          MergePrompt& prompt, KeywordHotkeyHooks& hotkeys) {
    MergeReport report;
    // Only NoToAll and YesToAll end the asking; a No clears it below.
    std::optional<MergeAnswer> remembered;
    for (auto& record : records) {
        if (!record) continue;
        // The store already holds records appended earlier in this loop, so two imported records
        // of one name meet each other.
        TExeWord* existing = store.MultiKeywordeExistCheck(record->keywords);
        MergeAnswer answer = MergeAnswer::Ignore; // no conflict: added like Ignore
        if (existing) {
            if (remembered == MergeAnswer::NoToAll || remembered == MergeAnswer::YesToAll) {
                answer = *remembered;
            } else {
                answer = prompt.askReplace(replaceQuestion(*record, *existing), *record, *existing);
                remembered = answer;
            }
        }
        switch (answer) {
        case MergeAnswer::No:
            remembered.reset();
            [[fallthrough]];
        case MergeAnswer::NoToAll:
            report.skipped << record->keywords;
            // `existing` is set here, since No and No to All come only from a conflict.
            report.skippedFor << existing->keywords;
            break;
        case MergeAnswer::Yes:
        case MergeAnswer::YesToAll:
            // Unregistered while the keyword still has its old hotkey fields, and registered again
            // after Clone with the imported ones.
            hotkeys.unregisterHotkey(*existing);
            report.replacedWas << existing->keywords;
            existing->Clone(*record); // every field; the keyword stays the same object
            hotkeys.registerHotkey(*existing);
            report.replaced << existing->keywords;
            break;
        case MergeAnswer::Ignore:
            report.added << record->keywords;
            hotkeys.registerHotkey(store.append(std::move(record)));
            break;
        }
        // A skipped or cloned record is freed at once; an appended one is already moved into the
        // store.
        record.reset();
    }
    // Rebuilt once for the whole merge.
    store.rebuildTagList();
    return report;
}

MergeReport previewMerge(std::span<const TExeWord* const> records, const KeywordStore& store,
                         MergePrompt& prompt) {
    // The merge itself on copies, so that the preview cannot drift from it:
    // a record meets the keywords appended or renamed before it just the same.
    KeywordStore scratch;
    for (const TExeWord* w : store.all())
        scratch.append(std::make_unique<TExeWord>(*w));
    std::vector<std::unique_ptr<TExeWord>> copies;
    copies.reserve(records.size());
    for (const TExeWord* r : records)
        if (r) copies.push_back(std::make_unique<TExeWord>(*r));
    NoHotkeyHooks hotkeys;
    return mergeImported(std::move(copies), scratch, prompt, hotkeys);
}

int removeKeywords(std::span<const TExeWord* const> words, KeywordStore& store,
                   KeywordHotkeyHooks& hotkeys) {
    int removed = 0;
    for (const TExeWord* w : words) {
        // Unregistered before removal, while the keyword is still in the store.
        if (store.indexOf(w) < 0) continue;
        hotkeys.unregisterHotkey(*w);
        store.remove(w);
        ++removed;
    }
    store.rebuildTagList();
    return removed;
}

} // namespace lorvanta
