/*
 * Builds the settings dialog from the settings table and keeps it in step with the live Setup. The
 * constructor lays out a search row, a page list beside a stack that switches between the pages
 * and the search results, a status line and two buttons. It then builds one scrolling page per
 * table group and calls reload() to show the stored values. Each control's edited signal goes to
 * onEdited(), which stores the text and shows back what was stored. Row i of the page list matches
 * index i of the page stack, because addPageEntry() fills both at the same index and a replaced
 * keywords page keeps its slot. Closing runs done(), which keeps any pending typing and then
 * writes once per showing.
 */
#include "settingsdialog.h"

#include "platform/linux/dialogcaption.h"
#include "settingcontrols.h"
#include "settings/pages/settingsmodel.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace lorvanta {

namespace {

// The page list marks the keywords page with this instead of a group.
constexpr int kKeywordsEntry = -1;

// Table texts may be null pointers; those become an empty QString.
QString str(const char16_t* text) {
    return text ? QString::fromUtf16(text) : QString();
}

// Doubles each ampersand so a label shows it instead of taking it as a mnemonic: "Save & quit"
// becomes "Save && quit".
QString literal(QString text) {
    return text.replace(u'&', QStringLiteral("&&"));
}

// Help lines and notes: smaller and greyer than the captions.
void makeQuiet(QLabel& label, bool italic) {
    // Takes the placeholder colour of the label's own palette, so the grey follows the current
    // style.
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label.setPalette(palette);
    QFont font = label.font();
    // Ninety per cent of the inherited size: a 10 pt font becomes 9 pt.
    font.setPointSizeF(font.pointSizeF() * 0.9);
    font.setItalic(italic);
    label.setFont(font);
}

} // namespace

SettingsDialog::SettingsDialog(Setup& setup, SettingsDialogHooks hooks, QWidget* parent)
    : QDialog(parent), setup_(setup), hooks_(std::move(hooks)) {
    setWindowTitle(QStringLiteral("Lorvanta Settings"));
    auto* outer = new QVBoxLayout(this);

    auto* searchRow = new QHBoxLayout;
    auto* searchLabel = new QLabel(QStringLiteral("Search (Ctrl+F):"), this);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("search"));
    search_->setAccessibleName(QStringLiteral("Search settings"));
    search_->setPlaceholderText(QStringLiteral("Find a setting by its caption, key name or help"));
    search_->setClearButtonEnabled(true);
    // The filter turns Enter, Up, Down and Escape in this field into result navigation; see
    // eventFilter().
    search_->installEventFilter(this);
    searchLabel->setBuddy(search_);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(search_, 1);
    outer->addLayout(searchRow);

    auto* body = new QHBoxLayout;
    auto* listColumn = new QVBoxLayout;
    auto* pagesLabel = new QLabel(QStringLiteral("Pa&ges:"), this);
    pageList_ = new QListWidget(this);
    pageList_->setObjectName(QStringLiteral("pages"));
    pageList_->setAccessibleName(QStringLiteral("Settings pages"));
    pagesLabel->setBuddy(pageList_);
    listColumn->addWidget(pagesLabel);
    listColumn->addWidget(pageList_, 1);
    body->addLayout(listColumn);

    view_ = new QStackedWidget(this);
    pages_ = new QStackedWidget(view_);
    results_ = new QListWidget(view_);
    results_->setObjectName(QStringLiteral("results"));
    results_->setAccessibleName(QStringLiteral("Settings found"));
    // Enter on a result must open it rather than reach the dialog.
    results_->installEventFilter(this);
    view_->addWidget(pages_);
    view_->addWidget(results_);
    body->addWidget(view_, 1);
    outer->addLayout(body, 1);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setAccessibleName(QStringLiteral("Status"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outer->addWidget(status_);

    auto* buttons = new QHBoxLayout;
    auto* defaults = new QPushButton(QStringLiteral("Default settings"), this);
    defaults->setObjectName(QStringLiteral("defaults"));
    defaults->setAccessibleName(QStringLiteral("Default settings"));
    // Turned off so that Enter never restores the defaults by accident.
    defaults->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setAccessibleName(QStringLiteral("Close"));
    // No default button: Enter in a field stores its value and stays; the
    // keyword editor's fields take Enter too.
    close->setAutoDefault(false);
    buttons->addWidget(defaults);
    buttons->addStretch(1);
    buttons->addWidget(close);
    outer->addLayout(buttons);

    for (const SettingsPage& p : settingsPages()) {
        Page page{p.group};
        buildPage(page, p.keys);
        generated_.append(page);
        addPageEntry(pageList_->count(), p.caption, page.scroll);
        // The group number in UserRole lets setPageWidget() find this entry again and show it.
        pageList_->item(pageList_->count() - 1)->setData(Qt::UserRole, int(p.group));
        // A page with nothing on it (plugins, until its widget comes) is not listed.
        pageList_->item(pageList_->count() - 1)->setHidden(!page.hasKeys);
    }
    // Sized to the widest caption, plus the frame on both sides and 24 pixels of room: a 120-pixel
    // hint with a 1-pixel frame gives 146.
    pageList_->setFixedWidth(pageList_->sizeHintForColumn(0) + 2 * pageList_->frameWidth() + 24);

    // The row indexes pages_ directly, because list rows and stack entries are kept in step. A row
    // of -1 (no current row) is ignored. Picking a page also leaves the search results.
    connect(pageList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0) return;
        pages_->setCurrentIndex(row);
        view_->setCurrentWidget(pages_);
    });
    connect(search_, &QLineEdit::textChanged, this, &SettingsDialog::onSearch);
    connect(results_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { openResult(results_->row(item)); });
    connect(defaults, &QPushButton::clicked, this, &SettingsDialog::restoreDefaults);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        search_->setFocus(Qt::ShortcutFocusReason);
        search_->selectAll();
    });

    // Runs after every page is built, so each control exists; setValue() reports no edit, so
    // loading stores nothing.
    reload();
    pageList_->setCurrentRow(0);
    resize(880, 640);
    platform::keepCaptionWhole(*this);
}

