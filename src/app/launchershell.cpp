#include "launchershell.h"

#include "commands/engine.h"
#include "core/corestate.h"
#include "core/datafolder.h"
#include "core/util/notices.h"
#include "launcherwindow.h"
#include "pane/resultpane.h"
#include "platform/platform.h"
#include "settingswindows.h"
#include "shell/commandline.h"

#include <QEvent>
#include <QGuiApplication>

namespace lorvanta {

LauncherShell::LauncherShell(CoreState& core, const DataFolder& folder,
                             platform::Platform& platform, LauncherWindow& window,
                             Scheduler& scheduler, const Clock& clock)
    : core_(core), platform_(platform), window_(window),
      idle_(core.setup, *this, scheduler,
            [&window](const QString& syntax) {
                return window.engine().expander.ExpandInfoLine(syntax);
            }),
      showHide_(core.setup, *this, clock, idle_),
      incognito_(core.setup, core.file, folder.path(), *this),
      tray_(TrayIcon::Actions{[this] { showFromTray(); },
                              [this] {
                                  showFromTray();
                                  window_.addKeyword();
                              },
                              [this] {
                                  showFromTray();
                                  window_.openKeywordsOrSay();
                              },
                              [this] {
                                  showFromTray();
                                  window_.openSettingsOrSay();
                              },
                              [this] { window_.closeProgram(); }}),
      manager_(platform, core.store),
      handler_(core.setup, manager_, platform.hotkeys, window.engine().execution, scheduler, *this),
      winKeyHook_(core.setup, platform.keys, platform.hotkeys,
                  [this](quint32 time) { handler_.HotOpen(HotkeyHandler::kHotOpenLockMs, time); }) {
    window_.setShowHide(&showHide_);
    // Imported and removed keywords take and give up their hotkeys here.
    window_.keywordHotkeys().setManager(&manager_);
    window_.installEventFilter(this);
    window_.input().installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &LauncherShell::applicationStateChanged);
    connect(&window_, &LauncherWindow::listShown, this, [this] { listShownBefore_ = true; });
    // A clean-up that gave up (a browser still held the folder) is tried
    // again after each line the user runs.
    window_.engine().execution.setAfterTopLevel([this] { incognito_.ClearIncognitoFolder(false); });
}

LauncherShell::~LauncherShell() {
    window_.engine().execution.setAfterTopLevel({});
    stop();
    window_.setShowHide(nullptr);
    window_.keywordHotkeys().setManager(nullptr);
}

void LauncherShell::start(bool silent, bool safeMode) {
    stopped_ = false;
    handler_.listen();
    if (!manager_.RegisterMainHotkey(core_.setup, false) && core_.setup.hotkey != 0)
        reportMainHotkeyRefused();
    manager_.RegisterAllHotkeys();
    if (!safeMode) winKeyHook_.StartWinKeyHook(false);
    if (core_.setup.alwaystrayicon) showHide_.AddIcon();
    incognito_.ClearIncognitoFolder(true);
    if (silent) showHide_.startHidden();
    showHide_.setStarted(true);
}

void LauncherShell::reportMainHotkeyRefused() {
    // Nothing to grab with (a Wayland session without an X server): no other
    // program holds the key, and what works there is the desktop's own
    // shortcut for "lorvanta -toggle". A notice, not a dialog: it waits for
    // the window or shows without a loop of its own.
    if (!platform_.hotkeys.available()) {
        notices::post(QStringLiteral("Lorvanta hotkey"), HotkeyHandler::kMainHotkeyUnavailable);
        return;
    }
    // From the event loop once start-up is over: a modal warning during it
    // would run a loop of its own in which the launcher could not yet act on
    // "-exit" or SIGTERM.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!stopped_) manager_.ReportMainHotkeyRefused();
        },
        Qt::QueuedConnection);
}

bool LauncherShell::browserOrNotesWindowActive() const {
    QWidget* notes = notesWindow_ ? notesWindow_() : nullptr;
    return notes && notes->isVisible() && notes->isActiveWindow();
}

// A visible notes window with "Stay on top" checked stays above the launcher.
void LauncherShell::keepNotesWindowOnTop() {
    QWidget* notes = notesWindow_ ? notesWindow_() : nullptr;
    if (notes && notes->isVisible() && (notes->windowFlags() & Qt::WindowStaysOnTopHint))
        notes->raise();
}

bool LauncherShell::settingsDialogOpen() const {
    return settings_ && (settings_->dialogOpen() || settings_->wizardOpen());
}

bool LauncherShell::settingsDialogIsForeground() const {
    return settings_ && settings_->dialogInFront();
}

