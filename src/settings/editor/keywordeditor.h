#pragma once

// The keyword page of the settings without its widgets: the rows the list
// shows (all keywords, or those a filter picks, in store or sorted order),
// the selection and the edit group's values, and every editing operation.
// It works on the live keyword store; the next settings write saves it.
// Widgets show this state and forward events; after each call they read the
// rows, the selection and the fields again.

#include "keywordclipboard.h"
#include "keywordcolumns.h"
#include "keywordfilter.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace lorvanta {

class KeywordHotkeyHooks;
class KeywordStore;
class TExeWord;
struct Setup;

// The values of the edit group below the list.
struct KeywordEditFields {
    QString keywords;
    QString command;
    QString parameters;
    QString path; // "Start in"
    QString comment;
    QString tags;
    int open = 0; // index into openAsItems()
    bool runas = false;
    bool addtohistory = true;
    bool onlyone = false;
    int key = -1;
    int keymod = -1;
    // "Remove connect permissions" is shown: the keyword keeps its page
    // permission. Hiding it (the user's click) drops the permission on commit.
    bool permissionShown = false;
    int permissionlevel = -1;
    // "Disabled, click to enable" is shown.
    bool disabledShown = false;

    bool operator==(const KeywordEditFields&) const = default;
};

// The edit group filled from `word`.
KeywordEditFields editFieldsOf(const TExeWord& word);

// The outcome of the name check of the names field.
struct NameCheck {
    enum State { Ok, Spaces, Duplicate };
    State state = Ok;
    QString status; // "", "(spaces not supported)" or "(duplicate detected)"
    bool namesFieldRed() const { return state == Spaces; }
};

// What the editor tells the rest of the program.
struct KeywordEditorHooks {
    // Hotkeys follow their keywords: removed, disabled or changed ones are
    // unregistered, added, pasted, enabled or changed ones registered.
    KeywordHotkeyHooks* hotkeys = nullptr;
    // Told before a keyword is deleted (or cut) and when its page
    // permission is removed: whatever page was granted rights through it
    // loses them.
    std::function<void(const TExeWord&)> revokePagePermission;
    // "Apply" writes the settings.
    std::function<void()> writeSettings;
};

class KeywordEditor {
public:
    using Hooks = KeywordEditorHooks;

    KeywordEditor(KeywordStore& store, const Setup& setup, HotkeyTextFn hotkeyText,
                  KeywordClipboard& clipboard, Hooks hooks = {});

    // What the page's widgets read besides the rows: the tag list, the
    // colouring and separator settings.
    const KeywordStore& store() const { return store_; }
    const Setup& setup() const { return setup_; }

    // ---------------------------------------------------------------- the list
    int rowCount() const { return int(rows_.size()); }
    TExeWord& row(int r) const { return *rows_[size_t(r)]; }
    const std::vector<TExeWord*>& rows() const { return rows_; }
    // The first row showing `word`, or -1.
    int rowOf(const TExeWord* word) const;
    QString cellText(int r, KeywordColumn column) const;
    // "3 items. Hint: Right-click/ctrl+space for filters."
    QString countLabel() const;
    // "Hint: Separate more commands using ||" (the command separator).
    QString commandHint() const;

    // -------------------------------------------------------------- the filter
    // The filter field's text; typing calls setFilterText, which filters.
    const QString& filterText() const { return filterText_; }
    void setFilterText(const QString& text);
    // Shows the keywords `text` picks (the filter field's text when absent).
    // An empty text shows the whole list again when a filter was active and
    // `doFallback`.
    void filterList(const QString& text, bool doFallback);
    void filterList(bool doFallback) { filterList(filterText_, doFallback); }
    // Puts ready-made filter `index` (readyMadeFilters()) into the field and
    // filters.
    void chooseReadyMadeFilter(int index);
    // Ends any filter ("Clear") and shows the whole list, or what the
    // default filter picks.
    void redrawWordList();
    bool filterActive() const { return filterActive_; }
    // The filter field is tinted while a filter is active, and "Clear" works.
    bool clearEnabled() const { return filterActive_; }

    // ------------------------------------------------------------- selection
    void select(std::vector<int> rows);
    void selectRow(int r) { select({r}); }
    void clearSelection() { select({}); }
    const std::vector<int>& selectedRows() const { return selected_; }
    // The row of the current keyword, -1 without a selection.
    int currentRow() const { return selected_.empty() ? -1 : selected_.front(); }
    TExeWord* current() const;
    bool editGroupEnabled() const { return current() != nullptr; }
    // The edit group as selection last filled it (cleared without one).
    const KeywordEditFields& fields() const { return fields_; }
    const NameCheck& nameCheck() const { return nameCheck_; }

    // --------------------------------------------------------------- sorting
    // A click on column `column`'s header; "Sort All Alphabetically" is 0.
    // With a filter only the view is sorted (again on the same column: the
    // other way); otherwise the store itself is reordered.
    void sortList(int column);
    void sortAllAlphabetically() { sortList(0); }
    int sortColumn() const { return sortColumn_; }
    bool sortAscending() const { return sortAscending_; }

    // ------------------------------------------------------------ operations
    void add();
    // A ready record (a file dropped on the dialog) appended to the store.
    void addRecord(std::unique_ptr<TExeWord> word);
    void deleteSelected();
    void moveUp() { move(-1); }
    void moveDown() { move(+1); }
    void cut();
    void copy();
    bool canPaste() const { return !clipboard_.empty(); }
    void paste();
    void makeCopy();
    void toggleEnable();
    // "Disabled, click to enable".
    void enableCurrent();
    // True once after an operation that wants the focus in the names field
    // (until the selection changes).
    bool takeNameFocusRequest();

    // ----------------------------------------------------------- edit group
    // The name check of a names field text against the other enabled
    // keywords (as of the last selection).
    NameCheck checkNames(const QString& names) const;
    // Writes the edit group into the current keyword.
    void commit(const KeywordEditFields& fields);
    // A key released in a text field of the edit group: the name check, and
    // with `autoapply` the commit.
    const NameCheck& fieldEdited(const KeywordEditFields& fields);
    // "Apply": commits, shows the whole list, selects the same row again and
    // writes the settings.
    void apply(const KeywordEditFields& fields);

    // The keywords of the selected rows, each once, in row order (what
    // "Export Currently Selected Keyword(s)..." exports).
    std::vector<TExeWord*> selectedKeywords() const;

private:
    void showAll();
    void refilter();
    void move(int step);
    void removeKeyword(TExeWord& word);
    void registerHotkey(const TExeWord& word);
    void unregisterHotkey(const TExeWord& word);
    void revokePermission(const TExeWord& word);
    // After `word` entered the store at the store position the operation
    // chose: the row that shows it, added at `row` while a filter is active,
    // or the list redrawn otherwise.
    int showNewKeyword(TExeWord* word, int row);

    KeywordStore& store_;
    const Setup& setup_;
    HotkeyTextFn hotkeyText_;
    KeywordClipboard& clipboard_;
    Hooks hooks_;

    std::vector<TExeWord*> rows_;
    std::vector<int> selected_; // ascending
    QString filterText_;
    bool filterActive_ = false;
    int sortColumn_ = -1;
    bool sortAscending_ = true;
    DuplicateNameSets filterSets_; // the duplicate filters'
    DuplicateNameSets nameSets_;   // the other enabled keywords', for the name check
    KeywordEditFields fields_;
    NameCheck nameCheck_;
    bool nameFocus_ = false;
};

} // namespace lorvanta