SettingsDialog::~SettingsDialog() = default;

// Each key takes two grid rows: row r holds caption, control and note, and row r+1 holds the help.
// The fourth column is left free for addKeyButton(). For example, the third key sits on row 4 with
// its help on row 5.
void SettingsDialog::buildPage(Page& page, const QList<const SetupKeyDef*>& keys) {
    auto* content = new QWidget;
    page.top = new QVBoxLayout(content);
    auto* form = new QWidget(content);
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    int r = 0;
    for (const SetupKeyDef* key : keys) {
        Row row;
        row.control = createSettingControl(*key, form);
        const QString help = str(key->help);
        row.control->setToolTip(help);
        if (row.control->showsCaption()) {
            // A check box carries its own caption, so it spans the caption and control columns.
            grid->addWidget(row.control, r, 0, 1, 2);
        } else {
            row.label = new QLabel(literal(str(key->caption)), form);
            // The label's mnemonic moves the focus to the control's focus part, not to its outer
            // widget.
            row.label->setBuddy(row.control->focusTarget());
            // A long caption wraps instead of pushing the controls off the page.
            row.label->setWordWrap(true);
            // Caps the caption at about 36 average characters.
            row.label->setMaximumWidth(row.label->fontMetrics().averageCharWidth() * 36);
            row.label->setToolTip(help);
            grid->addWidget(row.label, r, 0);
            grid->addWidget(row.control, r, 1);
        }
        if (const QString note = settingNote(*key); !note.isEmpty()) {
            row.note = new QLabel(note, form);
            makeQuiet(*row.note, true);
            grid->addWidget(row.note, r, 2);
        }
        row.help = new QLabel(help, form);
        row.help->setWordWrap(true);
        makeQuiet(*row.help, false);
        row.help->setContentsMargins(0, 0, 0, 6);
        // With a label, the help starts under the control and spans columns 1 to 2; a check box's
        // help starts at column 0 and spans columns 0 to 2.
        const int helpColumn = row.label ? 1 : 0;
        grid->addWidget(row.help, r + 1, helpColumn, 1, 3 - helpColumn);
        SettingControl* control = row.control;
        // The control is captured, so onEdited() knows which key's text arrived.
        connect(control, &SettingControl::edited, this,
                [this, control](const QString& text) { onEdited(*control, text); });
        rows_.insert(str(key->name), row);
        r += 2;
    }
    // A page without keys stays unlisted until setPageWidget() gives it a widget.
    page.hasKeys = !keys.isEmpty();
    page.top->addWidget(form);
    page.top->addStretch(1);
    page.scroll = new QScrollArea;
    page.scroll->setWidgetResizable(true);
    page.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page.scroll->setFrameShape(QFrame::NoFrame);
    page.scroll->setWidget(content);
}

