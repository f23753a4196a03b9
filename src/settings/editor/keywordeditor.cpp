/*
 * Edits the keyword list over the KeywordStore. rows_ holds pointers into the store for the
 * visible rows, all or filtered; selected_ holds sorted unique row indexes, the first being the
 * current keyword; fields_ and nameCheck_ mirror that keyword for the edit group. Each operation
 * changes the store, keeps hotkey registration and page permissions in step through the optional
 * hooks, then redraws or refilters and selects again. Since rows_ points into the store, rows must
 * be rebuilt after a store change before they are read.
 */
#include "keywordeditor.h"

#include "core/keywords/keywordstore.h"
#include "core/settings/setup.h"
#include "keywords/hotkeyhooks.h"
#include "keywordsort.h"

#include <algorithm>

namespace lorvanta {

namespace {

const QString kCopyPrefix = QStringLiteral("copy_");

// Only the first name gets the prefix: "a,b" becomes "copy_a,b".
std::unique_ptr<TExeWord> copyOf(const TExeWord& source, bool prefix) {
    auto w = std::make_unique<TExeWord>(source);
    if (prefix) w->keywords.prepend(kCopyPrefix);
    // The permission was granted to the pages of the source only.
    w->permissionlevel = -1;
    return w;
}

} // namespace

KeywordEditFields editFieldsOf(const TExeWord& word) {
    KeywordEditFields f;
    f.keywords = word.keywords;
    f.command = word.command;
    f.parameters = word.parameters;
    f.path = word.path;
    f.comment = word.comment;
    f.tags = word.group;
    f.open = word.open;
    f.runas = word.runas;
    f.addtohistory = word.addtohistory;
    f.onlyone = word.onlyone;
    f.key = word.key;
    f.keymod = word.keymod;
    // The permission row shows only for a keyword holding a level; -1 means none.
    f.permissionShown = word.permissionlevel != -1;
    f.permissionlevel = word.permissionlevel;
    f.disabledShown = word.disabled;
    return f;
}

KeywordEditor::KeywordEditor(KeywordStore& store, const Setup& setup, HotkeyTextFn hotkeyText,
                             KeywordClipboard& clipboard, Hooks hooks)
    : store_(store), setup_(setup), hotkeyText_(std::move(hotkeyText)), clipboard_(clipboard),
      hooks_(std::move(hooks)) {
    // Built at once, so a new editor opens on the default filter when one is set.
    redrawWordList();
}

// ------------------------------------------------------------------ the list

int KeywordEditor::rowOf(const TExeWord* word) const {
    const auto it = std::find(rows_.begin(), rows_.end(), word);
    return it == rows_.end() ? -1 : int(it - rows_.begin());
}

QString KeywordEditor::cellText(int r, KeywordColumn column) const {
    return keywordCellText(row(r), column, hotkeyText_);
}

QString KeywordEditor::countLabel() const {
    const int n = rowCount();
    return QString::number(n) + QStringLiteral(" item") +
           (n == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(". Hint: Right-click/ctrl+space for filters.");
}

QString KeywordEditor::commandHint() const {
    return QStringLiteral("Hint: Separate more commands using ") + setup_.separator;
}

// ---------------------------------------------------------------- the filter

void KeywordEditor::setFilterText(const QString& text) {
    filterText_ = text;
    filterList(text, true);
}

void KeywordEditor::filterList(const QString& text, bool doFallback) {
    // A blank filter falls back to the unfiltered or default-filtered list only when a filter was
    // active and the caller allows it; otherwise the rows stay as they are.
    if (text.trimmed().isEmpty()) {
        if (filterActive_ && doFallback) redrawWordList();
        return;
    }
    filterActive_ = true;
    rows_ = filterKeywords(store_, text, hotkeyText_, filterSets_);
    // The rows were replaced, so old row indexes mean nothing and the selection is cleared.
    select({});
}

void KeywordEditor::chooseReadyMadeFilter(int index) {
    const QStringList& filters = readyMadeFilters();
    if (index < 0 || index >= filters.size()) return;
    setFilterText(filters[index]);
}

void KeywordEditor::redrawWordList() {
    // A default filter leaves filterActive_ set with filterText_ empty, so refilter comes back
    // here and applies it again.
    filterText_.clear();
    filterActive_ = false;
    if (!setup_.defaultfilter.trimmed().isEmpty())
        filterList(setup_.defaultfilter, false);
    else
        showAll();
}

void KeywordEditor::showAll() {
    rows_.clear();
    for (int i = 0; i < store_.size(); ++i)
        rows_.push_back(&store_.at(i));
    select({});
}

void KeywordEditor::refilter() {
    if (filterActive_ && !filterText_.trimmed().isEmpty())
        filterList(filterText_, true);
    else
        redrawWordList();
}

// ----------------------------------------------------------------- selection

void KeywordEditor::select(std::vector<int> rows) {
    // Out-of-range rows are dropped and the rest sorted and made unique: current() takes the
    // lowest row, and sortList binary-searches this list.
    std::erase_if(rows, [this](int r) { return r < 0 || r >= rowCount(); });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    selected_ = std::move(rows);
    nameFocus_ = false; // a request is for the selection it came with

    const TExeWord* cur = current();
    // The edit group and the name check follow the current keyword, or reset when nothing is
    // selected.
    fields_ = cur ? editFieldsOf(*cur) : KeywordEditFields{};
    nameSets_.clear();
    if (cur) nameSets_.build(store_, false, cur);
    nameCheck_ = cur ? checkNames(fields_.keywords) : NameCheck{};
}

TExeWord* KeywordEditor::current() const {
    return selected_.empty() ? nullptr : rows_[size_t(selected_.front())];
}

std::vector<TExeWord*> KeywordEditor::selectedKeywords() const {
    std::vector<TExeWord*> out;
    for (int r : selected_) {
        TExeWord* w = rows_[size_t(r)];
        if (std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
    }
    return out;
}

// ------------------------------------------------------------------- sorting

void KeywordEditor::sortList(int column) {
    if (column < 0 || column >= kKeywordColumnCount) return;
    if (filterActive_) {
        // Sorting the same column again flips the direction; a new column starts ascending.
        sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
        sortColumn_ = column;
        const std::vector<int> order =
            sortRowsByColumn(rows_, KeywordColumn(column), sortAscending_, hotkeyText_);
        // The same rows stay selected where they went.
        std::vector<int> moved;
        for (int i = 0; i < int(order.size()); ++i)
            if (std::binary_search(selected_.begin(), selected_.end(), order[size_t(i)]))
                moved.push_back(i);
        select(std::move(moved));
        return;
    }
    // Unfiltered, the store itself is reordered for good, and the first row is selected after the
    // redraw.
    sortStoreByColumn(store_, KeywordColumn(column), hotkeyText_);
    redrawWordList();
    selectRow(0);
}

// ---------------------------------------------------------------- operations

void KeywordEditor::registerHotkey(const TExeWord& word) {
    if (hooks_.hotkeys && !word.disabled && keywordHasHotkey(word))
        hooks_.hotkeys->registerHotkey(word);
}

void KeywordEditor::unregisterHotkey(const TExeWord& word) {
    if (hooks_.hotkeys) hooks_.hotkeys->unregisterHotkey(word);
}

void KeywordEditor::revokePermission(const TExeWord& word) {
    if (hooks_.revokePagePermission) hooks_.revokePagePermission(word);
}

void KeywordEditor::removeKeyword(TExeWord& word) {
    unregisterHotkey(word);
    revokePermission(word);
    store_.remove(&word);
}

int KeywordEditor::showNewKeyword(TExeWord* word, int row) {
    // A filtered list gets the new row put in directly, even if it would not pass the filter, so
    // the keyword stays visible.
    if (filterActive_) {
        row = std::clamp(row, 0, rowCount());
        rows_.insert(rows_.begin() + row, word);
        return row;
    }
    redrawWordList();
    return rowOf(word);
}

void KeywordEditor::add() {
    TExeWord* cur = current();
    auto word = std::make_unique<TExeWord>();
    word->keywords = QStringLiteral("new...");
    // The new keyword goes right after the current one, both in the store and in the rows, or at
    // the end.
    const int at = cur ? store_.indexOf(cur) + 1 : store_.size();
    TExeWord& added = store_.insert(at, std::move(word));
    const int row = showNewKeyword(&added, cur ? currentRow() + 1 : rowCount());
    selectRow(row);
    // Set last, since select() clears the request.
    nameFocus_ = true;
}

void KeywordEditor::addRecord(std::unique_ptr<TExeWord> word) {
    if (!word) return;
    TExeWord& added = store_.append(std::move(word));
    registerHotkey(added);
    selectRow(showNewKeyword(&added, rowCount()));
}

void KeywordEditor::deleteSelected() {
    const std::vector<TExeWord*> doomed = selectedKeywords();
    if (doomed.empty()) return;
    // The same row index is chosen again, clamped: current row 5 with 5 rows left selects row 4.
    const int was = currentRow();
    for (TExeWord* w : doomed)
        removeKeyword(*w);
    // The rows still held pointers to removed keywords, so they are rebuilt before any row is
    // selected.
    refilter();
    if (rowCount() > 0) selectRow(std::min(was, rowCount() - 1));
}

void KeywordEditor::move(int step) {
    TExeWord* cur = current();
    if (!cur) return;
    const int from = store_.indexOf(cur);
    if (filterActive_) {
        // Filtered, the keyword moves to the store place of its visible neighbour, passing hidden
        // keywords, and the same row stays selected after refiltering.
        const int r = currentRow() + step;
        if (r < 0 || r >= rowCount()) return;
        store_.move(from, store_.indexOf(rows_[size_t(r)]));
        refilter();
        selectRow(r);
        return;
    }
    const int to = from + step;
    if (to < 0 || to >= store_.size()) return;
    store_.move(from, to);
    redrawWordList();
    selectRow(rowOf(cur));
}

void KeywordEditor::copy() {
    const std::vector<TExeWord*> words = selectedKeywords();
    if (words.empty()) return;
    // The range turns the pointers into the const pointers fill takes; fill clones them, so the
    // originals may change or go afterwards.
    clipboard_.fill({words.begin(), words.end()}, false);
}

void KeywordEditor::cut() {
    const std::vector<TExeWord*> words = selectedKeywords();
    if (words.empty()) return;
    clipboard_.fill({words.begin(), words.end()}, true);
    deleteSelected();
}

void KeywordEditor::paste() {
    if (clipboard_.empty()) return;
    TExeWord* cur = current();
    const bool fromCut = clipboard_.fromCut();
    // Each entry goes in at the same place, last first, so the block keeps
    // the clipboard's order there: before the current keyword, or at the end.
    const int at = cur ? store_.indexOf(cur) : store_.size();
    TExeWord* first = nullptr;
    const auto& entries = clipboard_.entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        // Copied entries get the "copy_" prefix, and cut ones keep their names. After the loop,
        // first points to the clipboard's first entry.
        first = &store_.insert(at, copyOf(**it, !fromCut));
        registerHotkey(*first);
    }
    selectRow(showNewKeyword(first, cur ? currentRow() : rowCount()));
    nameFocus_ = true;
    // A cut is pasted once; a copy can be pasted again.
    if (fromCut) clipboard_.clear();
}

void KeywordEditor::makeCopy() {
    TExeWord* cur = current();
    if (!cur) return;
    TExeWord& copy = store_.insert(store_.indexOf(cur) + 1, copyOf(*cur, true));
    registerHotkey(copy);
    selectRow(showNewKeyword(&copy, currentRow() + 1));
}

void KeywordEditor::toggleEnable() {
    const std::vector<TExeWord*> words = selectedKeywords();
    if (words.empty()) return;
    for (TExeWord* w : words) {
        // Each keyword flips on its own, so a mixed selection stays mixed.
        w->disabled = !w->disabled;
        if (w->disabled)
            unregisterHotkey(*w);
        else
            registerHotkey(*w);
    }
    store_.rebuildTagList();
    select(selected_); // the edit group shows the new state
}

void KeywordEditor::enableCurrent() {
    TExeWord* cur = current();
    if (!cur || !cur->disabled) return;
    cur->disabled = false;
    registerHotkey(*cur);
    store_.rebuildTagList();
    select(selected_);
}

bool KeywordEditor::takeNameFocusRequest() {
    return std::exchange(nameFocus_, false);
}

// ---------------------------------------------------------------- edit group

NameCheck KeywordEditor::checkNames(const QString& names) const {
    // A blank anywhere fails first. Otherwise each comma-separated name is looked up, and the
    // first one found is reported as a duplicate.
    if (names.contains(u' ')) return {NameCheck::Spaces, QStringLiteral("(spaces not supported)")};
    for (const QString& name : names.split(u','))
        if (nameSets_.contains(name))
            return {NameCheck::Duplicate, QStringLiteral("(duplicate detected)")};
    return {};
}

void KeywordEditor::commit(const KeywordEditFields& f) {
    TExeWord* cur = current();
    if (!cur) return;
    const bool hotkeyChanged = cur->key != f.key || cur->keymod != f.keymod;
    // The hotkey is unregistered under its old key before the fields change and registered under
    // the new one afterwards.
    if (hotkeyChanged) unregisterHotkey(*cur);
    cur->keywords = f.keywords;
    cur->command = f.command;
    cur->parameters = f.parameters;
    cur->path = f.path;
    cur->comment = f.comment;
    cur->open = f.open;
    cur->runas = f.runas;
    cur->addtohistory = f.addtohistory;
    cur->onlyone = f.onlyone;
    cur->key = f.key;
    cur->keymod = f.keymod;
    cur->group = f.tags.trimmed();
    // The level can only be dropped here: hiding the permission row resets it to -1 and revokes
    // the pages' grant.
    if (!f.permissionShown && cur->permissionlevel != -1) {
        cur->permissionlevel = -1;
        revokePermission(*cur);
    }
    if (hotkeyChanged) registerHotkey(*cur);
    store_.rebuildTagList();
    // Refreshed from the stored word, so the edit group shows the trimmed tags.
    fields_ = editFieldsOf(*cur);
}

const NameCheck& KeywordEditor::fieldEdited(const KeywordEditFields& f) {
    nameCheck_ = checkNames(f.keywords);
    // Names are checked on every edit, but the keyword changes only with auto-apply.
    if (setup_.autoapply) commit(f);
    return nameCheck_;
}

void KeywordEditor::apply(const KeywordEditFields& f) {
    const int was = currentRow();
    commit(f);
    // Redrawn because the edit may change what the filter shows; the row index is then kept,
    // clamped to the list.
    redrawWordList();
    if (was >= 0 && rowCount() > 0) selectRow(std::min(was, rowCount() - 1));
    if (hooks_.writeSettings) hooks_.writeSettings();
}

} // namespace lorvanta
