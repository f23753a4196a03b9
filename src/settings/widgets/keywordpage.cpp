/*
 * Shows a KeywordEditor's list in a tree view, with a filter field, list buttons, a keyword menu
 * and the KeywordEditGroup below it. Each user operation goes through run(), which calls the
 * editor and then sync(). sync() resets the model and copies filter text, tint, count, sort
 * indicator, selection, edit fields and action states from the editor, so the editor holds the
 * state and the page only mirrors it. Selection made in the view flows back through
 * viewSelectionChanged(), guarded by syncing_ so the page's own selection changes are not echoed.
 * refresh() rebuilds the list after the store changes outside the page and finds the current
 * keyword again by its uid.
 */
#include "keywordpage.h"

#include "core/keywords/exeword.h"
#include "core/keywords/keywordstore.h"
#include "instantbutton.h"
#include "keywordeditgroup.h"
#include "keywords/menuimport.h"
#include "settings/editor/keywordeditor.h"
#include "settings/editor/keywordfilter.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace lorvanta {

// The list's rows as the editor has them; the page resets it after every
// operation, so it keeps nothing of its own.
class KeywordListModel : public QAbstractTableModel {
public:
    // Keeps references only, so the editor and the view must outlive the model; the view is read
    // for nothing but its palette.
    KeywordListModel(const KeywordEditor& editor, const QWidget& view, QObject* parent)
        : QAbstractTableModel(parent), editor_(editor), view_(view) {}

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : editor_.rowCount();
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : kKeywordColumnCount;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // A row past the editor's count gets no data; this covers an index the view still holds
        // between an editor change and the next reset().
        if (!index.isValid() || index.row() >= editor_.rowCount()) return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return editor_.cellText(index.row(), KeywordColumn(index.column()));
        case Qt::ForegroundRole:
            // Disabled keywords are drawn in the view's disabled text colour; other rows return
            // nothing and keep the view's own colour.
            if (editor_.row(index.row()).disabled)
                return view_.palette().color(QPalette::Disabled, QPalette::Text);
            return {};
        case Qt::AccessibleDescriptionRole:
            // Screen readers get the same disabled state that the grey colour shows.
            return editor_.row(index.row()).disabled ? QStringLiteral("disabled") : QString();
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Only horizontal display captions for columns 0 to kKeywordColumnCount-1 come from
        // keywordColumnCaptions(); anything else falls back to the base class.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= kKeywordColumnCount)
            return QAbstractTableModel::headerData(section, orientation, role);
        return keywordColumnCaptions()[size_t(section)];
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // Cells are not editable in place; every change goes through the edit group.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                               : Qt::NoItemFlags;
    }
    // The editor has already changed; an empty begin/end pair makes the view re-read every row and
    // drop its selection, which showSelection() then restores.
    void reset() {
        beginResetModel();
        endResetModel();
    }
    // Repaints all cells but keeps rows and selection, for edits that do not move rows; with no
    // rows nothing is emitted, since index(-1, …) would be invalid.
    void cellsChanged() {
        if (editor_.rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(editor_.rowCount() - 1, kKeywordColumnCount - 1));
    }

private:
    const KeywordEditor& editor_;
    const QWidget& view_;
};

namespace {

// The colour of an active filter; dark text keeps it readable on dark
// palettes too.
const QColor kFilterTint(0xD4, 0xED, 0xDA);

} // namespace