// Returns null when `key` has no generated control or that control's parent has no grid. Otherwise
// the button goes into column 3 of the control's row.
QPushButton* SettingsDialog::addKeyButton(const QString& key, const QString& text,
                                          std::function<void()> action) {
    const auto row = rows_.constFind(key);
    if (row == rows_.constEnd()) return nullptr;
    SettingControl* control = row->control;
    auto* grid = qobject_cast<QGridLayout*>(control->parentWidget()->layout());
    if (!grid) return nullptr;
    int r = 0, c = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(control), &r, &c, &rowSpan, &columnSpan);
    auto* button = new QPushButton(text, control->parentWidget());
    button->setAutoDefault(false);
    // Mnemonic marks are dropped from the spoken name: "&Test" is read as "Test".
    button->setAccessibleName(QString(text).remove(u'&'));
    grid->addWidget(button, r, 3);
    connect(button, &QPushButton::clicked, this, [this, control, action = std::move(action)] {
        // A value still being typed counts: it is stored before the button acts.
        control->commit();
        action();
    });
    return button;
}

void SettingsDialog::addPageEntry(int at, const QString& caption, QWidget* content) {
    // The page and its list entry go in at the same index, which keeps list rows and stack entries
    // matched.
    pages_->insertWidget(at, content);
    auto* item = new QListWidgetItem(caption);
    pageList_->insertItem(at, item);
}

SettingsDialog::Page* SettingsDialog::pageOf(SetupGroup group) {
    for (Page& p : generated_)
        if (p.group == group) return &p;
    return nullptr;
}

// A null page is ignored. A second call swaps the content in the same stack slot, so the list
// entry and the current row stay as they are.
void SettingsDialog::setKeywordsPage(QWidget* page) {
    if (!page) return;
    if (keywordsPage_) {
        const int at = pages_->indexOf(keywordsPage_);
        pages_->removeWidget(keywordsPage_);
        keywordsPage_->deleteLater();
        pages_->insertWidget(at, page);
        keywordsPage_ = page;
        return;
    }
    // Read before the insert at row 0 shifts every row down.
    const int shown = pageList_->currentRow();
    keywordsPage_ = page;
    addPageEntry(0, QStringLiteral("Keywords"), page);
    pageList_->item(0)->setData(Qt::UserRole, kKeywordsEntry);
    // The page that was shown stays shown; its row moved down by one.
    pageList_->setCurrentRow(shown < 0 ? 0 : shown + 1);
    pageList_->setFixedWidth(pageList_->sizeHintForColumn(0) + 2 * pageList_->frameWidth() + 24);
}

// Names without a generated row are skipped, as are the parts a row lacks (no label beside a check
// box, no note).
void SettingsDialog::setControlsHidden(const QStringList& keys, bool hidden) {
    for (const QString& name : keys) {
        const auto it = rows_.constFind(name);
        if (it == rows_.constEnd()) continue;
        for (QWidget* w : {static_cast<QWidget*>(it->label), static_cast<QWidget*>(it->control),
                           static_cast<QWidget*>(it->note), static_cast<QWidget*>(it->help)})
            if (w) w->setHidden(hidden);
    }
}

// Does nothing for a group without a generated page, or for a null widget.
void SettingsDialog::setPageWidget(SetupGroup group, QWidget* widget,
                                   const QStringList& keysItEdits) {
    Page* page = pageOf(group);
    if (!page || !widget) return;
    if (page->widget) {
        // The keys the old widget edited get their generated controls back.
        QStringList released;
        // Only the keys of this group are released; keys held by other groups' widgets stay
        // hidden.
        for (auto it = ownedKeys_.begin(); it != ownedKeys_.end();) {
            if (it.value() == group) {
                released.append(it.key());
                it = ownedKeys_.erase(it);
            } else {
                ++it;
            }
        }
        setControlsHidden(released, false);
        page->top->removeWidget(page->widget);
        page->widget->deleteLater();
    }
    page->widget = widget;
    // Index 0 puts the widget above the generated form.
    page->top->insertWidget(0, widget);
    QStringList owned;
    for (const QString& name : keysItEdits) {
        const SetupKeyDef* key = findSetupKey(name);
        // A name is taken only when the table knows it and it belongs to this group. It is
        // recorded under the table's own name, which is also the key of rows_.
        if (!key || key->group != group) continue;
        owned.append(str(key->name));
        ownedKeys_.insert(str(key->name), group);
    }
    setControlsHidden(owned, true);
    // The page may have been unlisted for having no keys; with a widget it is listed.
    for (int i = 0; i < pageList_->count(); ++i)
        if (pageList_->item(i)->data(Qt::UserRole).toInt() == int(group))
            pageList_->item(i)->setHidden(false);
}

