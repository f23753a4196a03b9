/*
 * Captures a hotkey in a read-only line edit and turns Qt key events into the virtual-key codes
 * and modifier bits that the settings use. Enter, Space or a click calls startCapture(), which
 * grabs the keyboard. While grabbed_ is set, event() sends every key press straight to
 * keyPressEvent() and capture(), which waits past lone modifiers, takes the first real key and
 * then ends the grab. Only release() ends the grab; it runs on Escape, focus loss, hiding and
 * destruction, and puts the hotkey text back each time.
 */
#include "hotkeyedit.h"

#include "platform/hotkeys.h"
#include "platform/keys/hotkeytext.h"
#include "platform/keys/virtualkeys.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <array>

namespace lorvanta {

namespace {

// One pair of the lookup below: a Qt key and the code stored for it.
struct QtKeyRow {
    int qtKey;
    int vk;
};

// Keys whose code does not follow from a range; used where the event has
// no keysym (Wayland, the offscreen platform).
constexpr std::array kQtKeys{
    QtKeyRow{Qt::Key_Backspace, 8},
    QtKeyRow{Qt::Key_Tab, 9},
    QtKeyRow{Qt::Key_Return, 13},
    QtKeyRow{Qt::Key_Enter, 13},
    QtKeyRow{Qt::Key_Pause, 19},
    QtKeyRow{Qt::Key_Escape, 27},
    QtKeyRow{Qt::Key_Space, 32},
    QtKeyRow{Qt::Key_PageUp, 33},
    QtKeyRow{Qt::Key_PageDown, 34},
    QtKeyRow{Qt::Key_End, 35},
    QtKeyRow{Qt::Key_Home, 36},
    QtKeyRow{Qt::Key_Left, 37},
    QtKeyRow{Qt::Key_Up, 38},
    QtKeyRow{Qt::Key_Right, 39},
    QtKeyRow{Qt::Key_Down, 40},
    QtKeyRow{Qt::Key_Print, 44},
    QtKeyRow{Qt::Key_Insert, 45},
    QtKeyRow{Qt::Key_Delete, 46},
    QtKeyRow{Qt::Key_Menu, 93},
    QtKeyRow{Qt::Key_Semicolon, 186},
    QtKeyRow{Qt::Key_Equal, 187},
    QtKeyRow{Qt::Key_Comma, 188},
    QtKeyRow{Qt::Key_Minus, 189},
    QtKeyRow{Qt::Key_Period, 190},
    QtKeyRow{Qt::Key_Slash, 191},
    QtKeyRow{Qt::Key_QuoteLeft, 192},
    QtKeyRow{Qt::Key_BracketLeft, 219},
    QtKeyRow{Qt::Key_Backslash, 220},
    QtKeyRow{Qt::Key_BracketRight, 221},
    QtKeyRow{Qt::Key_Apostrophe, 222},
    QtKeyRow{Qt::Key_VolumeMute, 173},
    QtKeyRow{Qt::Key_VolumeDown, 174},
    QtKeyRow{Qt::Key_VolumeUp, 175},
    QtKeyRow{Qt::Key_MediaNext, 176},
    QtKeyRow{Qt::Key_MediaPrevious, 177},
    QtKeyRow{Qt::Key_MediaStop, 178},
    QtKeyRow{Qt::Key_MediaPlay, 179},
};

// Keys that cannot be a hotkey on their own. Key_unknown is counted as well, so an event that Qt
// cannot name yields 0 and the capture keeps waiting.
bool isModifierKey(int k) {
    return k == Qt::Key_Shift || k == Qt::Key_Control || k == Qt::Key_Alt || k == Qt::Key_Meta ||
           k == Qt::Key_Super_L || k == Qt::Key_Super_R || k == Qt::Key_AltGr ||
           k == Qt::Key_CapsLock || k == Qt::Key_NumLock || k == Qt::Key_unknown;
}

// Only these four modifiers count, and the keypad flag and any others are dropped; Alt and Ctrl
// together give kModAlt | kModCtrl.
int modifierBits(Qt::KeyboardModifiers m) {
    int bits = 0;
    if (m & Qt::AltModifier) bits |= platform::kModAlt;
    if (m & Qt::ControlModifier) bits |= platform::kModCtrl;
    if (m & Qt::ShiftModifier) bits |= platform::kModShift;
    if (m & Qt::MetaModifier) bits |= platform::kModWin;
    return bits;
}

} // namespace

int virtualKeyOfEvent(const QKeyEvent& event) {
    const int k = event.key();
    if (isModifierKey(k)) return 0;
    // The keypad's keys look like the main keys to Qt; only the keysym
    // tells them apart.
    if (event.nativeVirtualKey() != 0) {
        // A keysym that the platform lookup does not know gives 0 and falls through to the Qt key
        // checks below.
        if (const int vk = platform::virtualKeyOfKeysym(event.nativeVirtualKey())) return vk;
    }
    // Letters and digits use their uppercase ASCII code; for example, Key_C gives 'A' + 2 = 'C'.
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
    // The function keys form one run: F1 gives 112 and F3 gives 112 + 2 = 114.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
    for (const QtKeyRow& r : kQtKeys)
        if (r.qtKey == k) return r.vk;
    return 0;
}

HotkeyEdit::HotkeyEdit(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    setPlaceholderText(QStringLiteral("Press a key"));
    setAccessibleName(QStringLiteral("Hotkey"));
    setAccessibleDescription(QStringLiteral(
        "Press the new hotkey with its modifiers; Backspace clears it, Escape keeps it."));
    showText();
}

HotkeyEdit::~HotkeyEdit() {
    release();
}

void HotkeyEdit::setHotkey(int key, int modifiers) {
    // A key of 0 or below means none and is kept as -1, and modifiers without a key are dropped,
    // so setHotkey(0, 2) leaves -1 and 0.
    key_ = key <= 0 ? -1 : key;
    mod_ = key_ == -1 ? 0 : modifiers;
    showText();
}

void HotkeyEdit::showText() {
    setText(HotkeyText(mod_, key_));
}

void HotkeyEdit::keyPressEvent(QKeyEvent* event) {
    if (grabbed_) {
        capture(event);
        return;
    }
    const int k = event->key();
    // The keypad flag is removed so that the keypad's Enter starts a capture like the main Enter.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier &&
        (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space)) {
        startCapture();
        event->accept();
        return;
    }
    if (mods == Qt::NoModifier && (k == Qt::Key_Backspace || k == Qt::Key_Delete)) {
        setHotkey(-1, 0);
        Q_EMIT hotkeyChanged(key_, mod_);
        event->accept();
        return;
    }
    // Everything else is the dialog's: Escape, mnemonics, Tab, Enter's default button.
    QLineEdit::keyPressEvent(event);
}

