/*
 * Wraps a SelectionPage in a dialog. The page holds all the state; the dialog copies its captions,
 * entries and flags into widgets, and each user action calls the page and then redraws. refresh
 * redraws everything, while fillList redraws only the check list. Both run under filling_, so the
 * signals that these updates fire are not written back into the page. exportOptions reads the
 * export controls once the dialog has been accepted.
 */
#include "selectiondialog.h"

#include "platform/linux/dialogcaption.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace lorvanta {

namespace {

QPushButton* plainButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    // Enter is OK wherever the focus is, but on a button the focus is on.
    b->setAutoDefault(false);
    return b;
}

} // namespace

SelectionDialog::SelectionDialog(SelectionPage& page, const KeywordStore& store, QWidget* parent)
    : QDialog(parent), page_(page), store_(store) {
    setObjectName(QStringLiteral("KeywordSelection"));
    build();
    // refresh fills the list before the title and export checks are set, so current row 0 can be
    // chosen at the end.
    refresh();
    const SelectionCaptions captions = page_.captions();
    QString title = captions.label;
    // A label ending in a period loses it: "Choose keywords." gives the title "Choose keywords".
    if (title.endsWith(u'.')) title.chop(1);
    setWindowTitle(title);
    ok_->setText(captions.okCaption);
    // The store decides which checks can be used; exportOptions treats a disabled check as if it
    // were unchecked.
    const SelectionPage::ExportChecks enabled = page_.exportChecksEnabled(store_);
    noTags_->setEnabled(enabled.tags);
    noHotkeys_->setEnabled(enabled.hotkeys);
    noIcons_->setEnabled(enabled.icons);
    // setText does not emit textEdited, so this starting text is not handed back to the page as an
    // edit.
    description_->setText(page_.description());
    platform::keepCaptionWhole(*this);
    list_->setFocus();
    // With a current row set, Space toggles the first entry at once.
    if (list_->count() > 0) list_->setCurrentRow(0);
}

void SelectionDialog::build() {
    auto* layout = new QVBoxLayout(this);
    mode_ = new QLabel(this);
    QFont bold = mode_->font();
    bold.setBold(true);
    mode_->setFont(bold);
    context_ = new QLabel(this);
    context_->setWordWrap(true);
    // A file's description is the file's text, never markup.
    context_->setTextFormat(Qt::PlainText);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ImExCheckListBox"));
    list_->setMinimumSize(360, 240);
    layout->addWidget(mode_);
    layout->addWidget(context_);
    // The list takes all the extra height (stretch 1).
    layout->addWidget(list_, 1);

    auto* marks = new QHBoxLayout;
    selectAll_ = plainButton(QStringLiteral("Select All"), this);
    deselectAll_ = plainButton(QStringLiteral("Deselect All"), this);
    invert_ = plainButton(QStringLiteral("Invert Selection"), this);
    marks->addWidget(selectAll_);
    marks->addWidget(deselectAll_);
    marks->addWidget(invert_);
    marks->addStretch(1);
    layout->addLayout(marks);

    exportBox_ = new QWidget(this);
    auto* exportLayout = new QVBoxLayout(exportBox_);
    exportLayout->setContentsMargins(0, 0, 0, 0);
    auto* form = new QFormLayout;
    description_ = new QLineEdit(exportBox_);
    form->addRow(QStringLiteral("Description:"), description_);
    exportLayout->addLayout(form);
    noTags_ = new QCheckBox(QStringLiteral("Don't export tags"), exportBox_);
    noHotkeys_ = new QCheckBox(QStringLiteral("Don't export hotkeys"), exportBox_);
    noIcons_ = new QCheckBox(QStringLiteral("Don't export icons"), exportBox_);
    exportLayout->addWidget(noTags_);
    exportLayout->addWidget(noHotkeys_);
    exportLayout->addWidget(noIcons_);
    layout->addWidget(exportBox_);

    note_ = new QLabel(QStringLiteral("Note: Only import keywords from trusted sources."), this);
    hide_ = plainButton(QStringLiteral("Hide Existing"), this);
    alwaysHide_ = new QCheckBox(QStringLiteral("Always hide existing keywords on open"), this);
    auto* hideRow = new QHBoxLayout;
    hideRow->addWidget(hide_);
    hideRow->addWidget(alwaysHide_);
    hideRow->addStretch(1);
    layout->addWidget(note_);
    layout->addLayout(hideRow);
    legend_ = new QLabel(this);
    legend_->setTextFormat(Qt::PlainText);
    layout->addWidget(legend_);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    // Cancel does not take Enter when it has the focus; only OK is the default.
    cancel_->setAutoDefault(false);
    ok_->setDefault(true);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (filling_) return;
        // The row number is the page's entry index, which holds because fillList adds the entries
        // in page order. setCheckState fires this signal during fillList, and filling_ drops it.
        page_.setChecked(list_->row(item), item->checkState() == Qt::Checked);
    });
    // Makes a slot from a page member function: the slot changes the checks on the page, then
    // redraws the list only.
    const auto onPage = [this](void (SelectionPage::*change)()) {
        return [this, change] {
            (page_.*change)();
            fillList();
        };
    };
    connect(selectAll_, &QPushButton::clicked, this, onPage(&SelectionPage::selectAll));
    connect(deselectAll_, &QPushButton::clicked, this, onPage(&SelectionPage::deselectAll));
    connect(invert_, &QPushButton::clicked, this, onPage(&SelectionPage::invertSelection));
    connect(hide_, &QPushButton::clicked, this, [this] {
        // Hiding changes which entries exist and whether the button is enabled, so the whole
        // dialog is redrawn.
        page_.hideExisting();
        refresh();
    });
    connect(alwaysHide_, &QCheckBox::toggled, this, [this](bool on) {
        // refresh sets this check itself under filling_, so a value set by refresh is not taken
        // for a user's toggle.
        if (filling_) return;
        page_.setAlwaysHideExisting(on);
        refresh();
    });
    connect(description_, &QLineEdit::textEdited, this,
            [this](const QString& text) { page_.setDescription(text); });
}