void SettingsDialog::showKeywords() {
    if (!keywordsPage_) return;
    // The stack index doubles as the list row, and the row change shows the page.
    pageList_->setCurrentRow(pages_->indexOf(keywordsPage_));
    view_->setCurrentWidget(pages_);
}

void SettingsDialog::showPage(SetupGroup group) {
    if (const Page* page = pageOf(group)) {
        pageList_->setCurrentRow(pages_->indexOf(page->scroll));
        view_->setCurrentWidget(pages_);
    }
}

void SettingsDialog::reload() {
    // setValue() shows the text without emitting edited, so reloading never writes back.
    for (const Row& row : std::as_const(rows_))
        row.control->setValue(setupValueText(setup_, row.control->key()));
}

QLineEdit& SettingsDialog::searchBox() {
    return *search_;
}

void SettingsDialog::tell(const QString& message) {
    status_->setText(message);
}

void SettingsDialog::onEdited(SettingControl& control, const QString& text) {
    const SetupKeyDef& key = control.key();
    // The stored text before the change, so an edit that stores the same text ("007" over "7")
    // triggers no apply hook.
    const QString before = setupValueText(setup_, key);
    const SettingCheck check = applySettingValue(setup_, key, text);
    // Refused: the old value shows again. Accepted: the stored form shows
    // ("007" becomes "7").
    control.setValue(setupValueText(setup_, key));
    if (!check.ok) {
        tell(check.message);
        return;
    }
    // Nothing changed in Setup, so there is nothing to apply or report.
    if (setupValueText(setup_, key) == before) return;
    if (key.apply == SetupApply::Restart)
        tell(QStringLiteral("\"%1\" takes effect after a restart of Lorvanta.")
                 .arg(str(key.caption)));
    else
        tell(QString());
    if (hooks_.applied) hooks_.applied(key);
}

void SettingsDialog::onSearch(const QString& text) {
    results_->clear();
    // Text made only of spaces counts as no search.
    if (text.trimmed().isEmpty()) {
        // Back to the page that was shown before the search.
        view_->setCurrentWidget(pages_);
        return;
    }
    for (const SetupKeyDef* key : findSettings(text)) {
        auto* item = new QListWidgetItem(
            QStringLiteral("%1  \u2014  %2").arg(str(key->caption), setupGroupCaption(key->group)),
            results_);
        // openResult() finds the key again through this name.
        item->setData(Qt::UserRole, str(key->name));
        item->setToolTip(str(key->help));
    }
    if (results_->count() == 0) {
        auto* none = new QListWidgetItem(
            QStringLiteral("No setting matches \"%1\".").arg(text.trimmed()), results_);
        // This item gets no flags and no name. No row is made current, so Enter in the search
        // field passes row -1 to openResult(), which does nothing.
        none->setFlags(Qt::NoItemFlags);
    } else {
        results_->setCurrentRow(0);
    }
    view_->setCurrentWidget(results_);
}

void SettingsDialog::openResult(int row) {
    // A row outside the list gives a null item, and nothing opens.
    const QListWidgetItem* item = results_->item(row);
    if (!item) return;
    if (const SetupKeyDef* key = findSetupKey(item->data(Qt::UserRole).toString()))
        showSetting(*key);
}

void SettingsDialog::showSetting(const SetupKeyDef& key) {
    showPage(key.group);
    const Page* page = pageOf(key.group);
    const QString name = str(key.name);
    // A key a page widget edits has no visible control, so the widget is scrolled to, focused and
    // marked instead.
    if (ownedKeys_.contains(name) && page && page->widget) {
        page->scroll->ensureWidgetVisible(page->widget);
        page->widget->setFocus(Qt::OtherFocusReason);
        highlight(page->widget);
        return;
    }
    const auto it = rows_.constFind(name);
    if (it == rows_.constEnd() || !page) return;
    page->scroll->ensureWidgetVisible(it->control);
    it->control->focusTarget()->setFocus(Qt::OtherFocusReason);
    // The caption label is marked when there is one; a check box is marked itself.
    highlight(it->label ? static_cast<QWidget*>(it->label) : it->control);
}