void HotkeyEdit::capture(QKeyEvent* event) {
    event->accept();
    const int k = event->key();
    const int mods = modifierBits(event->modifiers());
    // Escape alone ends the capture and keeps the old hotkey. With a modifier, as in Ctrl+Escape,
    // it is taken as the hotkey like any other key.
    if (k == Qt::Key_Escape && mods == 0) {
        release();
        return;
    }
    const int vk = virtualKeyOfEvent(*event);
    if (vk == 0) return; // a modifier alone: wait for the key
    // The grab ends before the new hotkey is shown: release() shows the old text, which
    // setHotkey() then replaces.
    release();
    setHotkey(vk, mods);
    Q_EMIT hotkeyChanged(key_, mod_);
}

void HotkeyEdit::keyReleaseEvent(QKeyEvent* event) {
    // Releases are swallowed during a capture, so the key just taken does nothing more in the
    // field.
    if (grabbed_)
        event->accept();
    else
        QLineEdit::keyReleaseEvent(event);
}

void HotkeyEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    // startCapture() does nothing while a capture runs, so repeated clicks keep a single grab.
    startCapture();
}

void HotkeyEdit::focusOutEvent(QFocusEvent* event) {
    release();
    QLineEdit::focusOutEvent(event);
}

void HotkeyEdit::hideEvent(QHideEvent* event) {
    release();
    QLineEdit::hideEvent(event);
}

bool HotkeyEdit::event(QEvent* event) {
    // During a capture Tab and Shift+Tab are keys like any other: the focus
    // stays until the capture ends.
    if (grabbed_ &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        // The press goes straight to keyPressEvent() because QWidget::event() would otherwise use
        // Tab and Shift+Tab to move the focus before the field sees them.
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // no mnemonic or shortcut fires during a capture
            return true;
        }
        keyPressEvent(key);
        return true;
    }
    return QLineEdit::event(event);
}

void HotkeyEdit::startCapture() {
    // A hidden field must not take the grab, since no later hideEvent() would come to release it.
    if (grabbed_ || !isVisible()) return;
    grabKeyboard();
    grabbed_ = true;
    setText(QStringLiteral("Press the new hotkey..."));
}

void HotkeyEdit::release() {
    if (!grabbed_) return;
    releaseKeyboard();
    grabbed_ = false;
    showText();
}

} // namespace lorvanta
