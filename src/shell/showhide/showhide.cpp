/*
 * Decides when the launcher shows and hides, and carries the steps out through ShowHideView,
 * IdleInfo and LauncherPlacer. ManageShowHide checks the closing flag and the lock time, then runs
 * hide() or show(), which work in a fixed order. AppActivate, AppDeactivate and FormActivate set
 * the opacity, note where the focus was so the next show can return it there, and may hide the
 * launcher. state_, lastShowHide_, lastDeactivation_, pendingFocus_ and trayIconPresent_ are
 * shared by these paths. Activation events are ignored until setStarted(true) and again after
 * setClosing(true), and all times come from the injected Clock.
 */
#include "showhide.h"

#include "core/settings/setup.h"
#include "core/util/seams.h"

#include <limits>

namespace lorvanta {

namespace {
// A deactivation within this many milliseconds of the last handled one only resets the pending
// focus, and its other steps are skipped.
constexpr int kDeactivationGuardMs = 150;
}

// Values above 254 mean opaque and negatives clamp to 0; for example 255 gives nothing, 200 gives
// 200 and -5 gives 0.
Opacity blendFor(const Setup& setup, bool active) {
    const int v = active ? setup.transactive : setup.transinactive;
    if (v > 254) return std::nullopt;
    return std::max(0, v);
}

ShowHide::ShowHide(Setup& setup, ShowHideView& view, const Clock& clock, IdleInfo& idle)
    : setup_(setup), view_(view), clock_(clock), idle_(idle), placer_(setup, view) {}

// An invalid time, meaning never set, counts as the largest gap, so the first lock check unlocks
// and the first deactivation passes the guard.
qint64 ShowHide::msSince(const QDateTime& t) const {
    return t.isValid() ? t.msecsTo(clock_.now()) : std::numeric_limits<qint64>::max();
}

// Hides are never held back by the lock, but a show is skipped while state_ is still kShown.
// Example with locktim 230: a show at t=0 and another at t=100 leaves the second one skipped,
// while one at t=300 first resets state_ to kUnlocked and then runs.
void ShowHide::ManageShowHide(bool show, bool forceKeepInput, int locktim) {
    if (closing_) return;
    if (msSince(lastShowHide_) > locktim) state_ = kUnlocked;
    if (!show)
        hide();
    else if (state_ != kShown)
        this->show(forceKeepInput);
}

void ShowHide::hide() {
    // Stamped first, so both the lock and the hotkeys' guard measure from this hide.
    lastShowHide_ = clock_.now();
    state_ = kHidden;
    view_.closeInputAssist();
    // The input is emptied only when infoonfocus is on and holdtext is off.
    if (setup_.infoonfocus && !setup_.holdtext) view_.clearInput();
    view_.hideLauncher();
    if (setup_.infoenabled) idle_.DisplayIdleInfo(true);
    // AddIcon does nothing when the icon is already present.
    if (setup_.trayicon || setup_.alwaystrayicon) AddIcon();
    view_.keepNotesWindowOnTop();
}

void ShowHide::show(bool forceKeepInput) {
    // A show of the launcher the user is already typing in (a command that
    // brings it forward, a late activation) leaves the caret where it is.
    const bool fromElsewhere = !view_.mainWindowVisible() || !view_.mainWindowIsForeground();
    // fromElsewhere is read above before this point, because showMainWindow and activateMainWindow
    // below make the window visible and foreground.
    lastShowHide_ = clock_.now();
    state_ = kShown;
    view_.rememberPreviousWindow();
    // Without force, an icon kept by alwaystrayicon stays.
    RemoveIcon(false);
    if (setup_.stayontop) view_.makeLauncherTopmost();
    view_.keepNotesWindowOnTop();
    if (setup_.infoenabled) idle_.leaveIdle(forceKeepInput);
    // Placement happens before the window is shown.
    placeForShow(forceKeepInput);
    view_.showMainWindow();
    if (view_.listShownBefore() && setup_.autodropdown && !setup_.listbehaveslikedropdown)
        view_.showResultPane();
    view_.activateMainWindow();
    if (setup_.infoenabled) idle_.DisplayIdleInfo(false);
    fillInputOnShow(forceKeepInput, fromElsewhere);
    if (!forceKeepInput) view_.showStartPage();
    if (setup_.startautoshow) view_.showListControl();
    // Runs after the pane may have been shown, since it only acts on a visible result pane.
    restorePendingFocus(forceKeepInput);
    view_.keepDialogsInFront(setup_.stayontop);
    view_.restoreSkinIcon();
}

// A center value of 0 leaves the window where it is. withList is true only when the start page
// would show, autodropdown is off and the input is not kept.
void ShowHide::placeForShow(bool forceKeepInput) {
    if (setup_.center == 0) return;
    const bool withList = !setup_.autodropdown && !forceKeepInput && view_.startPageWouldShow();
    placer_.CenterLauncher(placer_.CenterMonitor(), withList);
}

// If holdtext or infoonfocus is on, or the input begins with the calculator character, the search
// is not reset, so a calculation stays in the box.
void ShowHide::fillInputOnShow(bool forceKeepInput, bool fromElsewhere) {
    if (forceKeepInput) return; // the caller put the input there as it wants it
    if (setup_.infoonfocus && !setup_.holdtext) idle_.startFocusRefresh();
    if (setup_.clearlast && !setup_.infoonfocus && !setup_.holdtext &&
        !view_.inputBeginsWithCalcChar())
        view_.resetSearch();
    // Whatever stays in the box (held text, the last input, a calculation)
    // is selected: the keys typed after the hotkey replace it.
    if (fromElsewhere) view_.selectWholeInput();
}

// The browser page is focused only with browserfocus on. An early return keeps the pending target
// for a later show; otherwise it falls back to Input, so it is used once.
void ShowHide::restorePendingFocus(bool forceKeepInput) {
    if (forceKeepInput || !view_.resultPaneVisible()) return;
    if (pendingFocus_ == PendingFocus::Editor) view_.focusPaneEditor();
    if (pendingFocus_ == PendingFocus::BrowserPage && setup_.browserfocus) view_.focusBrowserPage();
    pendingFocus_ = PendingFocus::Input;
}

void ShowHide::startHidden() {
    skipFirstActivation_ = true;
    state_ = kHidden;
    if (setup_.infoenabled) idle_.DisplayIdleInfo(true);
    if (setup_.trayicon || setup_.alwaystrayicon) AddIcon();
}

// The launcher is hidden only if hotkeyhide is on and the window is visible. When hide is off, the
// window must also be in front, and an open settings dialog must be in front too.
bool ShowHide::CheckAutoHideLogic() {
    if (!setup_.hotkeyhide || !view_.mainWindowVisible()) return false;
    if (!setup_.hide && !view_.mainWindowIsForeground()) return false;
    if (view_.settingsDialogOpen() && !view_.settingsDialogIsForeground()) return false;
    ManageShowHide(false, false, kLockMs);
    return true;
}

void ShowHide::AppActivate() {
    // Nothing happens while a separate browser or notes window is the active form.
    if (closing_ || !started_ || view_.browserOrNotesWindowActive()) return;
    // The activation that follows a start with startHidden is consumed here and does not show the
    // launcher.
    if (skipFirstActivation_) {
        skipFirstActivation_ = false;
        return;
    }
    SetBlend(true);
    ManageShowHide(true, false, kLockMs);
    view_.rejoinClipboardViewer();
    // Modes 2 and 3 from resolvedAutoIndex refresh the index each time the launcher gains focus.
    if (const int mode = resolvedAutoIndex(setup_); mode == 2 || mode == 3)
        view_.refreshIndexOnFocus();
}

void ShowHide::AppDeactivate() {
    if (closing_ || !started_ || view_.settingsDialogOpen()) return;
    // Reset before the guard, so even a swallowed repeat clears any pending focus.
    pendingFocus_ = PendingFocus::Input;
    // Example: a deactivation handled at t=1000 and another at t=1100 gives 100, which is 150 or
    // less, so the second returns here; one at t=1200 is handled.
    if (msSince(lastDeactivation_) <= kDeactivationGuardMs) return;
    lastDeactivation_ = clock_.now();
    SetBlend(false);
    switch (view_.focusedPart()) {
    case ShowHideView::FocusedPart::PaneEditor:
        // The editor gets the focus back only when the input is kept: clearlast and infoonfocus
        // are both off, or holdtext is on.
        if ((!setup_.clearlast && !setup_.infoonfocus) || setup_.holdtext)
            pendingFocus_ = PendingFocus::Editor;
        break;
    case ShowHideView::FocusedPart::PaneBrowserPage:
        pendingFocus_ = PendingFocus::BrowserPage;
        break;
    case ShowHideView::FocusedPart::Elsewhere:
        break;
    }
    // A launcher that is already hidden (Escape, the hotkey) is not hidden
    // again: the desktop reports the loss of focus a moment later, and a
    // second hide would restart the guard that swallows the next hotkey.
    if (setup_.hide && view_.mainWindowVisible()) ManageShowHide(false, false, kLockMs);
    // The pane closes when the list acts as a drop-down under autodropdown, or when neither hide
    // nor autodropdown is on; a shown custom element keeps it open.
    if ((setup_.autodropdown && setup_.listbehaveslikedropdown) ||
        (!setup_.hide && !setup_.autodropdown)) {
        if (!view_.customElementShown()) view_.hideResultPane();
    }
    if (setup_.infoenabled) idle_.DisplayIdleInfo(true);
    view_.closeCustomHint();
}

void ShowHide::FormActivate() {
    view_.restoreInputColours();
    view_.hideTaskbarWindow();
    SetBlend(true);
    view_.clearListSelection();
    // The pane stays open with autodropdown on, with a custom element shown, or while the pane
    // itself is being activated.
    if (!setup_.autodropdown && !view_.customElementShown() && !view_.paneBeingActivated())
        view_.hideResultPane();
    if (setup_.onewindow) view_.repaintAsOneWindow();
}

void ShowHide::SetBlend(bool active) {
    const Opacity window = blendFor(setup_, active);
    // The pane gets the window's opacity only with listinherittransparency on; otherwise no pane
    // value is passed.
    view_.setOpacity(window, setup_.listinherittransparency ? std::optional<Opacity>(window)
                                                            : std::nullopt);
}

void ShowHide::AddIcon() {
    if (trayIconPresent_) return;
    trayIconPresent_ = true;
    view_.showTrayIcon();
}

void ShowHide::RemoveIcon(bool useforce) {
    // useforce removes the icon even when alwaystrayicon would keep it.
    if (!trayIconPresent_ || (!useforce && setup_.alwaystrayicon)) return;
    trayIconPresent_ = false;
    view_.removeTrayIcon();
}

} // namespace lorvanta