void SettingsDialog::highlight(QWidget* widget) {
    // QPointer turns null if the marked widget was deleted, so only a live widget is reset to
    // plain roles.
    if (highlighted_) {
        highlighted_->setAutoFillBackground(false);
        highlighted_->setBackgroundRole(QPalette::Window);
        highlighted_->setForegroundRole(QPalette::WindowText);
        highlighted_->setProperty("found", false);
    }
    highlighted_ = widget;
    if (!widget) return;
    widget->setAutoFillBackground(true);
    widget->setBackgroundRole(QPalette::Highlight);
    widget->setForegroundRole(QPalette::HighlightedText);
    widget->setProperty("found", true);
}

void SettingsDialog::restoreDefaults() {
    QMessageBox ask(QMessageBox::Question, windowTitle(),
                    QStringLiteral("Restore every setting to its default value?\n"
                                   "Your keywords are kept as they are."),
                    QMessageBox::Yes | QMessageBox::No, this);
    // No is preselected, so Enter or a stray key press keeps the settings.
    ask.setDefaultButton(QMessageBox::No);
    platform::keepCaptionWhole(ask);
    if (ask.exec() != QMessageBox::Yes) return;

    // A Setup read from an empty file holds every default, derived ones
    // included. All values change first, so that no key is applied against
    // a half-restored Setup.
    const Setup defaults;
    QList<const SetupKeyDef*> changed;
    for (const SetupKeyDef& key : setupKeys()) {
        // Keys the program keeps itself are left alone.
        if (!isEditableSetting(key)) continue;
        const QString value = setupValueText(defaults, key);
        if (setupValueText(setup_, key) == value) continue;
        // Only keys whose store succeeded are counted, reloaded and applied.
        if (setSetupValueText(setup_, key, value)) changed.append(&key);
    }
    reload();
    const bool restart = std::any_of(changed.begin(), changed.end(), [](const SetupKeyDef* key) {
        return key->apply == SetupApply::Restart;
    });
    tell(changed.isEmpty() ? QStringLiteral("Every setting already had its default value.")
         : restart         ? QStringLiteral("Every setting is back at its default value; some take "
                                                    "effect after a restart of Lorvanta.")
                           : QStringLiteral("Every setting is back at its default value."));
    // Hooks run after the whole restore, one call per changed key.
    if (hooks_.applied)
        for (const SetupKeyDef* key : changed)
            hooks_.applied(*key);
    // Page widgets listen for this and show Setup again.
    Q_EMIT defaultsRestored();
}

void SettingsDialog::done(int result) {
    // A field still being typed in when the dialog closes keeps what was typed:
    // the generated ones here, a table cell of a page widget when it loses
    // the focus, and the saves such a cell queued run before the write.
    for (const Row& row : std::as_const(rows_))
        row.control->commit();
    // Taking the focus away makes a focused cell editor of a page widget finish and emit its
    // change.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        setFocus();
    // Runs the queued slot calls, such as the saves that finishing queued, before the settings are
    // written.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // The flag makes the write happen at most once per showing, even if done() runs again.
    if (!written_) {
        written_ = true;
        if (hooks_.writeSettings) hooks_.writeSettings();
    }
    QDialog::done(result);
}

void SettingsDialog::showEvent(QShowEvent* event) {
    // Each time the dialog is shown, its next closing writes again.
    written_ = false;
    QDialog::showEvent(event);
}

bool SettingsDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses are handled here; every other event takes the normal path.
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == search_) {
        // Enter opens the first (or chosen) result instead of closing the dialog.
        if (enter && view_->currentWidget() == results_) {
            openResult(results_->currentRow());
            return true;
        }
        // Up or Down in the search field moves into the results, where the arrows pick a result.
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) &&
            view_->currentWidget() == results_) {
            results_->setFocus(Qt::OtherFocusReason);
            return true;
        }
        // Escape first clears the search; with an empty field it passes on and closes the dialog.
        if (key->key() == Qt::Key_Escape && !search_->text().isEmpty()) {
            search_->clear();
            return true;
        }
    } else if (watched == results_ && enter) {
        openResult(results_->currentRow());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace lorvanta