// buildMenu() must run after list_ and more_ exist, because it adds shortcut actions to the list
// and sets more_'s menu. The final sync() shows the editor's state from the start.
KeywordEditorPage::KeywordEditorPage(KeywordEditor& editor, KeywordPageHooks hooks, QWidget* parent)
    : QWidget(parent), editor_(editor), hooks_(std::move(hooks)) {
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("filterField"));
    filter_->setAccessibleName(QStringLiteral("Filter"));
    filter_->setAccessibleDescription(
        QStringLiteral("Narrows the keyword list; Ctrl+Space or a right click offers filters."));
    filter_->setPlaceholderText(QStringLiteral("Filter keywords"));
    // The filter catches the field's context menu and its Ctrl+Space and Down keys; see
    // eventFilter().
    filter_->installEventFilter(this);
    auto* filterLabel = new QLabel(QStringLiteral("&Filter:"), this);
    filterLabel->setBuddy(filter_);
    clear_ = new QPushButton(QStringLiteral("C&lear"), this);
    clear_->setObjectName(QStringLiteral("clearButton"));
    clear_->setAccessibleName(QStringLiteral("Clear"));
    clear_->setAccessibleDescription(QStringLiteral("Ends the filter and shows every keyword."));

    filterMenu_ = new QMenu(this);
    filterMenu_->setObjectName(QStringLiteral("filterMenu"));
    const QStringList& ready = readyMadeFilters();
    for (int i = 0; i < ready.size(); ++i) {
        // Ampersands are doubled so a filter name containing "&" shows it literally instead of as
        // a mnemonic, e.g. "A&B" becomes "A&&B".
        QAction* a = filterMenu_->addAction(QString(ready[i]).replace(u'&', QStringLiteral("&&")));
        // The index i is captured by value. After the editor applies filter i, focus returns to
        // the field with the cursor at the end, so the user can keep typing.
        connect(a, &QAction::triggered, this, [this, i] {
            run([this, i] { editor_.chooseReadyMadeFilter(i); });
            filter_->setFocus();
            filter_->end(false);
        });
    }

    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("keywordList"));
    list_->setAccessibleName(QStringLiteral("Keywords"));
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setAlternatingRowColors(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The model reads rows from editor_ and the disabled text colour from list_'s palette.
    model_ = new KeywordListModel(editor_, *list_, this);
    list_->setModel(model_);
    list_->header()->setSectionsClickable(true);
    list_->header()->setSectionsMovable(false);
    list_->header()->setStretchLastSection(true);
    list_->header()->setDefaultSectionSize(110);

    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("countLabel"));
    count_->setAccessibleName(QStringLiteral("Keyword count"));

    new_ = new InstantButton(QStringLiteral("+ &New"), this);
    new_->setObjectName(QStringLiteral("newButton"));
    new_->setAccessibleName(QStringLiteral("New keyword"));
    delete_ = new InstantButton(QStringLiteral("&Delete"), this);
    delete_->setObjectName(QStringLiteral("deleteButton"));
    delete_->setAccessibleName(QStringLiteral("Delete"));
    up_ = new InstantButton(QStringLiteral("Move &Up"), this);
    up_->setObjectName(QStringLiteral("upButton"));
    up_->setAccessibleName(QStringLiteral("Move Up"));
    down_ = new InstantButton(QStringLiteral("Move Do&wn"), this);
    down_->setObjectName(QStringLiteral("downButton"));
    down_->setAccessibleName(QStringLiteral("Move Down"));
    more_ = new QToolButton(this);
    more_->setObjectName(QStringLiteral("moreButton"));
    more_->setText(QStringLiteral("Mo&re"));
    more_->setAccessibleName(QStringLiteral("Keyword menu"));
    more_->setPopupMode(QToolButton::InstantPopup);
    more_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    more_->setFocusPolicy(Qt::StrongFocus);

    group_ = new KeywordEditGroup(editor_.setup(), this);
    group_->setObjectName(QStringLiteral("editGroup"));

    buildMenu();

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(filter_, 1);
    filterRow->addWidget(clear_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(count_, 1);
    buttons->addWidget(new_);
    buttons->addWidget(delete_);
    buttons->addWidget(up_);
    buttons->addWidget(down_);
    buttons->addWidget(more_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    layout->addWidget(group_);

    // The list leads to its keyword's fields; the list's buttons come after.
    setTabOrder(filter_, clear_);
    setTabOrder(clear_, list_);
    // The group's first and last controls splice its whole tab chain between the list and the New
    // button.
    setTabOrder(list_, group_->firstControl());
    setTabOrder(group_->lastControl(), new_);
    setTabOrder(new_, delete_);
    setTabOrder(delete_, up_);
    setTabOrder(up_, down_);
    setTabOrder(down_, more_);

    // textEdited fires only for the user's typing, not for setText(), so sync() writing the
    // editor's filter text back does not loop into the editor again.
    connect(filter_, &QLineEdit::textEdited, this, &KeywordEditorPage::filterEdited);
    connect(clear_, &QPushButton::clicked, this, [this] {
        run([this] { editor_.redrawWordList(); });
        filter_->setFocus();
    });
    // A header click sorts by that column in the editor, and run() redraws the list and the
    // indicator.
    connect(list_->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { run([this, column] { editor_.sortList(column); }); });
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &KeywordEditorPage::viewSelectionChanged);
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->popup(list_->viewport()->mapToGlobal(at)); });
    connect(new_, &QPushButton::clicked, this, &KeywordEditorPage::add);
    connect(delete_, &QPushButton::clicked, this, &KeywordEditorPage::deleteSelected);
    connect(up_, &QPushButton::clicked, this, &KeywordEditorPage::moveUp);
    connect(down_, &QPushButton::clicked, this, &KeywordEditorPage::moveDown);
    connect(group_, &KeywordEditGroup::edited, this, &KeywordEditorPage::groupEdited);
    // Apply sends what the group's controls hold right now.
    connect(group_, &KeywordEditGroup::applyRequested, this,
            [this] { run([this] { editor_.apply(group_->fields()); }); });
    connect(group_, &KeywordEditGroup::enableRequested, this,
            [this] { run([this] { editor_.enableCurrent(); }); });

    setAcceptDrops(true);
    sync();
}

