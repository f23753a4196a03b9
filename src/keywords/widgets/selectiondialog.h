#pragma once

// The selection page of keyword import and export as a dialog of its own
// (no settings dialog hosts it yet): the page's check list and controls,
// the user's clicks handed to the page. Keyboard first: Space toggles the
// current entry, Enter is OK, Escape is Cancel.

#include "keywords/keywordfile.h"
#include "keywords/selectionpage.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace lorvanta {

class KeywordStore;

class SelectionDialog final : public QDialog {
    Q_OBJECT
public:
    // `page` holds its mode and entries already; it and `store` outlive the
    // dialog. The store decides which export checks are enabled.
    SelectionDialog(SelectionPage& page, const KeywordStore& store, QWidget* parent = nullptr);

    // Export: the description field and what the export checks leave out.
    KeywordExportOptions exportOptions() const;

    // The controls, for the flows that fill them and for tests.
    QListWidget& list() const { return *list_; }
    QLabel& modeLabel() const { return *mode_; }
    QLabel& contextLabel() const { return *context_; }
    QPushButton& okButton() const { return *ok_; }
    QPushButton& cancelButton() const { return *cancel_; }
    QPushButton& selectAllButton() const { return *selectAll_; }
    QPushButton& deselectAllButton() const { return *deselectAll_; }
    QPushButton& invertButton() const { return *invert_; }
    QCheckBox& dontExportTags() const { return *noTags_; }
    QCheckBox& dontExportHotkeys() const { return *noHotkeys_; }
    QCheckBox& dontExportIcons() const { return *noIcons_; }
    QLineEdit& descriptionEdit() const { return *description_; }
    QLabel& noteLabel() const { return *note_; }
    QPushButton& hideExistingButton() const { return *hide_; }
    QCheckBox& alwaysHideCheck() const { return *alwaysHide_; }
    QLabel& legendLabel() const { return *legend_; }

    // Shows the page's entries and state again (after the page changed).
    void refresh();

private:
    void build();
    void fillList();

    SelectionPage& page_;
    const KeywordStore& store_;
    QLabel* mode_;
    QLabel* context_;
    QListWidget* list_;
    QPushButton* selectAll_;
    QPushButton* deselectAll_;
    QPushButton* invert_;
    QWidget* exportBox_;
    QLineEdit* description_;
    QCheckBox* noTags_;
    QCheckBox* noHotkeys_;
    QCheckBox* noIcons_;
    QLabel* note_;
    QPushButton* hide_;
    QCheckBox* alwaysHide_;
    QLabel* legend_;
    QPushButton* ok_;
    QPushButton* cancel_;
    bool filling_ = false;
};

} // namespace lorvanta
