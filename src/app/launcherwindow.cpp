#include "launcherwindow.h"

#include "appearance/skins/colour.h"
#include "commands/engine.h"
#include "core/history/pinning.h"
#include "core/list/rowsubtitle.h"
#include "keywords/widgets/keywordtransfer.h"
#include "listwiring.h"
#include "pane/resultpane.h"
#include "platform/linux/dialogcaption.h"
#include "platform/platform.h"
#include "shell/showhide/showhide.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>

namespace lorvanta {

// The line edit as input handling sees it.
class LauncherWindow::Box final : public InputBox {
public:
    explicit Box(QLineEdit& e) : e_(e) {}
    QString text() const override { return e_.text(); }
    void setText(const QString& t) override { e_.setText(t); }
    int cursorPosition() const override { return e_.cursorPosition(); }
    void setCursorPosition(int p) override { e_.setCursorPosition(p); }
    void setSelection(int start, int length) override { e_.setSelection(start, length); }
    int selectionStart() const override { return e_.hasSelectedText() ? e_.selectionStart() : -1; }
    int selectionLength() const override {
        return e_.hasSelectedText() ? int(e_.selectedText().size()) : 0;
    }

private:
    QLineEdit& e_;
};

namespace {

InputKey inputKey(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return InputKey::Enter;
    case Qt::Key_Escape:
        return InputKey::Escape;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return InputKey::Tab;
    case Qt::Key_Down:
        return InputKey::Down;
    case Qt::Key_Up:
        return InputKey::Up;
    case Qt::Key_Left:
        return InputKey::Left;
    case Qt::Key_Right:
        return InputKey::Right;
    case Qt::Key_Backspace:
        return InputKey::Backspace;
    case Qt::Key_Delete:
        return InputKey::Delete;
    case Qt::Key_F3:
        return InputKey::F3;
    case Qt::Key_F4:
        return InputKey::F4;
    case Qt::Key_F5:
        return InputKey::F5;
    case Qt::Key_F8:
        return InputKey::F8;
    case Qt::Key_F10:
        return InputKey::F10;
    case Qt::Key_A:
        return InputKey::A;
    case Qt::Key_E:
        return InputKey::E;
    case Qt::Key_R:
        return InputKey::R;
    default:
        return key >= Qt::Key_0 && key <= Qt::Key_9 ? InputKey::Digit : InputKey::Other;
    }
}

// The key event as input handling reads it; what it means is decided there.
KeyStroke keyStroke(const QKeyEvent& e) {
    KeyStroke k;
    k.key = inputKey(e.key());
    const auto mods = e.modifiers();
    k.ctrl = mods & Qt::ControlModifier;
    k.shift = (mods & Qt::ShiftModifier) || e.key() == Qt::Key_Backtab;
    k.alt = mods & Qt::AltModifier;
    k.keypad = mods & Qt::KeypadModifier;
    if (k.key == InputKey::Digit) k.digit = e.key() - Qt::Key_0;
    return k;
}

} // namespace

void WordEdit::keyPressEvent(QKeyEvent* event) {
    if (!controller) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (window && window->handleMenuKey(event)) return;
    const KeyStroke key = keyStroke(*event);
    if (controller->keyDown(key)) return;
    const QString t = event->text();
    const bool printable = t.size() == 1 && t[0].isPrint() && !key.ctrl && !key.alt;
    if (!(printable && controller->keyPress(t[0]))) QLineEdit::keyPressEvent(event);
    controller->keyUp(key);
}

