/*
 * A QListWidget that shows the result rows with its own painting, keys and menus. setRows copies
 * each row's text, number, subtitle and header flag into item data roles, and keeps a clone of
 * each row's object in items_, indexed by row. The delegate sends painting to paintRow, which
 * fills a RowContent and hands it to RowPainter with the current ListLook and RowMetrics. Icons
 * are resolved lazily per row into rowIcons_ and repainted when the cache reports them. Key
 * presses pass through quick launch, pinned moves, command keys and navigation in that order, and
 * most outcomes leave as signals for the owner.
 */
#include "resultlist.h"

#include "itemmenu.h"
#include "pane/icons/iconcache.h"
#include "rowpainter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace lorvanta {

namespace {

// Data roles on each QListWidgetItem; the row's text stays in Qt::DisplayRole.
constexpr int kHeaderRole = Qt::UserRole + 1;
constexpr int kNumberRole = Qt::UserRole + 2;
constexpr int kSubtitleRole = Qt::UserRole + 3;
constexpr int kWheelStep = 120; // one notch of a classic wheel

} // namespace

// Hands every row to the list's own painter; rows are as high as the look says.
class ResultList::Delegate final : public QStyledItemDelegate {
public:
    explicit Delegate(ResultList& list) : QStyledItemDelegate(&list), list_(list) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        list_.paintRow(*p, option.rect, index.row(), option.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // The width of 1 lets the list's own width decide; only the height comes from the metrics.
        return QSize(1, list_.metrics_.rowHeight);
    }

private:
    ResultList& list_;
};

ResultList::ResultList(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new Delegate(*this));
    // Every row reports the same height, so Qt may measure one row for all.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(false);
    viewport()->setCursor(Qt::ArrowCursor);
    // The desktop's colours apply until a skin's look is set.
    setLook(ListLook::fromPalette(palette(), font()));
}

ResultList::~ResultList() = default;

// The metrics are recomputed and every resolved icon is cleared, because the icon size depends on
// whether rows are large. doItemsLayout makes the new row height take effect.
void ResultList::setLook(const ListLook& look) {
    look_ = look;
    metrics_ = RowMetrics::compute(look_);
    QPalette p = palette();
    p.setColor(QPalette::Base, look_.back);
    p.setColor(QPalette::Text, look_.text);
    setPalette(p);
    // A picture is painted by the list itself, under the rows.
    viewport()->setAutoFillBackground(look_.picture.isNull());
    applyScrollBars();
    rowIcons_.assign(size_t(count()), std::nullopt);
    doItemsLayout();
    viewport()->update();
}

