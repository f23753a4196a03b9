// The launcher window's look: the skin's design applied to its parts, the
// title line with the calculation preview, toasts, the state badge and the
// icon's badges.

#include "app/launcherwindow.h"
#include "app/listwiring.h"
#include "appearance/title/titleline.h"
#include "appearance/widgets/designwidgets.h"
#include "appearance/widgets/titlewidgets.h"
#include "commands/engine.h"
#include "core/exec/calculator.h"
#include "core/settings/setup.h"
#include "pane/resultpane.h"

#include <QEvent>
#include <QFileInfo>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

namespace lorvanta {

namespace {

// A badge drawn from the program folder's picture when there is one.
InputIcon::Badge badge(bool shown, const QRect& place, const QString& file, const QColor& dot) {
    InputIcon::Badge b;
    b.shown = shown;
    b.place = place;
    b.dot = dot;
    if (shown && QFileInfo(file).isFile()) b.picture = loadSkinPicture(file);
    return b;
}

} // namespace

void LauncherWindow::buildLook() {
    panel_ = new ElementPanel(this);
    icon_ = new InputIcon(panel_);
    edit_ = new WordEdit(panel_);
    edit_->setObjectName(QStringLiteral("WordEdit"));
    edit_->setFrame(false);
    arrow_ = new ArrowButton(panel_);
    arrow_->hide();
    title_ = new TitleLine(panel_);
    toast_ = new ToastPanel(panel_);
    badge_ = new StateBadge(panel_);
    connect(arrow_, &ArrowButton::clicked, this, [this] {
        if (listVisible())
            hideList();
        else
            showListForInput();
        edit_->setFocus();
    });
    engine_.timers.setBadgeListener([this] { updateBadges(); });
}

void LauncherWindow::applyLook() {
    applyDesign();
    placeWindow();
}

double LauncherWindow::designScale() const {
    if (scale_) return *scale_;
    const QScreen* s = screen();
    return s ? lorvanta::designScale(*s) : 1.0;
}

void LauncherWindow::applyDesign(const QString& newSkin) {
    Setup& s = core_.setup;
    DesignContext context;
    context.scale = designScale();
    context.programFolder = programFolder_;
    context.compositor = compositor_;
    context.palette = palette();
    design_ = SetDesign(s, newSkin, context).design;
    if (pane_) applyListLook();

    const QSize listSize(design_.client.width() - 2 * design_.listBorder,
                         scaledLength(s.listrowheight, design_.scale) * std::max(1, s.maxvisible));
    lorvanta::applyDesign(design_, {this, panel_, icon_, edit_, arrow_, title_, toast_, badge_},
                          listSize);
    arrow_->setUp(listVisible());
    applyWindowShape(*this, design_, listVisible());
    setWindowOpacity(isActiveWindow() ? design_.opacityActive : design_.opacityInactive);
    setFailColour(failed_);
    updateTitle();
    updateStateLetters();
    updateBadges();
    update();
}

void LauncherWindow::updateShape() {
    arrow_->setUp(listVisible());
    // Only `onewindow` changes with the list: its seam opens while it shows.
    if (design_.onewindow) applyWindowShape(*this, design_, listVisible());
    update();
}

void LauncherWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The window's own palette is never set: it changes with the desktop's.
    if (event->type() == QEvent::PaletteChange) applyDesign();
}

void LauncherWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintWindowBorder(p, design_, listVisible());
}

// The preview of a calculation, with X as 2, on the title line.
void LauncherWindow::updateTitle() {
    calcTitle_ =
        calculationTitle(engine_.calculator, core_.setup, edit_->text()).value_or(QString());
    QString hint = calcTitle_.isEmpty() ? QString() : QStringLiteral("= ") + calcTitle_;
    // Otherwise the title line tells what the input stands for: a keyword's
    // comment, a file's type, a minus command's purpose.
    if (hint.isEmpty() && design_.titleShown && describing())
        hint = describing()
                   ->describer
                   .ItemDescription(edit_->text(), edit_->cursorPosition(), true,
                                    DescribePlace::Input, engine_.list.currentItem(), false)
                   .description;
    title_->setHint(hint);
    if (design_.titleShown || hint.isEmpty()) return;
    // Without a title line the hint shows for a moment beside the window.
    if (isVisible())
        QToolTip::showText(mapToGlobal(QPoint(0, -fontMetrics().height() - 8)), hint, this, {},
                           kHintMs);
}

void LauncherWindow::toast(const QString& text) {
    lastToast_ = text;
    if (text.isEmpty()) return;
    toast_->showToast(text, design_.title, design_.input.width(), design_.scale);
}

void LauncherWindow::updateStateLetters() {
    badge_->setLetters(stateLetters(core_.setup), design_.title, design_.scale);
}

void LauncherWindow::updateBadges() {
    const bool reminder = engine_.timers.reminderBadge();
    const QPoint origin = design_.icon.topLeft();
    const QString folder = programFolder_ + u'/';
    icon_->setBadges(badge(reminder, design_.reminderBadge().translated(-origin),
                           folder + QStringLiteral("reminder.bmp"), design_.toastText),
                     badge(engine_.timers.browserBadge(),
                           design_.browserBadge(reminder).translated(-origin),
                           folder + QStringLiteral("browseractive.bmp"), design_.inputText));
}

} // namespace lorvanta
