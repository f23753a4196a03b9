// The launcher window's side of showing and hiding, placement and the
// information line: what LauncherShell does when the logic asks.

#include "core/corestate.h"
#include "core/exec/calculator.h"
#include "core/settings/setup.h"
#include "launchershell.h"
#include "launcherwindow.h"
#include "pane/resultpane.h"
#include "platform/platform.h"
#include "shell/commandline.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace lorvanta {

bool LauncherShell::mainWindowVisible() const {
    return window_.isVisible();
}

bool LauncherShell::mainWindowIsForeground() const {
    return launcherInFront();
}

bool LauncherShell::customElementShown() const {
    return window_.customElementShown();
}

// The pane is part of the launcher's window: it is in use when the window's
// focus lies in it.
bool LauncherShell::paneBeingActivated() const {
    const QWidget* focus = window_.focusWidget();
    return focus && window_.pane().isAncestorOf(focus);
}

ShowHideView::FocusedPart LauncherShell::focusedPart() const {
    if (window_.pane().editShown() && window_.pane().editFocused()) return FocusedPart::PaneEditor;
    return FocusedPart::Elsewhere;
}

void LauncherShell::clearInput() {
    window_.controller().SetNewWord(QString(), false, true);
}

void LauncherShell::hideLauncher() {
    window_.collapsePane();
    window_.hide();
}

void LauncherShell::showTrayIcon() {
    tray_.setVisible(true);
}

void LauncherShell::removeTrayIcon() {
    tray_.setVisible(false);
}

void LauncherShell::rememberPreviousWindow() {
    window_.previousWindow().remember();
}

void LauncherShell::makeLauncherTopmost() {
    // A new flag recreates the window: only when it changes.
    if (!window_.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        window_.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void LauncherShell::showMainWindow() {
    const Setup& s = core_.setup;
    if (!window_.isVisible() && s.center == 0 && (s.posx < 0 || s.posy < 0)) window_.placeDefault();
    // Out of task bars and pagers; the window manager forgets the states of
    // a hidden window, so they are set before every show.
    if (!window_.isVisible() && QGuiApplication::platformName() == u"xcb")
        platform_.focus.keepOffTaskbar(window_.winId());
    window_.show();
}

// The list as it stands: nothing is searched or completed again.
void LauncherShell::showResultPane() {
    window_.showList(InputView::ListFocus::Keep);
}

void LauncherShell::activateMainWindow() {
    window_.raise();
    // A Wayland compositor gives the focus only with a token it made for
    // the user's action (the shortcut that ran "lorvanta -toggle"); the
    // platform plugin takes it from there at the activation.
    if (!activation_.isEmpty() && QGuiApplication::platformName().startsWith(u"wayland"))
        qputenv("XDG_ACTIVATION_TOKEN", activation_.toLatin1());
    window_.activateWindow();
    // Asked as the key press that summoned it (or the action a second
    // start's startup id names), so that focus-stealing prevention lets the
    // launcher have the focus; without either, the server's time now.
    const quint32 time = presentTimestamp_ ? presentTimestamp_ : activationTimestamp(activation_);
    platform_.focus.present(window_.winId(), time);
    window_.input().setFocus();
}

bool LauncherShell::inputBeginsWithCalcChar() const {
    return window_.input().text().startsWith(calcPrefix(core_.setup));
}

void LauncherShell::resetSearch() {
    window_.controller().ResetCurrentSearch(true);
}

void LauncherShell::selectWholeInput() {
    window_.input().selectAll();
}

void LauncherShell::showListControl() {
    window_.showList(InputView::ListFocus::Keep);
}

void LauncherShell::focusPaneEditor() {
    window_.pane().focusEditor();
}

// The pane shares the window and so its opacity.
void LauncherShell::setOpacity(Opacity window, std::optional<Opacity>) {
    const auto level = [](Opacity o) { return o ? *o / 255.0 : 1.0; };
    window_.setWindowOpacity(level(window));
}

void LauncherShell::restoreInputColours() {
    window_.setFailColour(false);
}

void LauncherShell::clearListSelection() {
    window_.pane().list().setCurrentRow(-1);
}

void LauncherShell::repaintAsOneWindow() {
    window_.updateShape();
}

void LauncherShell::hideResultPane() {
    window_.hideListPane();
}

// ------------------------------------------------------------ PlacementView

Monitors LauncherShell::monitors() const {
    Monitors list;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) list.append({primary->geometry(), primary->availableGeometry()});
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary) list.append({screen->geometry(), screen->availableGeometry()});
    return list;
}

std::optional<QPoint> LauncherShell::cursorPosition() const {
    // Off the X server (offscreen, or a Wayland compositor) the pointer is unknown.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
    return QCursor::pos();
}

QRect LauncherShell::launcherGeometry() const {
    return window_.inputFrame();
}

std::optional<QRect> LauncherShell::previousWindowGeometry() const {
    const platform::WindowHandle previous = window_.previousWindow().handle();
    if (previous == 0) return std::nullopt;
    return platform_.focus.geometry(previous);
}

double LauncherShell::designScale() const {
    return window_.design().scale;
}

int LauncherShell::listBorderWidth() const {
    return window_.design().listBorder;
}

bool LauncherShell::resultPaneVisible() const {
    return window_.pane().isVisible();
}

void LauncherShell::moveLauncher(QPoint topLeft) {
    window_.moveInputTo(topLeft);
}

void LauncherShell::applyDesignForResize() {
    window_.applyWidth();
}

void LauncherShell::layoutListForHeight(int) {
    if (window_.pane().isVisible()) window_.showList(InputView::ListFocus::Keep);
}

void LauncherShell::redisplayList() {
    if (window_.pane().isVisible()) window_.showList(InputView::ListFocus::Keep);
}

// ------------------------------------------------------------ IdleInfoView

QString LauncherShell::inputText() const {
    return window_.input().text();
}

int LauncherShell::selectionStart() const {
    const WordEdit& edit = window_.input();
    return edit.hasSelectedText() ? edit.selectionStart() : edit.cursorPosition();
}

int LauncherShell::selectionLength() const {
    return int(window_.input().selectedText().size());
}

void LauncherShell::setInputQuietly(const QString& text) {
    window_.setInputQuietly(text);
}

void LauncherShell::restoreInput(const QString& text, int selectionStart, int selectionLength) {
    window_.setInputQuietly(text);
    if (selectionLength > 0)
        window_.input().setSelection(selectionStart, selectionLength);
    else
        window_.input().setCursorPosition(selectionStart);
}

void LauncherShell::setInputSelected(const QString& text) {
    window_.controller().SetNewWord(text, true, true);
}

void LauncherShell::focusInput() {
    window_.input().setFocus();
}

void LauncherWindow::placeLauncher(const QRect& frame) {
    if (showHide_) showHide_->placer().ResizeLauncher(frame.width(), frame.height());
    moveInputTo(frame.topLeft());
}

} // namespace lorvanta