KeywordEditorPage::~KeywordEditorPage() = default;

// Creates an action owned by the page and adds it to the keyword menu. With a key it is also added
// to the list with a widget-only shortcut; without one it lives in the menu alone. Returns the
// action so the caller can keep it for updateActions().
QAction* KeywordEditorPage::listAction(const QString& text, const QKeySequence& key,
                                       void (KeywordEditorPage::*slot)()) {
    auto* a = new QAction(text, this);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        // The keys act on the list only: in a text field Ctrl+C and Delete
        // stay the field's.
        a->setShortcutContext(Qt::WidgetShortcut);
        list_->addAction(a);
    }
    connect(a, &QAction::triggered, this, slot);
    menu_->addAction(a);
    return a;
}

void KeywordEditorPage::buildMenu() {
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("keywordMenu"));
    listAction(QStringLiteral("&Add"), QKeySequence(Qt::Key_Insert), &KeywordEditorPage::add);
    deleteAction_ = listAction(QStringLiteral("&Delete"), QKeySequence(Qt::Key_Delete),
                               &KeywordEditorPage::deleteSelected);
    upAction_ = listAction(QStringLiteral("Move &Up"), QKeySequence(Qt::Key_F5),
                           &KeywordEditorPage::moveUp);
    downAction_ = listAction(QStringLiteral("Move Do&wn"), QKeySequence(Qt::Key_F6),
                             &KeywordEditorPage::moveDown);
    // Ctrl+Up and Ctrl+Down move as well, as in most lists that reorder.
    upAction_->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_Up)});
    // setShortcuts() replaces the single key listAction() set with both keys; the widget-only
    // context set there still holds.
    downAction_->setShortcuts({QKeySequence(Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::Key_Down)});
    cutAction_ = listAction(QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X),
                            &KeywordEditorPage::cut);
    copyAction_ = listAction(QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C),
                             &KeywordEditorPage::copy);
    pasteAction_ = listAction(QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V),
                              &KeywordEditorPage::paste);
    makeCopyAction_ = listAction(QStringLiteral("&Make a Copy (Duplicate)"),
                                 QKeySequence(Qt::CTRL | Qt::Key_D), &KeywordEditorPage::makeCopy);
    enableAction_ =
        listAction(QStringLiteral("&Enable / Disable"), QKeySequence(Qt::CTRL | Qt::Key_E),
                   &KeywordEditorPage::toggleEnable);
    menu_->addSeparator();
    // No key, so this one is reachable only from the menu.
    listAction(QStringLiteral("&Sort All Alphabetically"), {}, &KeywordEditorPage::sortAll);
    menu_->addSeparator();

    // The hook is copied into the slot. The action is greyed out when the hook is empty, and the
    // slot checks again before calling it.
    auto hookAction = [this](const QString& text, const std::function<void()>& hook) {
        QAction* a = menu_->addAction(text);
        a->setEnabled(bool(hook));
        connect(a, &QAction::triggered, this, [this, hook] {
            if (!hook) return;
            hook();
            // An import or a scan changes the store; a hook that finishes
            // later calls refresh() again.
            refresh();
        });
        return a;
    };
    hookAction(QStringLiteral("E&xport Keywords..."), hooks_.exportAll);
    // Not a hookAction: it needs the selected keywords, and its enabled state also depends on
    // there being a current keyword, which updateActions() sets.
    exportSelectedAction_ =
        menu_->addAction(QStringLiteral("Export Currently Se&lected Keyword(s)..."));
    connect(exportSelectedAction_, &QAction::triggered, this, &KeywordEditorPage::exportSelected);
    hookAction(QStringLiteral("&Import Keywords from File..."), hooks_.importFromFile);
    hookAction(QStringLiteral("Import Keywords from U&RL..."), hooks_.importFromUrl);
    hookAction(QStringLiteral("Import from &Windows Start-Menu..."), hooks_.importStartMenu);
    hookAction(QStringLiteral("Sca&n for Invalid Keywords..."), hooks_.scanInvalid);
    more_->setMenu(menu_);
}

