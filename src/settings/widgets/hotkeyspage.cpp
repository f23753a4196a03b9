/*
 * Builds the main-hotkey page around a HotkeyEdit and, in a Wayland session, adds help for binding
 * the toggle command in the desktop. A hotkey pressed in the field reaches take(), which
 * normalises it and asks the setMainHotkey hook to register it. Only when the hook accepts does it
 * write the hotkey into the shared Setup and emit mainHotkeyChanged; a refusal puts the field back
 * to Setup's hotkey and shows a red message. reload() sets the field from Setup and clears the
 * status, and the constructor calls it last.
 */
#include "hotkeyspage.h"

#include "hotkeyedit.h"
#include "platform/hotkeys.h"
#include "platform/keys/hotkeytext.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lorvanta {

// Builds the fallback message from the modifier bits in a fixed order, then the key alone; for
// example, Ctrl and Shift with a key give "Unable to assign control+shift+" followed by the key's
// own text.
QString mainHotkeyRefusal(int key, int modifiers) {
    QString combo;
    if (modifiers & platform::kModWin) combo += QStringLiteral("win+");
    if (modifiers & platform::kModAlt) combo += QStringLiteral("alt+");
    if (modifiers & platform::kModCtrl) combo += QStringLiteral("control+");
    if (modifiers & platform::kModShift) combo += QStringLiteral("shift+");
    combo += HotkeyText(0, key);
    return QStringLiteral("Unable to assign ") + combo + QStringLiteral(" as hotkey.");
}

namespace {

// Every %1 receives the same command, because QString::arg() replaces all markers of the lowest
// number.
QString examplesText(const QString& command) {
    return QStringLiteral(
               "sway or i3 (in ~/.config/sway/config or ~/.config/i3/config):\n"
               "    bindsym $mod+space exec %1\n"
               "\n"
               "Hyprland (in ~/.config/hypr/hyprland.conf):\n"
               "    bind = SUPER, space, exec, %1\n"
               "\n"
               "GNOME: Settings \u2192 Keyboard \u2192 View and Customize Shortcuts \u2192 "
               "Custom Shortcuts \u2192 Add Shortcut, with the command\n"
               "    %1\n"
               "\n"
               "KDE Plasma: System Settings \u2192 Keyboard \u2192 Shortcuts \u2192 "
               "Add New \u2192 Command or Script, with the command\n"
               "    %1\n")
        .arg(command);
}

} // namespace