void ResultList::applyScrollBars() {
    setVerticalScrollBarPolicy(look_.noScrollBar ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void ResultList::setIcons(IconCache* cache, IconSource source) {
    if (icons_) disconnect(icons_, nullptr, this, nullptr);
    icons_ = cache;
    iconSource_ = std::move(source);
    rowIcons_.assign(size_t(count()), std::nullopt);
    if (icons_) connect(icons_, &IconCache::iconsArrived, this, &ResultList::iconsArrived);
    viewport()->update();
}

void ResultList::setFolderPathLimit(int characters) {
    // Returning early when nothing changed avoids a needless repaint.
    if (folderLimit_ == characters) return;
    folderLimit_ = characters;
    viewport()->update();
}

void ResultList::setListedFolder(const QString& folder) {
    if (listedFolder_ == folder) return;
    listedFolder_ = folder;
    viewport()->update();
}

void ResultList::setRows(const ListDisplayModel& model) {
    // Most keystrokes leave the rows as they are: nothing to rebuild then,
    // only the selection goes, as it would with new rows.
    const auto& rows = model.rows();
    // items_ is rebuilt even when the rows look unchanged, so rowItem always gives the newest
    // model objects.
    items_.clear();
    for (const ListDisplayModel::Row& row : rows)
        items_.push_back(CloneListObject(row.object.get()));
    // Rows count as the same when text, number and subtitle match in order; header flags are not
    // compared.
    bool same = count() == int(rows.size());
    for (int i = 0; same && i < count(); ++i)
        same = item(i)->text() == rows[size_t(i)].text &&
               item(i)->data(kNumberRole).toString() == rows[size_t(i)].number &&
               item(i)->data(kSubtitleRole).toString() == rows[size_t(i)].subtitle;
    if (same) {
        // keepRow_ is dropped here too, so a Delete that leaves identical rows keeps no selection.
        setCurrentRow(-1);
        keepRow_ = -1;
        return;
    }
    setUpdatesEnabled(false);
    clear();
    for (const ListDisplayModel::Row& row : rows) {
        auto* item = new QListWidgetItem(row.text, this);
        item->setData(kHeaderRole, row.header);
        item->setData(kNumberRole, row.number);
        item->setData(kSubtitleRole, row.subtitle);
        if (!row.subtitle.isEmpty()) item->setToolTip(row.subtitle);
        // Headers are enabled but not selectable.
        if (row.header) item->setFlags(Qt::ItemIsEnabled);
    }
    rowIcons_.assign(rows.size(), std::nullopt);
    // After Delete the selection stays where it was while that row exists.
    if (keepRow_ >= 0 && keepRow_ < count()) {
        // If the kept index is now a header, the next selectable row below is taken; with none
        // below, nothing is selected.
        const int row = isHeader(keepRow_) ? selectableFrom(keepRow_, 1) : keepRow_;
        if (row >= 0) setCurrentRow(row);
    }
    keepRow_ = -1;
    setUpdatesEnabled(true);
}

QString ResultList::subtitle(int row) const {
    const QListWidgetItem* i = item(row);
    return i ? i->data(kSubtitleRole).toString() : QString();
}

QString ResultList::shownText(int row) const {
    const QListWidgetItem* i = item(row);
    if (!i) return {};
    if (i->data(kHeaderRole).toBool()) return i->text();
    return RowPainter::shownText(i->text(), listedFolder_, folderLimit_);
}

const TListObject* ResultList::rowItem(int row) const {
    return row >= 0 && size_t(row) < items_.size() ? items_[size_t(row)].get() : nullptr;
}

bool ResultList::isHeader(int row) const {
    const QListWidgetItem* i = item(row);
    return i && i->data(kHeaderRole).toBool();
}

// Walks from `from` in steps of `step` (+1 or -1) to the first non-header row. The result is -1
// when the walk leaves either end, and at once when `from` lies outside the list.
int ResultList::selectableFrom(int from, int step) const {
    for (int i = from; i >= 0 && i < count(); i += step)
        if (!isHeader(i)) return i;
    return -1;
}

// ---- drawing

QPixmap ResultList::iconOf(int row) {
    // A negative row turns into a huge size_t and fails the size check, so it gets no icon.
    if (!look_.icons || !icons_ || !iconSource_ || size_t(row) >= rowIcons_.size()) return {};
    std::optional<IconRef>& ref = rowIcons_[size_t(row)];
    // The source is asked once per row. Its answer, a null ref included, is kept until setRows,
    // setLook or setIcons resets the slots.
    if (!ref) ref = iconSource_(item(row)->text(), rowItem(row), metrics_.large);
    if (ref->isNull()) return {};
    // The cache is asked on every paint, at 32 or 16 scaled pixels and the screen's pixel ratio.
    return icons_->pixmap(*ref, look_.px(metrics_.large ? 32 : 16), devicePixelRatioF());
}

void ResultList::paintRow(QPainter& p, const QRect& rect, int row, bool selected) {
    const QListWidgetItem* i = item(row);
    if (!i) return;
    RowContent content;
    content.text = i->text();
    content.folder = listedFolder_;
    content.folderLimit = folderLimit_;
    content.header = i->data(kHeaderRole).toBool();
    content.number = i->data(kNumberRole).toString();
    content.subtitle = i->data(kSubtitleRole).toString();
    // Headers are never drawn selected and get no icon.
    content.selected = selected && !content.header;
    if (!content.header) content.icon = iconOf(row);
    RowPainter(look_, metrics_).paint(p, rect, content, viewport()->width(), viewport()->height());
}

void ResultList::iconsArrived(const QStringList& keys) {
    // Only rows whose resolved key is among the arrived keys are repainted; rows not yet resolved
    // ask for their icon when first painted.
    for (int row = 0; row < int(rowIcons_.size()); ++row) {
        const auto& ref = rowIcons_[size_t(row)];
        if (ref && keys.contains(ref->key())) viewport()->update(visualItemRect(item(row)));
    }
}

void ResultList::paintEvent(QPaintEvent* event) {
    if (!look_.picture.isNull()) {
        QPainter p(viewport());
        // Under a picture that leaves parts of the list bare.
        p.fillRect(event->rect(), look_.back);
        paintListPicture(p, look_, viewport()->size(), event->rect());
    }
    QListWidget::paintEvent(event);
    // Arrows are drawn only when scroll bars are replaced and there are rows. With 10 rows and
    // rows 3 to 8 visible, both arrows show. When the viewport's bottom lies past the last row,
    // indexAt gives -1 and no down arrow is drawn.
    if (!look_.noScrollBar || count() == 0) return;
    const int top = indexAt(QPoint(1, 1)).row();
    const int bottom = indexAt(QPoint(1, viewport()->height() - 1)).row();
    QPainter p(viewport());
    paintScrollArrows(p, look_, viewport()->size(), top > 0, bottom >= 0 && bottom < count() - 1);
}

void ResultList::scrollContentsBy(int dx, int dy) {
    // The arrows and a picture do not move with the rows: paint it all anew.
    if (look_.noScrollBar || !look_.picture.isNull())
        viewport()->update();
    else
        QListWidget::scrollContentsBy(dx, dy);
}

// ---- mouse

void ResultList::wheelEvent(QWheelEvent* event) {
    if (!look_.noScrollBar) {
        QListWidget::wheelEvent(event);
        return;
    }
    // Touchpads send many small deltas: they add up to whole notches.
    wheelRest_ += event->angleDelta().y();
    const int notches = wheelRest_ / kWheelStep;
    wheelRest_ -= notches * kWheelStep;
    // The event is accepted even below a full notch, so it does not reach the parent.
    event->accept();
    if (notches == 0) return;
    const int lines = std::max(1, QApplication::wheelScrollLines());
    QScrollBar* bar = verticalScrollBar();
    // Scroll values count rows here (ScrollPerItem). A downward notch is negative, so subtracting
    // it moves the bar down by wheelScrollLines rows per notch, clamped to the bar's range.
    bar->setValue(std::clamp(bar->value() - notches * lines, 0, bar->maximum()));
}

void ResultList::mouseDoubleClickEvent(QMouseEvent* event) {
    const int row = indexAt(event->position().toPoint()).row();
    // A double-click on empty space or on a header does nothing.
    if (row < 0 || isHeader(row)) return;
    setCurrentRow(row);
    take(row, event->modifiers());
}

void ResultList::contextMenuEvent(QContextMenuEvent* event) {
    // From the mouse, the row under the pointer is used. From the keyboard, the current row is
    // used and the menu opens near that row's left top corner.
    const int row =
        event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()).row() : currentRow();
    if (row < 0) return;
    // The row becomes current before the header check, so right-clicking a header still moves the
    // current row.
    setCurrentRow(row);
    if (isHeader(row)) return;
    const QPoint at =
        event->reason() == QContextMenuEvent::Mouse
            ? event->globalPos()
            : viewport()->mapToGlobal(QPoint(26, visualItemRect(item(row)).top() + 9));
    showItemMenu(row, at);
}

// ---- menus

std::pair<int, int> ResultList::pinnedPlace(int row) const {
    return pinnedPlace_ ? pinnedPlace_(row) : std::pair<int, int>{-1, 0};
}

// Pin and Unpin both emit Command::Pin, and the move entries emit movePinned with mode 0. When
// buildItemMenu returns null, the item's part has its own menu and itemMenuRequested asks the
// owner to show it.
std::unique_ptr<QMenu> ResultList::itemMenu(int row, QPoint globalPos) {
    if (!item(row) || isHeader(row)) return nullptr;
    ItemMenuActions actions;
    actions.open = [this, row] {
        Q_EMIT openRow(row, QApplication::keyboardModifiers() & Qt::ShiftModifier);
    };
    actions.editKeyword = [this, row] { Q_EMIT command(Command::EditKeyword, row); };
    const auto [index, pinned] = pinnedPlace(row);
    actions.pins = {index, pinned, [this, row] { Q_EMIT command(Command::Pin, row); },
                    [this, row](bool up) { Q_EMIT movePinned(row, up, 0); }};
    actions.trashed = [this](const QString& path) { Q_EMIT itemTrashed(path); };
    auto menu = buildItemMenu(this, item(row)->text(), rowItem(row), keyword_, shell_, actions);
    if (!menu) Q_EMIT itemMenuRequested(row, globalPos);
    return menu;
}

void ResultList::showItemMenu(int row, QPoint globalPos) {
    if (std::unique_ptr<QMenu> menu = itemMenu(row, globalPos)) menu->exec(globalPos);
}

// ---- keys

void ResultList::take(int row, Qt::KeyboardModifiers modifiers) {
    if (row < 0 || isHeader(row)) return;
    // With no modifier (a keypad Enter counts as none), the row is activated; with any other
    // modifier, rowTaken carries them.
    if ((modifiers & ~Qt::KeypadModifier) == Qt::NoModifier)
        Q_EMIT activated(row);
    else
        Q_EMIT rowTaken(row, false, false, modifiers);
}

bool ResultList::focusNextPrevChild(bool) {
    // Tab takes the row (on its release) instead of leaving the list.
    return false;
}

// A digit handled by either launch mode returns true even when no row shows that number, so the
// digit goes no further. Alt needs launchUsingAlt and a digit from 1 to 9; a keypad digit needs
// launchFromKeypad. The row is matched by its number text: digit 3 picks the first row whose
// number is "3".
bool ResultList::quickLaunch(QKeyEvent* event) {
    const int key = event->key();
    if (key < Qt::Key_0 || key > Qt::Key_9) return false;
    const bool alt = event->modifiers() & Qt::AltModifier;
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    int digit = key - Qt::Key_0;
    if (alt && look_.launchUsingAlt && digit >= 1) {
    } else if (keypad && look_.launchFromKeypad) {
        digit = std::max(digit, 1); // keypad 0 stands for the first row
    } else {
        return false;
    }
    const QString number = QString::number(digit);
    for (int row = 0; row < count(); ++row) {
        if (item(row)->data(kNumberRole).toString() != number) continue;
        setCurrentRow(row);
        Q_EMIT rowTaken(row, false, false, event->modifiers());
        break;
    }
    return true;
}

bool ResultList::commandKey(QKeyEvent* event, int row) {
    // Modifiers are compared exactly once the keypad flag is removed, so Ctrl+Alt+P does not pin.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    const bool shift = mods == Qt::ShiftModifier;
    const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
    std::optional<Command> c;
    switch (event->key()) {
    case Qt::Key_F1:
        c = Command::Help;
        break;
    case Qt::Key_F2:
        c = shift ? Command::RemoveBrowser : Command::ToggleBrowser;
        break;
    case Qt::Key_F8:
        c = shift ? Command::CopyPathOnly : Command::CopyPath;
        break;
    case Qt::Key_F11:
        c = ctrlShift ? Command::ForceFitAndCenter
            : ctrl    ? Command::FitAndCenter
            : shift   ? Command::CenterOnPrimary
                      : Command::CenterOnMonitor;
        break;
    case Qt::Key_P:
        if (ctrl) c = Command::Pin;
        break;
    case Qt::Key_E:
        if (ctrl) c = Command::Expand;
        break;
    case Qt::Key_K:
        if (mods == (Qt::ControlModifier | Qt::AltModifier))
            c = Command::AddKeyword;
        else if (ctrl)
            c = Command::Keywords;
        break;
    case Qt::Key_O:
        if (ctrl) c = Command::Keywords;
        break;
    case Qt::Key_S:
        if (ctrl) c = Command::Settings;
        break;
    case Qt::Key_Delete:
        // Delete is consumed even without a current row. keepRow_ lets the next setRows put the
        // selection back at the same index. Shift+Delete asks to end the process instead of
        // deleting the row.
        if (row >= 0) {
            keepRow_ = row;
            if (shift)
                Q_EMIT command(Command::KillProcess, row);
            else
                Q_EMIT deleteRow(row);
        }
        return true;
    default:
        return false;
    }
    // Letter keys pressed without their modifier leave c empty and return false, so navigation or
    // the base class gets them.
    if (!c) return false;
    Q_EMIT command(*c, row);
    return true;
}

// Up and Down pass over headers; Page Up/Down, Home and End as well.
bool ResultList::navigate(QKeyEvent* event, int row) {
    int target = -1;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int step = event->key() == Qt::Key_Up ? -1 : 1;
        // From no current row (-1), Down finds the first selectable row and Up finds nothing.
        target = selectableFrom(row + step, step);
        break;
    }
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // The page is the number of rows that fit, less one, and at least 1: a 200-px viewport
        // with 18-px rows gives 11 - 1 = 10.
        const int page = std::max(1, viewport()->height() / std::max(1, metrics_.rowHeight) - 1);
        const int step = event->key() == Qt::Key_PageUp ? -1 : 1;
        const int start = std::clamp(row + step * page, 0, count() - 1);
        target = selectableFrom(start, step);
        // When the walk runs off the end over headers only, it turns back toward the start row.
        if (target < 0) target = selectableFrom(start, -step);
        break;
    }
    case Qt::Key_Home:
        target = selectableFrom(0, 1);
        break;
    case Qt::Key_End:
        target = selectableFrom(count() - 1, -1);
        break;
    default:
        return false;
    }
    // The key is consumed even when there is no target or the target is the current row, so the
    // base class never steps onto headers.
    if (target >= 0 && target != row) {
        setCurrentRow(target);
        Q_EMIT moved(target);
    }
    return true;
}