LauncherWindow::LauncherWindow(CoreState& core, const DataFolder& folder,
                               platform::Platform& platform, ExpansionServices& expansion,
                               ExecutionServices& services, Scheduler& scheduler,
                               const Clock& clock, Random& random, const ListSources& sources)
    // A tool window without a frame: window managers keep it out of the task
    // bar and let it float, tiling ones too (its size is fixed); on top of
    // other windows only when asked to.
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint |
                           (core.setup.stayontop ? Qt::WindowStaysOnTopHint : Qt::Widget)),
      core_(core),
      enginePtr_(std::make_unique<Engine>(core, folder, platform, *this, expansion, services,
                                          scheduler, clock, random, sources)),
      engine_(*enginePtr_), previous_(platform.focus) {
    Engine& engine = engine_;
    setWindowTitle(QStringLiteral("Lorvanta"));
    setObjectName(QStringLiteral("TMainForm"));
    programFolder_ = platform.environment.programFolder();
    dataFolder_ = folder.path();
    compositor_ = platform.system.sessionFacts().compositing;
    buildLook();
    pane_ = new ResultPane(this);
    pane_->setAutoFillBackground(true); // opaque in a translucent window
    pane_->hide();
    box_ = std::make_unique<Box>(*edit_);
    controller_ =
        std::make_unique<InputController>(core.setup, core.store, core.history, engine.list,
                                          engine.execution, engine.environment, *box_, *this);
    controller_->setIndex(sources.index);
    edit_->controller = controller_.get();
    // What Enter runs may change with each key or list request: the title
    // line names it.
    controller_->setEnterTargetListener([this] { updateTitle(); });
    listTimer_.setSingleShot(true);
    connect(&listTimer_, &QTimer::timeout, this, [this] { controller_->listTimerFired(); });
    setAcceptDrops(true);
    setMouseTracking(true); // the sizing cursor at the right edge
    edit_->window = this;
    engine_.minus.setTargets(this);
    buildKeywordTransfer();
    connectList(platform);
    describing_->index = sources.index;
    connectPane();
    connectEditor();
    connectInput();
    applyLook();
}

// The list's keys and the editor's Execute reach execution and the pinned list.
void LauncherWindow::connectPane() {
    connect(&pane_->list(), &ResultList::moved, this, [this](int row) { takeRowAsInput(row); });
    connect(&pane_->list(), &ResultList::activated, this,
            [this](int row) { getListWord(row, false, false, Qt::NoModifier); });
    connect(&pane_->list(), &ResultList::escape, this, [this] { removeListFocus(); });
    connect(&pane_->list(), &ResultList::deleteRow, this, [this](int row) {
        if (windowRowAction(row, false)) return;
        if (DeleteListRow(core_.pinned, core_.history, core_.setup, engine_.list.rows(), row) ||
            deleteClipRow(row))
            controller_->ProcessInput(3);
    });
    connect(&pane_->list(), &ResultList::movePinned, this, [this](int row, bool up, int position) {
        const PinOutcome o =
            MoveSelectedPinned(core_.pinned, core_.setup, engine_.list.rows(), row, up, position);
        if (o.refresh == PinOutcome::Refresh::None) return;
        controller_->ProcessInput(3, QStringLiteral("refreshpinned"));
        if (o.selectRow >= 0) pane_->list().setCurrentRow(o.selectRow);
    });
}

void LauncherWindow::connectInput() {
    // An open editor follows what is typed in the box, caret and all; the
    // caret is placed after the text changes.
    const auto follow = [this] {
        if (!controller_->infoLine() && pane_->editShown() && edit_->hasFocus())
            pane_->setEditText(edit_->text(), edit_->cursorPosition());
    };
    connect(edit_, &QLineEdit::cursorPositionChanged, this, follow);
    connect(edit_, &QLineEdit::textChanged, this, [this, follow](const QString& text) {
        follow();
        // Input handling tells the title itself once it is done.
        if (!controller_->handling()) updateTitle();
        // Without the focus, no key of ours made the change.
        if (!edit_->hasFocus()) controller_->textChangedElsewhere(text);
        // Typing up to the right edge opens the editor, which has room.
        if (core_.setup.autoexpand && edit_->hasFocus() && edit_->cursorPosition() == text.size() &&
            edit_->caretRight() > edit_->width() - 5)
            openExpandedEdit();
        if (core_.setup.fastbrowserhide && text.isEmpty()) pane_->dismissCustomElements();
    });
}

LauncherWindow::~LauncherWindow() {
    keywords_.reset(); // its download and dialogs refer to the window
    // The pane's list draws from the icon cache, which goes after it.
    delete pane_;
}

void LauncherWindow::mousePressEvent(QMouseEvent* event) {
    resizing_ = showHide_ && event->button() == Qt::LeftButton &&
                onResizeEdge(int(event->position().x()), width());
    if (!resizing_) QWidget::mousePressEvent(event);
}

void LauncherWindow::mouseMoveEvent(QMouseEvent* event) {
    const int x = int(event->position().x());
    if (resizing_ && !dragHolds(x, width())) resizing_ = false;
    if (resizing_) showHide_->placer().dragRightEdge(x);
    setCursor(resizing_ || onResizeEdge(x, width()) ? Qt::SizeHorCursor : Qt::ArrowCursor);
}

void LauncherWindow::mouseReleaseEvent(QMouseEvent* event) {
    resizing_ = false;
    QWidget::mouseReleaseEvent(event);
}