void SelectionDialog::fillList() {
    filling_ = true;
    // The current row is restored after the rebuild and clamped to the new count: row 7 with 5
    // entries becomes row 4, and no current row (-1) becomes 0.
    const int current = list_->currentRow();
    list_->clear();
    for (const SelectionEntry& e : page_.entries()) {
        auto* item = new QListWidgetItem(e.text, list_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(e.checked ? Qt::Checked : Qt::Unchecked);
        if (!e.hint.isEmpty()) item->setToolTip(e.hint);
    }
    if (list_->count() > 0) list_->setCurrentRow(std::clamp(current, 0, list_->count() - 1));
    filling_ = false;
}

void SelectionDialog::refresh() {
    const SelectionCaptions captions = page_.captions();
    mode_->setText(captions.label);
    context_->setText(captions.context);
    context_->setVisible(!captions.context.isEmpty());
    fillList();
    exportBox_->setVisible(page_.exportControlsVisible());
    const bool import = page_.importControlsVisible();
    note_->setVisible(import);
    hide_->setVisible(import);
    alwaysHide_->setVisible(import);
    hide_->setEnabled(page_.hideButtonEnabled());
    // setChecked emits toggled; filling_ stops the handler from writing the value back and calling
    // refresh again.
    filling_ = true;
    alwaysHide_->setChecked(page_.alwaysHideExisting());
    filling_ = false;
    legend_->setVisible(page_.legendVisible());
    legend_->setText(page_.legend());
}

KeywordExportOptions SelectionDialog::exportOptions() const {
    KeywordExportOptions o;
    o.description = description_->text();
    // A disabled check has nothing to leave out.
    o.includeTags = !(noTags_->isEnabled() && noTags_->isChecked());
    o.includeHotkeys = !(noHotkeys_->isEnabled() && noHotkeys_->isChecked());
    o.includeIcons = !(noIcons_->isEnabled() && noIcons_->isChecked());
    return o;
}

} // namespace lorvanta