// ------------------------------------------------------------------ showing

void KeywordEditorPage::run(const std::function<void()>& operation) {
    // Operation first, then sync(), so the view never shows rows the operation has made stale.
    operation();
    sync();
}

void KeywordEditorPage::sync() {
    // The reset must come first, so that the selection and current index set later refer to the
    // new rows.
    model_->reset();
    // The field follows the editor (an emptied filter, a ready-made one);
    // a text the user is typing is left as it is.
    if (filter_->text() != editor_.filterText()) filter_->setText(editor_.filterText());
    if (editor_.filterActive()) {
        QPalette p = filter_->palette();
        // Tinting both the active and inactive groups keeps the tint when the window loses focus.
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            p.setColor(g, QPalette::Base, kFilterTint);
            p.setColor(g, QPalette::Text, Qt::black);
        }
        filter_->setPalette(p);
    } else {
        filter_->setPalette(QPalette()); // the inherited colours again
    }
    clear_->setEnabled(editor_.clearEnabled());
    count_->setText(editor_.countLabel());

    QHeaderView* header = list_->header();
    // The indicator shows a sorted view; a sorted store is simply its order.
    header->setSortIndicatorShown(editor_.filterActive() && editor_.sortColumn() >= 0);
    if (header->isSortIndicatorShown())
        header->setSortIndicator(editor_.sortColumn(), editor_.sortAscending()
                                                           ? Qt::AscendingOrder
                                                           : Qt::DescendingOrder);

    // Selection goes before the edit group, so the group shows the keyword that is now current; a
    // focus request from the editor then selects the names field.
    showSelection();
    fillEditGroup();
    updateActions();
    if (editor_.takeNameFocusRequest()) {
        group_->namesField().setFocus();
        group_->namesField().selectAll();
    }
}