void LauncherShell::stop() {
    stopped_ = true;
    showHide_.setClosing(true);
    winKeyHook_.StopWinKeyHook();
    manager_.CleanUp();
    platform_.hotkeys.remove(TmyHotKeyManager::kMainHotkeyId);
    if (holdingKeys_) platform_.hotkeys.releaseKeyboard();
    holdingKeys_ = false;
    showHide_.RemoveIcon(true);
}

void LauncherShell::openMessage() {
    if (core_.setup.popatcursor) showHide_.placer().SetPopUpPosition();
    if (!window_.isVisible())
        showHide_.ManageShowHide(true, false, ShowHide::kMessageLockMs);
    else
        activateMainWindow(); // a second start brings the launcher forward
}

void LauncherShell::hotOpenMessage() {
    handler_.HotOpen(HotkeyHandler::kHotOpenLockMs);
}

void LauncherShell::hideMessage() {
    showHide_.CheckAutoHideLogic();
}

void LauncherShell::toggle() {
    if (window_.isVisible() && launcherInFront())
        showHide_.ManageShowHide(false, false, ShowHide::kLockMs);
    else
        handler_.ShowFromToggle(activationTimestamp(activation_));
}

// The kept keys go straight to the launcher's own X window, ahead of keys
// typed later; elsewhere its window is no X window.
quint64 LauncherShell::keysTarget() const {
    return QGuiApplication::platformName() == u"xcb" ? window_.winId() : 0;
}

bool LauncherShell::launcherInFront() const {
    // On X11 the keyboard focus is the truth: Qt hears of its loss only a
    // moment later, and the window manager names the new active window only
    // once the focus has moved, so both may still say the launcher while
    // another window already takes the keys. On any other platform plugin
    // the X server's answer would be about XWayland.
    if (QGuiApplication::platformName() == u"xcb")
        return platform_.focus.keyboardFocus().contains(window_.winId());
    return window_.isActiveWindow();
}

void LauncherShell::showFromTray() {
    showHide_.ManageShowHide(true, false, ShowHide::kLockMs);
}

void LauncherShell::applicationStateChanged(Qt::ApplicationState state) {
    // The tray's menu takes the focus when the right click opens it: that
    // activation is not a call for the launcher.
    if (state == Qt::ApplicationActive && tray_.menu().isVisible()) return;
    if (state == Qt::ApplicationActive)
        showHide_.AppActivate();
    else if (state == Qt::ApplicationInactive)
        showHide_.AppDeactivate();
}

bool LauncherShell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::WindowActivate) showHide_.FormActivate();
    // The input box has the keyboard: the keys typed since the hotkey follow.
    if (holdingKeys_ && watched == &window_.input() && event->type() == QEvent::FocusIn &&
        window_.isActiveWindow()) {
        holdingKeys_ = false;
        platform_.hotkeys.releaseKeyboard(keysTarget());
    }
    return false;
}

// ------------------------------------------------------------ HotkeyHost

qint64 LauncherShell::msSinceShowHide() const {
    return showHide_.msSinceShowHide();
}

void LauncherShell::showWindow(int locktim, quint32 timestamp) {
    const bool wasShown = window_.isVisible() && launcherInFront();
    if (!wasShown && showHide_.showWouldRun(locktim)) {
        // Keys typed before the input box has the focus are kept for it.
        platform_.hotkeys.holdKeyboard(timestamp);
        holdingKeys_ = true;
    }
    presentTimestamp_ = timestamp;
    showHide_.ManageShowHide(true, false, locktim);
    presentTimestamp_ = 0;
    if (holdingKeys_ && window_.isActiveWindow() && window_.input().hasFocus()) {
        holdingKeys_ = false;
        platform_.hotkeys.releaseKeyboard(keysTarget());
    }
}

// The hotkey's own key release goes to its grab, never to the input box, so
// there is no release to skip.
void LauncherShell::skipNextKeyRelease() {}

void LauncherShell::putName(const QString& name) {
    window_.controller().SetNewWord(name, true, true);
}

void LauncherShell::dismissCustomElements() {
    window_.dismissCustomElements();
}

void LauncherShell::toast(const QString& text) {
    window_.toast(text);
}

// ------------------------------------------------------------ IncognitoView

void LauncherShell::showToast(const QString& text) {
    window_.toast(text);
}

void LauncherShell::updateStateLetters() {
    window_.updateStateLetters();
}

void LauncherShell::reapplyInput() {
    const WordEdit& edit = window_.input();
    const bool selected = !edit.text().isEmpty() && edit.selectedText() == edit.text();
    window_.controller().SetNewWord(edit.text(), selected);
}

// Hiding the launcher closes the keyword picker laid over it.
void LauncherShell::closeInputAssist() {
    window_.closeInputAssist();
}

} // namespace lorvanta
