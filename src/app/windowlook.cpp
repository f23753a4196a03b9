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
#include "core/ini/savefailure.h"
#include "core/settings/setup.h"
#include "pane/resultpane.h"

#include <QEvent>
#include <QFileInfo>
#include <QPainter>
#include <QScreen>
#include <QWindow>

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

// The input part of the window: the skin's border and everything in it. The
// pane lies beside it in the same window.
class LauncherWindow::InputArea final : public QWidget {
public:
    explicit InputArea(LauncherWindow& window) : QWidget(&window), window_(window) {
        setObjectName(QStringLiteral("InputArea"));
        setMouseTracking(true); // the sizing cursor at the right edge
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintWindowBorder(p, window_.design_, window_.listVisible());
    }

private:
    LauncherWindow& window_;
};

void LauncherWindow::buildLook() {
    inputArea_ = new InputArea(*this);
    panel_ = new ElementPanel(inputArea_);
    icon_ = new InputIcon(panel_);
    edit_ = new WordEdit(panel_);
    edit_->setObjectName(QStringLiteral("WordEdit"));
    edit_->setFrame(false);
    arrow_ = new ArrowButton(panel_);
    arrow_->hide();
    title_ = new TitleLine(panel_);
    toast_ = new ToastPanel(panel_, *title_);
    badge_ = new StateBadge(panel_);
    hintTip_ = new HintTip(this);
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
    // A suggestion is picked, or the list shown, after the text changed.
}

double LauncherWindow::designScale() const {
    if (scale_) return *scale_;
    const QScreen* s = screen();
    return s ? lorvanta::designScale(*s) : 1.0;
}

std::optional<SkinChoice> LauncherWindow::applyDesign(const QString& newSkin) {
    Setup& s = core_.setup;
    DesignContext context;
    context.scale = designScale();
    context.programFolder = programFolder_;
    context.compositor = compositor_;
    context.palette = palette();
    DesignResult applied = SetDesign(s, newSkin, context);
    design_ = std::move(applied.design);
    if (pane_) applyListLook();

    const QSize listSize(design_.client.width() - 2 * design_.listBorder,
                         scaledLength(s.listrowheight, design_.scale) * std::max(1, s.maxvisible));
    lorvanta::applyDesign(
        design_, {inputArea_, panel_, icon_, edit_, arrow_, title_, toast_, badge_}, listSize);
    arrow_->setUp(listVisible());
    layoutWindow(pane_ && !pane_->isHidden());
    setWindowOpacity(isActiveWindow() ? design_.opacityActive : design_.opacityInactive);
    setFailColour(failed_);
    updateTitle();
    updateStateLetters();
    updateBadges();
    update();
    return applied.skin.choice;
}

bool LauncherWindow::chooseSkin(const QString& name) {
    const QList<SkinEntry> skins =
        listSkins({dataFolder_ + QStringLiteral("/skins"), skinsFolder(programFolder_)});
    QStringList names;
    for (const SkinEntry& skin : skins) {
        names << skin.name;
        if (skin.name.compare(name, Qt::CaseInsensitive) != 0) continue;
        chooseSkinFile(skin.path);
        return true;
    }
    toast(QStringLiteral("There is no skin named %1; the skins are: %2")
              .arg(name, names.join(QStringLiteral(", "))));
    return true;
}

bool LauncherWindow::chooseSkinFile(const QString& path) {
    const QString name = QFileInfo(path).completeBaseName();
    const std::optional<SkinChoice> choice = applyDesign(path);
    if (!choice) {
        toast(QStringLiteral("Cannot load the skin ") + path);
        return false;
    }
    placeWindow();
    const IoStatus saved = core_.file.WriteSettings(false);
    if (!choice->skinNote.isEmpty())
        messageBox(QString::fromUtf16(kSkinInfoCaption), choice->skinNote);
    if (reportSave(saved, *this,
                   QStringLiteral("Skin ") + name + QStringLiteral(" chosen but not saved")))
        toast(QStringLiteral("Skin: ") + name);
    return true;
}

void LauncherWindow::updateShape() {
    arrow_->setUp(listVisible());
    // `onewindow` changes with the list (its seam opens while it shows), and
    // the window's outline takes the pane in.
    applyWindowShape(*this, design_, listVisible(), inputArea_->pos(),
                     pane_ && !pane_->isHidden() ? pane_->geometry() : QRect());
    inputArea_->update();
}

void LauncherWindow::layoutWindow(bool withPane) {
    constexpr int kPaneGap = 1; // the two boxes' borders stay apart
    const QSize client = design_.client;
    const int paneSpace = withPane ? paneHeight_ + kPaneGap : 0;
    const QPoint input = inputFrame().topLeft();
    const int inputY = withPane && paneAbove_ ? paneSpace : 0;
    const bool inputMoves = inputArea_->y() != inputY;
    inputArea_->move(0, inputY);
    if (withPane)
        pane_->setGeometry(0, paneAbove_ ? 0 : client.height() + kPaneGap, client.width(),
                           paneHeight_);
    setFixedSize(client.width(), client.height() + paneSpace);
    // The input box stays where it is on the screen when the pane goes above it.
    if (inputMoves) move(input - QPoint(0, inputY));
    updateShape();
}

