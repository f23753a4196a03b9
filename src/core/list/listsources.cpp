// The standard sources of the candidate list, in the order the list runs them.

#include "core/history/history.h"
#include "core/keywords/keywordstore.h"
#include "core/text/textkinds.h"
#include "emitter.h"
#include "folderlisting.h"
#include "fuzzy.h"
#include "matching.h"
#include "platform/environment.h"

namespace lorvanta {

namespace {

// Index items whose names look like helpers of an application rather than
// the application: listed after the others.
const char16_t* const kHeldBack[] = {
    u"manual", u"read ",  u"readm",   u"repair", u"setup",  u"website",  u"homepage", u"regist",
    u"update", u"config", u"check ",  u"guide",  u"help",   u"user ",    u"forum",    u" web",
    u"order ", u"remove", u"support", u"buy ",   u"safe m", u"documenta"};

} // namespace

// Sources append rows in this order. With noduplicates each source skips texts already in rows_,
// so an earlier source keeps a shared entry.
void CandidateList::runStandardSources(bool searchEmpty) {
    // Pinned entries are offered only for an empty search.
    if (searchEmpty) addPinned();
    addPluginKeywords();
    if (!setup_.commandslast) addMinusCommands();
    const QStringList order = sourceOrder(setup_.comboorder);
    // Only the first four names of the configured order run; a shorter order runs fewer sources.
    for (int i = 0; i < std::min<qsizetype>(4, order.size()); ++i)
        runSource(order[i]);
    if (setup_.commandslast) addMinusCommands();
}

void CandidateList::runSource(const QString& name) {
    const auto is = [&](const char16_t* n) {
        // Names are compared without case, so "history" and "History" both select the history
        // source.
        return name.compare(QStringView(n), Qt::CaseInsensitive) == 0;
    };
    if (is(u"History")) {
        addHistory();
    } else if (is(u"Keywords")) {
        addKeywords();
    } else if (is(u"File system")) {
        addFileSystem();
    } else if (is(u"Indexed items")) {
        // Fuzzy suggestions computed earlier are listed just before the indexed items, and only
        // when fuzzy keywords are on, some exist and incognito does not suppress them.
        if (fuzzyKeywordsOn() && !suggestions_.empty() && !incognitoSuppresses(setup_, u"4"))
            addSuggestions();
        addIndexed();
    }
}

void CandidateList::addPinned() {
    if (!setup_.pinnedshow || incognitoSuppresses(setup_, u"p") ||
        incognitoSuppresses(setup_, u"4"))
        return;
    // Set before any entry is matched, so it is true even when nothing pinned matches;
    // initialSelection is given the pinned count separately.
    pinnedRan_ = true;
    Emitter e(*this, headerRow(QStringLiteral("Pinned")), true,
              setup_.comboheaders && setup_.pinnedheader);
    addEntries(pinned_.entries(), e);
}

void CandidateList::addEntries(const std::vector<HistoryEntry>& entries, Emitter& e) {
    const ExclusionFilter filter(setup_);
    for (const HistoryEntry& h : entries) {
        // contains_ chooses matching anywhere over matching at the start; excluded texts are
        // dropped before any duplicate check.
        if (!textMatch(h.text, search_, contains_) || filter.dropsFromList(h.text)) continue;
        // Each row gets its own clone, so the stored entries are never moved out of.
        std::unique_ptr<TListObject> item = h.item ? h.item->Clone() : nullptr;
        if (setup_.noduplicates && rows_.isDuplicate(h.text, item.get())) continue;
        // The loop stops at the first entry the emitter refuses.
        if (!e.add(h.text, std::move(item))) break;
    }
}

void CandidateList::addPluginKeywords() {
    // Plugin keywords are listed only for a non-empty search of one word.
    if (!sources_.plugins || search_.isEmpty() || search_.contains(u' ')) return;
    Emitter e(*this, headerRow(QStringLiteral("Plugins")), false, setup_.comboheaders);
    for (const QString& k : sources_.plugins->pluginKeywords()) {
        const bool match = contains_ ? k.contains(search_, Qt::CaseInsensitive)
                                     : k.startsWith(search_, Qt::CaseInsensitive);
        // A plugin keyword that FindKeyword also finds is not listed again here.
        if (!match || store_.FindKeyword(k, false)) continue;
        if (setup_.noduplicates && rows_.isDuplicate(k, nullptr)) continue;
        e.add(k);
    }
}

void CandidateList::addMinusCommands() {
    // Every minus command is listed once the search starts with '-', with no further matching
    // against the search.
    if (!search_.startsWith(u'-')) return;
    Emitter e(*this, headerRow(QStringLiteral("Commands")), false, setup_.comboheaders);
    for (const QString& c : kMinusCommands)
        e.add(c);
}

void CandidateList::addHistory() {
    if (!setup_.drophistory || incognitoSuppresses(setup_, u"2") ||
        incognitoSuppresses(setup_, u"4"))
        return;
    Emitter e(*this, headerRow(QStringLiteral("History")), true, setup_.comboheaders);
    addEntries(history_.entries(), e);
}

void CandidateList::addKeywords() {
    if (!setup_.dropwords || incognitoSuppresses(setup_, u"4")) return;
    const bool anyTags = !store_.tagList().isEmpty();
    Emitter e(*this, headerRow(QStringLiteral("Keywords")), true, setup_.comboheaders);
    for (int i = 0; i < store_.size(); ++i) {
        const TExeWord& w = store_.at(i);
        if (w.disabled) continue;
        QString text = keywordMatch(w, search_, contains_);
        // The tag fallback runs only when no name matched and the store has tags at all; it lists
        // the keyword's default name.
        if (text.isNull() && anyTags && hasTag(w, search_)) text = w.DefaultKeyword();
        if (text.isNull()) continue;
        if (setup_.noduplicates && rows_.isDuplicate(text, nullptr)) continue;
        if (!e.add(text)) break;
    }
}

void CandidateList::addFileSystem() {
    // Nothing is listed unless the search looks like a file path.
    if (!setup_.dropfilesystem || incognitoSuppresses(setup_, u"5") || !looksLikeFilePath(search_))
        return;
    const ExclusionFilter filter(setup_);
    Emitter e(*this, headerRow(QStringLiteral("File system")), false, setup_.comboheaders);
    for (FolderEntry& f : listTypedPath(search_, env_.homeFolder(), setup_.ignorenetwork)) {
        if (filter.dropsFromList(f.text, true)) continue;
        e.add(std::move(f.text), std::make_unique<TMyShellItem>(std::move(f.item)));
    }
}

void CandidateList::addSuggestions() {
    const ExclusionFilter filter(setup_);
    Emitter e(*this, headerRow(QStringLiteral("Suggestions")), true, setup_.comboheaders);
    for (const ListRow& s : suggestions_.rows()) {
        if (filter.dropsFromList(s.text)) continue;
        if (setup_.noduplicates && rows_.isDuplicate(s.text, s.object.get())) continue;
        if (!e.add(s.text, CloneListObject(s.object.get()))) break;
    }
}

void CandidateList::addIndexed() {
    const IndexCollection* index = sources_.index;
    if (!index || index->size() == 0) return;
    const bool folders = index->hasIndexFolders();
    // The list needs programs enabled or index folders, and a non-empty search.
    if (!(setup_.dropprograms || folders) || search_.isEmpty() || incognitoSuppresses(setup_, u"4"))
        return;
    // Fuzzy suggestions stand in for the index list when they cover it.
    if (folders && fuzzyIndexOn() && setup_.autoshortalways) return;

    const ExclusionFilter filter(setup_);
    // Names are compared case-sensitively against this lower-case needle, which makes the match
    // case-insensitive.
    const QString needle = search_.toLower();
    const quint64 needleMask = fuzzyCharMask(needle);
    std::vector<TMyShellItem> helpers, installers;
    Emitter e(*this, headerRow(QStringLiteral("Indexed items")), true, setup_.comboheaders);
    const auto take = [&](TMyShellItem&& it) {
        auto item = std::make_unique<TMyShellItem>(std::move(it));
        if (setup_.noduplicates && rows_.isDuplicate(item->name, item.get())) return true;
        QString name = item->name;
        return e.add(std::move(name), std::move(item));
    };
    const NameTable& names = index->names();
    // The packed names match like the lower-cased ones unless the search
    // itself holds blanks, which the packing trims and reduces.
    const bool packed = !needle.contains(u' ');
    const auto nameMatches = [&](size_t i, const QString& lower) {
        if (packed)
            return maskHolds(names.entry(i).mask, needleMask) &&
                   wordMatch(names.prepared(i), needle, contains_, Qt::CaseSensitive);
        return wordMatch(lower, needle, contains_, Qt::CaseSensitive);
    };
    for (size_t i = 0; i < index->size(); ++i) {
        if (e.full()) break;
        // The character masks reject a name lacking any letter of the needle before the item is
        // built.
        if (!maskHolds(names.entry(i).mask, needleMask)) continue;
        // With a needle of one word the match is decided before the item is fetched, and the
        // second check below is skipped.
        if (packed && !nameMatches(i, {})) continue;
        TMyShellItem it = index->item(i);
        // A name that would read as a header row never matches.
        if (it.name.startsWith(u"==")) continue;
        const QString lower = it.name.toLower();
        if (!packed && !nameMatches(i, lower)) continue;
        if (filter.dropsFromList(it.name)) continue;
        if (!it.isSettingsPage()) {
            // The installer check comes first: "Foo Setup" is held back as a helper, while "Setup
            // Installer" goes to the installers. Settings pages are never held back.
            if (lower.contains(u"inst")) {
                installers.push_back(std::move(it));
                continue;
            }
            const auto helper = [&](const char16_t* h) { return lower.contains(QStringView(h)); };
            if (std::any_of(std::begin(kHeldBack), std::end(kHeldBack), helper)) {
                helpers.push_back(std::move(it));
                continue;
            }
        }
        if (!take(std::move(it))) break;
    }
    // Helpers, then installers, follow every other name match in the order they were found, while
    // the emitter still takes rows.
    for (TMyShellItem& it : helpers)
        if (!take(std::move(it))) break;
    for (TMyShellItem& it : installers)
        if (!take(std::move(it))) break;
    // Then the items whose name does not match but one of their other words
    // does (an application's keywords, generic name or program: "editor"
    // finds Mousepad), after every item found by its name.
    for (size_t k = 0; k < index->termsCount() && !e.full(); ++k) {
        const IndexCollection::ItemTerms t = index->terms(k);
        bool hit = false;
        // The terms hold one word per line; a single matching word is enough.
        for (QStringView word : t.words.tokenize(u'\n'))
            hit = hit || wordMatch(word, needle, contains_, Qt::CaseSensitive);
        if (!hit) continue;
        TMyShellItem it = index->item(t.item);
        // Items whose name matches were already handled by the name pass and are skipped here.
        if (it.name.startsWith(u"==") || nameMatches(t.item, it.name.toLower()) ||
            filter.dropsFromList(it.name))
            continue;
        if (!take(std::move(it))) break;
    }
}

void CandidateList::addTagKeywords() {
    // Lists the default name of each enabled keyword whose tag matches the search, until the
    // emitter refuses a row.
    Emitter e(*this, headerRow(QStringLiteral("Tag keywords")), true, setup_.comboheaders);
    for (int i = 0; i < store_.size(); ++i) {
        const TExeWord& w = store_.at(i);
        if (!w.disabled && hasTag(w, search_))
            if (!e.add(w.DefaultKeyword())) break;
    }
}

} // namespace lorvanta