void LauncherWindow::setInputQuietly(const QString& text) {
    const QSignalBlocker quiet(edit_);
    edit_->setText(text);
}

void LauncherWindow::placeWindow() {
    const Setup& s = core_.setup;
    if (s.center == 0 && (s.posx < 0 || s.posy < 0)) return placeDefault();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    const QSize size = design_.client;
    QPoint p(s.posx, s.posy);
    if (s.center != 0) p = area.center() - QPoint(size.width() / 2, size.height() * 3);
    // Kept on screen, whatever the stored position says.
    p.setX(std::clamp(p.x(), area.left(), std::max(area.left(), area.right() - size.width())));
    p.setY(std::clamp(p.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    moveInputTo(p);
}

void LauncherWindow::placeDefault() {
    // Only the X server tells where the pointer is; elsewhere the first screen.
    const QScreen* screen = QGuiApplication::platformName() == u"xcb"
                                ? QGuiApplication::screenAt(QCursor::pos())
                                : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    const QSize size = design_.client;
    moveInputTo(QPoint(area.left() + (area.width() - size.width()) / 2,
                       area.top() + std::max(0, area.height() / 4 - size.height() / 2)));
}

void LauncherWindow::placePane(bool callerIsList, int minimumHeight) {
    const QScreen* screen = this->screen();
    const QRect monitor = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    const int rowHeight = std::max(pane_->list().sizeHintForRow(0), fontMetrics().height() + 4);
    const int h = ListDisplayModel::height(core_.setup, int(display_.rows().size()), rowHeight,
                                           callerIsList, pane_->infoShown() || pane_->editShown()) +
                  2;
    paneHeight_ = std::max(h, minimumHeight);
    const QRect input = inputFrame();
    // A Wayland compositor places the window itself: the pane stays below.
    paneAbove_ = !QGuiApplication::platformName().startsWith(u"wayland") &&
                 ListDisplayModel::place(input, paneHeight_, monitor).y() < input.top();
    layoutWindow(true);
}

void LauncherWindow::showAndFocus() {
    if (showHide_) {
        showHide_->ManageShowHide(true, false, ShowHide::kLockMs);
        return;
    }
    previous_.remember(); // before the launcher is the window in front
    show();
    raise();
    activateWindow();
    edit_->setFocus();
}

void LauncherWindow::externalInput(const QString& text, bool execute, bool selectAll) {
    showAndFocus();
    controller_->SetNewWord(text, selectAll);
    if (!selectAll) edit_->setCursorPosition(int(text.size()));
    if (execute) engine_.execution.DoExecute(text);
}

// ------------------------------------------------------------ ExecutionHost

QString LauncherWindow::inputText() const {
    return edit_->text();
}

void LauncherWindow::setNewWord(const QString& text) {
    controller_->SetNewWord(text, true);
}

void LauncherWindow::setFailColour(bool failed) {
    failed_ = failed;
    QPalette p = edit_->palette();
    p.setColor(QPalette::Text,
               colourFromStored(failed ? core_.setup.failcolor : core_.setup.textcolor));
    edit_->setPalette(p);
}

void LauncherWindow::selectInput(bool selected) {
    if (selected)
        edit_->selectAll();
    else
        edit_->deselect();
}

void LauncherWindow::putBackInput(const QString& text) {
    edit_->setText(text);
    edit_->setCursorPosition(int(text.size()));
    showAndFocus();
}

void LauncherWindow::setInputText(const QString& text) {
    controller_->SetNewWord(text, false, true);
}

bool LauncherWindow::openContextMenu() {
    menu().popup(mapToGlobal(QPoint(0, height())));
    return true;
}

void LauncherWindow::messageBox(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, this);
    platform::keepCaptionWhole(box);
    box.exec();
}

void LauncherWindow::inputDialog(const QString& caption, const QString& prompt,
                                 const QString& value) {
    platform::askText(this, caption, prompt, value);
}

void LauncherWindow::showInfoText(const QString& text, bool focus) {
    placePane(false);
    pane_->showInfoText(text, focus);
}

void LauncherWindow::showListForInput() {
    controller_->ProcessInput(3);
}
void LauncherWindow::refreshListQuietly(const QString& sender) {
    controller_->ProcessInput(4, sender);
}
bool LauncherWindow::takeFirstCandidate(bool force) {
    return controller_->TakeFirstCandidate(force);
}
void LauncherWindow::hideListPane() {
    hideList();
}

void LauncherWindow::stopListTimer() {
    listTimer_.stop();
}

void LauncherWindow::hideWindow() {
    if (showHide_) {
        showHide_->ManageShowHide(false, false, ShowHide::kLockMs);
        return;
    }
    collapsePane();
    hide();
}

void LauncherWindow::closeProgram() {
    Q_EMIT closeRequested();
}

// ------------------------------------------------------------ InputView

void LauncherWindow::showList(ListFocus focus) {
    const bool toList = focus == ListFocus::List;
    // A list asked for by key replaces a shown text or editor; a refresh leaves them.
    if (toList) pane_->dismissCustomElements();
    display_.update(engine_.list.rows());
    if (display_.rows().empty() && !customElementShown()) {
        hideList(); // no empty box under the input
        return;
    }
    if (!isVisible()) return;
    placePane(true);
    const int selected =
        toList ? ListDisplayModel::initialSelection(core_.setup, int(display_.rows().size()),
                                                    engine_.list.pinnedRan(), core_.pinned.size())
               : -1;
    pane_->list().setListedFolder(engine_.list.listedFolder());
    pane_->showRows(display_, selected, toList);
    updateShape();
    if (!display_.rows().empty()) Q_EMIT listShown();
    if (toList && selected >= 0) takeRowAsInput(selected);
    if (focus == ListFocus::Input) edit_->setFocus();
    updateTitle(); // Enter may take the first row shown now
}

void LauncherWindow::hideList() {
    display_.clear();
    collapsePane();
    updateTitle();
}
bool LauncherWindow::listVisible() const {
    return pane_->isVisible();
}

void LauncherWindow::takeNumberedRow(int number) {
    for (int i = 0; i < int(display_.rows().size()); ++i)
        if (display_.rows()[size_t(i)].number == QString::number(number)) {
            pane_->list().setCurrentRow(i);
            takeRowAsInput(i);
            return;
        }
}

void LauncherWindow::activatePreviousWindow() {
    previous_.activate();
}

void LauncherWindow::dismissCustomElements() {
    pane_->dismissCustomElements();
}

bool LauncherWindow::customElementShown() const {
    return pane_->infoShown() || pane_->editShown();
}

void LauncherWindow::scheduleListRefresh(int ms) {
    listTimer_.start(ms);
}

void LauncherWindow::takeRowAsInput(int row) {
    if (row < 0 || row >= engine_.list.rows().size()) return;
    const ListRow& r = engine_.list.rows().at(row);
    if (r.isHeader()) return;
    // The row's text replaces the segment the list completed after.
    const QString text = engine_.list.keptPrefix() + r.text;
    // The item first: the text's change describes the input with it. Text
    // taken over from elsewhere (`externaltext`) drops the item, so it comes
    // back after.
    engine_.list.setCurrentItem(CloneListObject(r.object.get()));
    edit_->setText(text);
    edit_->selectAll();
    if (r.object && !engine_.list.currentItem()) {
        engine_.list.setCurrentItem(CloneListObject(r.object.get()));
        updateTitle();
    }
}

// The list's row goes into the input box, and the keys go back there.
// Left and Right (`isarrow`) leave the caret at the end and never run the
// row; Ctrl+Enter, F10 and a row of several lines open the editor; a plain
// Enter or double click runs it when `itemquicklaunch` is on.
void LauncherWindow::getListWord(int row, bool isarrow, bool forceExpand,
                                 Qt::KeyboardModifiers modifiers) {
    if (row < 0 || row >= engine_.list.rows().size() || engine_.list.rows().at(row).isHeader())
        return;
    const bool multiLine = engine_.list.rows().at(row).text.contains(u'\n');
    setFailColour(false);
    takeRowAsInput(row);
    if (isarrow) edit_->setCursorPosition(int(edit_->text().size()));
    removeListFocus();
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    const bool ctrl = held == Qt::ControlModifier;
    if (ctrl || isarrow) {
        if (multiLine || forceExpand || ctrl) openExpandedEdit();
        return;
    }
    if (!core_.setup.itemquicklaunch) return;
    ExecuteFlags f;
    f.iskeydown = true;
    f.forcerunas = held & Qt::ShiftModifier;
    f.forcebrowser = held == Qt::AltModifier;
    engine_.execution.DoExecute(edit_->text(), f);
}

void LauncherWindow::removeListFocus() {
    pane_->list().setCurrentRow(-1);
    if (!core_.setup.autodropdown)
        hideList();
    else if (core_.setup.listbehaveslikedropdown)
        collapsePane();
    edit_->setFocus();
}

} // namespace lorvanta