void KeywordEditorPage::showSelection() {
    // select() below emits selectionChanged; syncing_ makes viewSelectionChanged() ignore it
    // instead of sending the same rows back to the editor.
    syncing_ = true;
    QItemSelection selection;
    const int last = kKeywordColumnCount - 1;
    for (int r : editor_.selectedRows())
        selection.select(model_->index(r, 0), model_->index(r, last));
    QItemSelectionModel* sm = list_->selectionModel();
    // ClearAndSelect replaces whatever the view had, so an empty row list from the editor clears
    // the view's selection.
    sm->select(selection, QItemSelectionModel::ClearAndSelect);
    const int current = editor_.currentRow();
    if (current >= 0) {
        // NoUpdate moves the current index without changing the selection just set.
        sm->setCurrentIndex(model_->index(current, 0), QItemSelectionModel::NoUpdate);
        list_->scrollTo(model_->index(current, 0));
    }
    syncing_ = false;
}

void KeywordEditorPage::fillEditGroup() {
    // The uid is kept so refresh() can find the keyword again after an import replaces the
    // objects; 0 means there is no current keyword.
    currentUid_ = editor_.current() ? editor_.current()->uid() : 0;
    group_->fill(editor_.fields(), editor_.nameCheck(), editor_.store().tagList(),
                 editor_.current(), editor_.commandHint());
}

void KeywordEditorPage::updateActions() {
    // Every row action depends only on whether there is a current keyword; paste depends on the
    // editor's clipboard state.
    const bool any = editor_.current() != nullptr;
    for (QAction* a : {deleteAction_, upAction_, downAction_, cutAction_, copyAction_,
                       makeCopyAction_, enableAction_})
        a->setEnabled(any);
    exportSelectedAction_->setEnabled(any && bool(hooks_.exportSelected));
    pasteAction_->setEnabled(editor_.canPaste());
    delete_->setEnabled(any);
    up_->setEnabled(any);
    down_->setEnabled(any);
}