HotkeysPage::HotkeysPage(Setup& setup, MainHotkeyHooks hooks, QWidget* parent)
    : QWidget(parent), setup_(setup), hooks_(std::move(hooks)) {
    setAccessibleName(QStringLiteral("Main hotkey"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Main hotkey:"), this);
    field_ = new HotkeyEdit(this);
    field_->setAccessibleName(QStringLiteral("Main hotkey"));
    field_->setAccessibleDescription(
        QStringLiteral("Enter or Space, then the keys that show Lorvanta; Backspace removes "
                       "the hotkey."));
    label->setBuddy(field_);
    row->addWidget(label);
    row->addWidget(field_, 1);
    layout->addLayout(row);

    auto* hint = new QLabel(
        QStringLiteral("To change it, press Enter or Space in the field (or click it), then the "
                       "new combination; it is taken at once. Backspace removes the hotkey."),
        this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    status_ = new QLabel(this);
    status_->setWordWrap(true);
    status_->setAccessibleName(QStringLiteral("Hotkey status"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    status_->setFocusPolicy(Qt::NoFocus);
    // Hidden until showStatus() has text for it, so an empty status takes no room.
    status_->hide();
    layout->addWidget(status_);

    // Only a Wayland session creates the command field, the copy button and the examples.
    if (hooks_.waylandSession) addWaylandHelp(layout);
    layout->addStretch(1);

    connect(field_, &HotkeyEdit::hotkeyChanged, this, &HotkeysPage::take);
    // reload() runs after the connection but calls only setHotkey(), which emits nothing, so the
    // starting value never reaches take().
    reload();
}

void HotkeysPage::addWaylandHelp(QVBoxLayout* layout) {
    auto* intro = new QLabel(
        QStringLiteral(
            "This is a Wayland session, where programs cannot take keys for themselves: global "
            "hotkeys come from the desktop. Where the desktop offers global shortcuts to "
            "programs (KDE Plasma, GNOME 48 and later, Hyprland), Lorvanta asks it for the "
            "hotkey above, and the desktop may ask you to confirm it or choose another key. "
            "Elsewhere, or to choose the key in the desktop's own settings, bind this exact "
            "command to a key there:"),
        this);
    intro->setWordWrap(true);
    intro->setAccessibleName(QStringLiteral("Hotkeys on Wayland"));
    layout->addWidget(intro);

    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Comman&d:"), this);
    command_ = new QLineEdit(hooks_.toggleCommand, this);
    command_->setReadOnly(true);
    command_->setAccessibleName(QStringLiteral("Command to bind"));
    command_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    label->setBuddy(command_);
    copy_ = new QPushButton(QStringLiteral("&Copy command"), this);
    copy_->setAccessibleName(QStringLiteral("Copy command"));
    // Not an auto-default button, so having the focus does not make it the dialog's default and
    // Enter keeps its usual meaning.
    copy_->setAutoDefault(false);
    connect(copy_, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(hooks_.toggleCommand);
        showStatus(QStringLiteral("The command is on the clipboard."), false);
    });
    row->addWidget(label);
    row->addWidget(command_, 1);
    row->addWidget(copy_);
    layout->addLayout(row);

    auto* examplesLabel = new QLabel(QStringLiteral("E&xamples:"), this);
    examples_ = new QPlainTextEdit(this);
    examples_->setReadOnly(true);
    // Tab moves the focus on instead of being taken by the text box.
    examples_->setTabChangesFocus(true);
    examples_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    examples_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    examples_->setPlainText(examplesText(hooks_.toggleCommand));
    examples_->setAccessibleName(QStringLiteral("Examples of binding the command"));
    examplesLabel->setBuddy(examples_);
    layout->addWidget(examplesLabel);
    layout->addWidget(examples_, 1);
}

void HotkeysPage::reload() {
    // Setup says 0 for no hotkey, and setHotkey() turns that into the field's -1.
    field_->setHotkey(setup_.hotkey, setup_.hotkeyadd);
    showStatus({}, false);
}

QString HotkeysPage::statusText() const {
    return status_->text();
}

void HotkeysPage::take(int key, int modifiers) {
    // The field says -1 for none; the settings say 0.
    const int newKey = key <= 0 ? 0 : key;
    // Modifiers without a key are dropped, so a cleared field becomes 0 and 0.
    const int newMods = newKey == 0 ? 0 : modifiers;
    // The same hotkey again, such as a clear when none was set, only hides an earlier message.
    if (newKey == setup_.hotkey && newMods == setup_.hotkeyadd) {
        showStatus({}, false);
        return;
    }
    QString refusal;
    // Without a setMainHotkey hook nothing can be registered, so every change is refused.
    const bool taken = hooks_.setMainHotkey && hooks_.setMainHotkey(newKey, newMods, &refusal);
    if (!taken) {
        // The old hotkey is still the registered one: show it again.
        field_->setHotkey(setup_.hotkey, setup_.hotkeyadd);
        // The hook's own reason wins, and the built message is used only when the hook gives none.
        showStatus(refusal.isEmpty() ? mainHotkeyRefusal(newKey, newMods) : refusal, true);
        return;
    }
    // Setup changes only after the hook took the hotkey, so it never holds one that was refused.
    setup_.hotkey = newKey;
    setup_.hotkeyadd = newMods;
    showStatus({}, false);
    Q_EMIT mainHotkeyChanged(newKey, newMods);
}

void HotkeysPage::showStatus(const QString& text, bool refusal) {
    status_->setText(text);
    // Refusals show in red, and any other text uses the default style; empty text hides the label.
    status_->setStyleSheet(refusal ? QStringLiteral("color: #c01c28;") : QString());
    status_->setVisible(!text.isEmpty());
}

} // namespace lorvanta
