/*
 * Holds the selection page's state: a mode and a list of entries, each either owning an imported
 * record or naming a store keyword by uid. Each show call first resets the page, which clears it,
 * and then fills it. The dialog toggles checks and hides entries, and the caller ends with
 * checkedKeywords for Export and Invalid, or takeCheckedRecords for the import modes. hidden_
 * counts the hidden entries for the legend until the next reset.
 */
#include "selectionpage.h"

#include "core/keywords/keywordstore.h"
#include "keywordfile.h"

namespace lorvanta {

SelectionCaptions selectionCaptions(SelectionMode mode, const QString& description) {
    switch (mode) {
    case SelectionMode::Export:
        return {QStringLiteral("Export"), QStringLiteral("Export"),
                QStringLiteral("Select the keywords to export.")};
    case SelectionMode::Import:
        return {QStringLiteral("Import"), QStringLiteral("Import"), description};
    case SelectionMode::ImportFromMenu:
        return {QStringLiteral("Import from Start-Menu"), QStringLiteral("Import"),
                QStringLiteral("Select the items to make into keywords.")};
    case SelectionMode::Invalid:
        return {QStringLiteral("Invalid keywords."), QStringLiteral("Remove"),
                QStringLiteral("Mark those that should be removed.")};
    case SelectionMode::None:
        break;
    }
    // None, and any value outside the listed cases, gives empty captions.
    return {};
}

QString importEntryText(const TExeWord& word, const KeywordStore& store) {
    QString text;
    // For a keyword "g" whose name exists and whose command holds "$bclick$", the text is "* @ g".
    // The existing mark stays first, so showImport and hideExisting find it with startsWith.
    if (store.MultiKeywordeExistCheck(word.keywords)) text += kExistingMark;
    if (word.command.contains(QStringLiteral("$BCLICK$"), Qt::CaseInsensitive) ||
        word.command.contains(QStringLiteral("$BCONNECT$"), Qt::CaseInsensitive))
        text += kBrowserMark;
    return text + word.keywords;
}

void SelectionPage::reset(SelectionMode mode) {
    clear();
    mode_ = mode;
}

void SelectionPage::showExport(const KeywordStore& store) {
    reset(SelectionMode::Export);
    for (const TExeWord* w : store.all())
        entries_.push_back({w->keywords, w->comment, true, nullptr, w->uid()});
}

void SelectionPage::showExportSelected(const KeywordStore& store,
                                       std::span<const TExeWord* const> selected) {
    // With nothing selected every keyword is listed, but unchecked, so the user picks.
    if (selected.empty()) {
        showExport(store);
        deselectAll();
        return;
    }
    reset(SelectionMode::Export);
    for (const TExeWord* w : selected)
        entries_.push_back({w->keywords, w->comment, true, nullptr, w->uid()});
}

bool SelectionPage::showImport(KeywordFileRead&& file, const KeywordStore& store,
                               bool alwaysHideExisting) {
    // This is checked before reset, so a failed read leaves the current page as it was.
    if (!file.ok()) return false;
    reset(SelectionMode::Import);
    description_ = file.description;
    for (auto& w : file.words) {
        QString text = importEntryText(*w, store);
        const bool existing = text.startsWith(kExistingMark);
        QString hint = w->comment;
        entries_.push_back({std::move(text), std::move(hint), !existing, std::move(w), 0});
    }
    // The records were moved into entries, so the read keeps only empty pointers, which are
    // dropped here.
    file.words.clear();
    alwaysHide_ = alwaysHideExisting;
    if (alwaysHide_) hideExisting();
    return true;
}

void SelectionPage::showImportFromMenu() {
    reset(SelectionMode::ImportFromMenu);
}

void SelectionPage::showInvalid(std::span<const TExeWord* const> invalid) {
    reset(SelectionMode::Invalid);
    for (const TExeWord* w : invalid)
        entries_.push_back({w->keywords, w->comment, true, nullptr, w->uid()});
}

void SelectionPage::selectAll() {
    for (SelectionEntry& e : entries_)
        e.checked = true;
}

void SelectionPage::deselectAll() {
    for (SelectionEntry& e : entries_)
        e.checked = false;
}

void SelectionPage::invertSelection() {
    for (SelectionEntry& e : entries_)
        e.checked = !e.checked;
}

int SelectionPage::hideExisting() {
    const auto before = entries_.size();
    // Erasing an entry destroys its record, so a hidden import line can no longer be taken.
    std::erase_if(entries_,
                  [](const SelectionEntry& e) { return e.text.startsWith(kExistingMark); });
    const int removed = int(before - entries_.size());
    // The count accumulates until the next reset: hiding 3 and then 2 makes the legend say 5.
    hidden_ += removed;
    return removed;
}

void SelectionPage::setAlwaysHideExisting(bool on) {
    alwaysHide_ = on;
    if (on) hideExisting();
}

QString SelectionPage::legend() const {
    if (mode_ == SelectionMode::ImportFromMenu)
        return QStringLiteral("* = are already found as a keyword");
    if (mode_ != SelectionMode::Import) return {};
    QString text = QStringLiteral("* = Existing keyword, @ = Browser-integrated");
    if (hidden_ > 0) text += QStringLiteral(". Existing keywords hidden: %1").arg(hidden_);
    return text;
}

SelectionPage::ExportChecks SelectionPage::exportChecksEnabled(const KeywordStore& store) const {
    ExportChecks checks;
    for (const SelectionEntry& e : entries_) {
        // Import lines carry their record, while export lines are looked up by uid; a keyword the
        // store no longer has is skipped. A key or keymod other than -1 counts as a hotkey.
        const TExeWord* w = e.record ? e.record.get() : store.findByUid(e.keywordUid);
        if (!w) continue;
        checks.tags = checks.tags || !w->group.isEmpty();
        checks.hotkeys = checks.hotkeys || w->key != -1 || w->keymod != -1;
        checks.icons = checks.icons || !w->iconpath.isEmpty();
    }
    return checks;
}

std::vector<const TExeWord*> SelectionPage::checkedKeywords(const KeywordStore& store) const {
    std::vector<const TExeWord*> out;
    for (const SelectionEntry& e : entries_)
        if (e.checked && e.keywordUid)
            if (const TExeWord* w = store.findByUid(e.keywordUid)) out.push_back(w);
    return out;
}

std::vector<std::unique_ptr<TExeWord>> SelectionPage::takeCheckedRecords() {
    std::vector<std::unique_ptr<TExeWord>> out;
    for (SelectionEntry& e : entries_)
        if (e.checked && e.record) out.push_back(std::move(e.record));
    // clear also sets the mode to None, so afterwards the page is no longer active.
    clear();
    return out;
}

void SelectionPage::clear() {
    entries_.clear();
    description_.clear();
    mode_ = SelectionMode::None;
    hidden_ = 0;
}

} // namespace lorvanta