QRect LauncherWindow::inputFrame() const {
    return QRect(geometry().topLeft() + inputArea_->pos(), inputArea_->size());
}

void LauncherWindow::moveInputTo(QPoint topLeft) {
    move(topLeft - inputArea_->pos());
}

void LauncherWindow::collapsePane() {
    pane_->hide();
    layoutWindow(false);
}

void LauncherWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The window's own palette is never set: it changes with the desktop's.
    if (event->type() == QEvent::PaletteChange) applyDesign();
}

void LauncherWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (screenFollowed_ || !windowHandle()) return;
    screenFollowed_ = true;
    connect(windowHandle(), &QWindow::screenChanged, this, &LauncherWindow::followScreen);
    followScreen(windowHandle()->screen());
}

// A new screen, or new dots per inch on this one, is a new scale.
void LauncherWindow::followScreen(QScreen* screen) {
    disconnect(screenDpi_);
    const auto rescale = [this] {
        if (!scale_ && designScale() != design_.scale) applyDesign();
    };
    if (screen) screenDpi_ = connect(screen, &QScreen::logicalDotsPerInchChanged, this, rescale);
    rescale();
}

// The title line and the icon tell what the input stands for, which is what
// Enter runs: a calculation's preview (X as 2) first, else the describer's
// hint (a keyword's comment, a file's type, a minus command's purpose, the
// name of the fuzzy suggestion Enter takes) and the icon of the keyword or
// item; the skin's icon when there is none.
void LauncherWindow::updateTitle() {
    const std::optional<CalcResult> calc =
        calculationPreview(engine_.calculator, core_.setup, edit_->text());
    calcTitle_ = calc ? calc->text : QString();
    // A calculation that fails says why, not "= why".
    const QString calcHint = calc && !calc->fault ? QStringLiteral("= ") + calcTitle_ : calcTitle_;
    // A suggestion Enter would not take (not shown first, or the text is a
    // keyword, a plugin's input, a path...) is not what the input stands for.
    const TListObject* item = engine_.list.currentItem();
    if (dynamic_cast<const TMyFuzzyItem*>(item) &&
        !(controller_ && controller_->fuzzyPickForEnter()))
        item = nullptr;
    // Text Enter replaces by the list's first row is described as that row.
    QString text = edit_->text();
    QString taken; // the row's name, where the describer does not give it
    if (const int row = controller_ ? controller_->firstRowForEnter() : -1; row >= 0) {
        const ListRow& r = engine_.list.rows().at(row);
        text = r.text;
        item = r.object.get();
        if (!dynamic_cast<const TMyFuzzyItem*>(item)) taken = u'[' + r.text + u']';
    }
    ItemDescriptionResult described;
    // An empty box stands for nothing, whatever row was taken into it before.
    if (describing() && !edit_->text().isEmpty())
        described = describing()->describer.ItemDescription(
            text, taken.isEmpty() ? edit_->cursorPosition() : int(text.size()), true,
            DescribePlace::Input, item, false);
    inputIcon_ = described.icon;
    showInputIcon();
    QString hint = calcTitle_.isEmpty() ? described.description : calcHint;
    if (calcTitle_.isEmpty() && !taken.isEmpty())
        hint = hint.isEmpty() ? taken : taken + QStringLiteral(" - ") + hint;
    title_->setHint(hint);
    // Without a title line the hint shows for a moment beside the window;
    // one that no longer stands goes at once.
    if (design_.titleShown || hint.isEmpty() || !isVisible()) return hintTip_->hide();
    const QScreen* s = screen();
    hintTip_->showHint(hint, frameGeometry(), s ? s->geometry() : QRect(), design_.scale);
}

// The title line shows the hint as the input changes; without one, the
// hint's tooltip comes at once.
void LauncherWindow::showHintNow() {
    updateTitle();
}

// Asks the cache only: an icon not made yet shows the skin's until it comes.
void LauncherWindow::showInputIcon() {
    if (inputIcon_.isNull() || !describing()) return icon_->setItemIcon({});
    IconCache& cache = describing()->cache;
    // Made at the size the skin lays the icon out at, so it stays crisp.
    const int size = std::max(icon_->width(), IconCache::pixelSize(3, false));
    const qreal ratio = devicePixelRatioF();
    const QPixmap picture = cache.pixmap(inputIcon_, size, ratio); // queues it if not made
    icon_->setItemIcon(cache.isReady(inputIcon_, size, ratio) ? picture : QPixmap());
}

void LauncherWindow::toast(const QString& text) {
    lastToast_ = text;
    if (text.isEmpty()) return;
    toast_->showToast(text, design_.title, design_.input.width(), design_.scale);
}

void LauncherWindow::updateStateLetters() {
    badge_->setLetters(stateLetters(core_.setup), design_.title, design_.panel.width(),
                       design_.scale);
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