void KeywordEditorPage::viewSelectionChanged() {
    // Changes made by showSelection() itself are ignored.
    if (syncing_) return;
    std::vector<int> rows;
    // With row selection, selectedRows() gives one column-0 index for each selected row.
    for (const QModelIndex& index : list_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // No model reset here, so the selection the user is still extending is left alone; only the
    // group and the actions follow it.
    editor_.select(rows);
    fillEditGroup();
    updateActions();
}

// ------------------------------------------------------------------- filter

void KeywordEditorPage::filterEdited(const QString& text) {
    // Capturing text by reference is fine, because run() calls the operation before returning.
    run([this, &text] { editor_.setFilterText(text); });
}

void KeywordEditorPage::showFilterMenu(const QPoint& at) {
    filterMenu_->popup(at);
}

bool KeywordEditorPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == filter_) {
        if (event->type() == QEvent::ContextMenu) {
            // A right click shows the ready-made filters instead of the field's standard menu;
            // returning true stops the event.
            showFilterMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space && key->modifiers() == Qt::ControlModifier) {
                // Ctrl+Space opens the same menu just below the field's bottom-left corner.
                showFilterMenu(filter_->mapToGlobal(QPoint(0, filter_->height())));
                return true;
            }
            // Down leaves the filter for the list, as in a search field.
            if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier &&
                editor_.rowCount() > 0) {
                list_->setFocus();
                // When nothing is current, row 0 is selected through run(), so the list and the
                // group both show it.
                if (!editor_.current()) run([this] { editor_.selectRow(0); });
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --------------------------------------------------------------- operations

void KeywordEditorPage::groupEdited() {
    // Each keystroke or tick reaches the editor at once, and the name check it returns is shown.
    const NameCheck& check = editor_.fieldEdited(group_->fields());
    group_->showNameCheck(check);
    // The group keeps what the user is typing; only the row shows the commit.
    model_->cellsChanged();
}

void KeywordEditorPage::commitPending() {
    // Commits only when the group's fields differ from the current keyword's stored fields; with
    // no current keyword it does nothing. It does not call sync().
    const TExeWord* cur = editor_.current();
    if (!cur) return;
    const KeywordEditFields typed = group_->fields();
    if (typed != editFieldsOf(*cur)) editor_.commit(typed);
}

void KeywordEditorPage::add() {
    run([this] { editor_.add(); });
}

void KeywordEditorPage::deleteSelected() {
    run([this] { editor_.deleteSelected(); });
}

void KeywordEditorPage::moveUp() {
    run([this] { editor_.moveUp(); });
}

void KeywordEditorPage::moveDown() {
    run([this] { editor_.moveDown(); });
}

void KeywordEditorPage::cut() {
    run([this] { editor_.cut(); });
}

void KeywordEditorPage::copy() {
    run([this] { editor_.copy(); });
}

void KeywordEditorPage::paste() {
    run([this] { editor_.paste(); });
}

void KeywordEditorPage::makeCopy() {
    run([this] { editor_.makeCopy(); });
}

void KeywordEditorPage::toggleEnable() {
    run([this] { editor_.toggleEnable(); });
}

void KeywordEditorPage::sortAll() {
    run([this] { editor_.sortAllAlphabetically(); });
}

void KeywordEditorPage::exportSelected() {
    // Does nothing when no keyword is selected or no export hook is set.
    const std::vector<TExeWord*> words = editor_.selectedKeywords();
    if (!words.empty() && hooks_.exportSelected) hooks_.exportSelected(words);
}

// ------------------------------------------------------------ from outside

void KeywordEditorPage::showKeyword(const TExeWord* word) {
    // A null keyword is ignored.
    if (!word) return;
    // A keyword outside the visible rows under a filter gets the full list first; if it is still
    // missing, it is searched by its first name, e.g. names "edit,ed" give the filter
    // keyword:"edit".
    if (editor_.rowOf(word) < 0 && editor_.filterActive()) editor_.redrawWordList();
    if (editor_.rowOf(word) < 0) {
        // The default filter hides it: ask for it by its first name.
        editor_.setFilterText(QStringLiteral("keyword:\"") + word->keywords.section(u',', 0, 0) +
                              u'"');
    }
    editor_.selectRow(editor_.rowOf(word));
    sync();
    // Focus goes to the names field after sync(), so the keyword can be edited straight away.
    group_->namesField().setFocus();
}

void KeywordEditorPage::refresh() {
    // The rows may point at keywords the import replaced: nothing of them is
    // read before the list is built again, and the current keyword is found
    // by its id.
    const quint64 uid = currentUid_;
    const QString filter = editor_.filterText();
    // A filter of only spaces counts as none, and the whole list is redrawn.
    if (editor_.filterActive() && !filter.trimmed().isEmpty())
        editor_.filterList(filter, true);
    else
        editor_.redrawWordList();
    if (uid != 0) {
        // The first row whose uid matches becomes current; with no match the editor's own
        // selection after the rebuild stays.
        for (int r = 0; r < editor_.rowCount(); ++r)
            if (editor_.row(r).uid() == uid) {
                editor_.selectRow(r);
                break;
            }
    }
    sync();
}

// -------------------------------------------------------------------- drops

void KeywordEditorPage::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags carrying URLs are accepted, so other drags show no drop target.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void KeywordEditorPage::dropEvent(QDropEvent* event) {
    // Each dropped file becomes a keyword that runs it, named after it.
    bool any = false;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Non-local URLs are skipped.
        if (!url.isLocalFile()) continue;
        const QFileInfo file(url.toLocalFile());
        auto word = std::make_unique<TExeWord>();
        // The name starts from completeBaseName(), e.g. "report.final.pdf" gives "report.final",
        // passed through StartMenuKeywordName(); an empty result becomes "new...".
        word->keywords = StartMenuKeywordName(file.completeBaseName());
        if (word->keywords.isEmpty()) word->keywords = QStringLiteral("new...");
        word->command = file.absoluteFilePath();
        // The editor takes ownership of the new keyword.
        editor_.addRecord(std::move(word));
        any = true;
    }
    // A drop with no local file is neither accepted nor synced.
    if (!any) return;
    event->acceptProposedAction();
    // The records have already been added, so only sync() is needed, not run().
    sync();
}

} // namespace lorvanta
