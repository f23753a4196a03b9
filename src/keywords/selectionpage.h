#pragma once

// The selection page of keyword import and export, without widgets: the
// check list of keywords (or menu entries) the user picks from, the page's
// mode with its captions, and the marks, legend and buttons that go with it.
// The dialog shows this state and forwards the user's clicks.

#include "core/keywords/exeword.h"

#include <QString>
#include <memory>
#include <span>
#include <vector>

namespace lorvanta {

class KeywordStore;
struct KeywordFileRead;

enum class SelectionMode { None, Export, Import, ImportFromMenu, Invalid };

// The page's label, OK button caption and context line for a mode.
struct SelectionCaptions {
    QString label;
    QString okCaption;
    QString context;
};
// For Import the context is the file's description, given as `description`.
SelectionCaptions selectionCaptions(SelectionMode mode, const QString& description = {});

// One line of the check list.
struct SelectionEntry {
    QString text;
    QString hint; // the keyword's comment, or for menu entries where they were found
    bool checked = true;
    // Import modes: the record read or made, the page's own until it is
    // merged into the store or dropped.
    std::unique_ptr<TExeWord> record;
    // Export and invalid modes: the store's keyword (see TExeWord::uid).
    quint64 keywordUid = 0;
};

// The marks of an imported keyword's entry: "* " when one of its names
// already belongs to a keyword of `store`, then "@ " when its command is
// browser-integrated ("$BCLICK$" or "$BCONNECT$", any case), then its names.
QString importEntryText(const TExeWord& word, const KeywordStore& store);
inline const QString kExistingMark = QStringLiteral("* ");
inline const QString kBrowserMark = QStringLiteral("@ ");

class SelectionPage {
public:
    // Which export checks can change the file: each is enabled only when a
    // listed keyword has tags, a hotkey, or an icon.
    struct ExportChecks {
        bool tags = false, hotkeys = false, icons = false;
    };

    SelectionMode mode() const { return mode_; }
    bool active() const { return mode_ != SelectionMode::None; }
    SelectionCaptions captions() const { return selectionCaptions(mode_, description_); }
    // The import file's description (Import), or the description field's
    // text that an export writes (Export).
    const QString& description() const { return description_; }
    void setDescription(const QString& text) { description_ = text; }

    // "Export Keywords...": every keyword, checked. "Export Currently
    // Selected Keyword(s)...": the selected ones, checked; with none
    // selected every keyword, unchecked.
    void showExport(const KeywordStore& store);
    void showExportSelected(const KeywordStore& store, std::span<const TExeWord* const> selected);
    // The import page for a keyword file that was read. Takes the records.
    // Entries whose names exist are unchecked; with `alwaysHideExisting`
    // they are hidden at once. A failed read gives no page and leaves this
    // one as it was (false): show the read's message instead.
    bool showImport(KeywordFileRead&& file, const KeywordStore& store, bool alwaysHideExisting);
    // The page for keywords made from the application menu; entries are
    // added with addEntry while it is filled.
    void showImportFromMenu();
    // The invalid-keyword page: every keyword named, checked, hint its comment.
    void showInvalid(std::span<const TExeWord* const> invalid);
    // Adds an entry (the menu import fills its page this way).
    void addEntry(SelectionEntry entry) { entries_.push_back(std::move(entry)); }

    const std::vector<SelectionEntry>& entries() const { return entries_; }
    void setChecked(int index, bool checked) { entries_[size_t(index)].checked = checked; }
    void selectAll();
    void deselectAll();
    void invertSelection();

    // "Hide Existing": removes the entries marked "* " with their records;
    // returns how many went. The legend then tells their number.
    int hideExisting();
    // "Always hide existing keywords on open": checking it hides them at once.
    void setAlwaysHideExisting(bool on);
    bool alwaysHideExisting() const { return alwaysHide_; }
    bool hideButtonEnabled() const { return !alwaysHide_; }
    QString legend() const;

    // Which controls the mode shows.
    bool exportControlsVisible() const { return mode_ == SelectionMode::Export; }
    bool importControlsVisible() const { return mode_ == SelectionMode::Import; }
    bool legendVisible() const {
        return mode_ == SelectionMode::Import || mode_ == SelectionMode::ImportFromMenu;
    }
    ExportChecks exportChecksEnabled(const KeywordStore& store) const;

    // The checked store keywords in list order (Export, Invalid); those the
    // store no longer holds are passed over.
    std::vector<const TExeWord*> checkedKeywords(const KeywordStore& store) const;
    // Import modes: the checked records in list order, taken from the page;
    // the unchecked ones are dropped. The page is left empty.
    std::vector<std::unique_ptr<TExeWord>> takeCheckedRecords();

    // Cancel, or after OK: drops every entry and its record.
    void clear();

private:
    void reset(SelectionMode mode);

    SelectionMode mode_ = SelectionMode::None;
    QString description_;
    std::vector<SelectionEntry> entries_;
    bool alwaysHide_ = false;
    int hidden_ = 0;
};

} // namespace lorvanta