void ResultList::keyPressEvent(QKeyEvent* event) {
    const int row = currentRow();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    // Quick launch comes first, so launch digits never reach the command keys or the base class.
    if (quickLaunch(event)) return;
    // With Shift, Ctrl+Up sends mode 1 and Ctrl+Down mode 2; without Shift, mode 0. The key is
    // consumed even without a current row.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && (mods & Qt::ControlModifier)) {
        if (row >= 0)
            Q_EMIT movePinned(row, key == Qt::Key_Up,
                              mods & Qt::ShiftModifier ? (key == Qt::Key_Up ? 1 : 2) : 0);
        return;
    }
    if (commandKey(event, row)) return;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F5:
        take(row, event->modifiers());
        return;
    case Qt::Key_F10:
        if (row >= 0) Q_EMIT rowTaken(row, true, true, event->modifiers());
        return;
    case Qt::Key_F4:
        if (look_.expandF4) {
            if (row >= 0) Q_EMIT rowTaken(row, true, true, event->modifiers());
        } else if (mods == Qt::AltModifier) {
            Q_EMIT escape(); // Alt+F4 leaves the list, the program stays
        }
        return;
    case Qt::Key_F9:
    case Qt::Key_Menu:
        if (row >= 0 && !isHeader(row))
            showItemMenu(row,
                         viewport()->mapToGlobal(QPoint(26, visualItemRect(item(row)).top() + 9)));
        return;
    case Qt::Key_F3:
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
        Q_EMIT escape();
        return;
    case Qt::Key_Tab:
        return; // taken on release
    case Qt::Key_Left:
    case Qt::Key_Right:
        // With simpleArrowNav, Left and Right go on to the base class; otherwise they emit
        // rowTaken with the first flag set.
        if (look_.simpleArrowNav) break;
        if (row >= 0) Q_EMIT rowTaken(row, true, false, event->modifiers());
        return;
    default:
        if (navigate(event, row)) return;
    }
    QListWidget::keyPressEvent(event);
}

void ResultList::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeated releases are ignored, so holding Tab takes the row only on the real release.
    if (event->key() == Qt::Key_Tab && !event->isAutoRepeat()) {
        take(currentRow(), event->modifiers());
        return;
    }
    QListWidget::keyReleaseEvent(event);
}

} // namespace lorvanta
