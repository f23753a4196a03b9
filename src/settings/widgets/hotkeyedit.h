#pragma once

#include <QLineEdit>

namespace lorvanta {

// A field that captures a hotkey: it shows the hotkey text ("CTRL+SHIFT+Z",
// "None"). Enter, Space or a click starts the capture ("Press the new
// hotkey..."): the next key pressed with its modifiers becomes the hotkey,
// and Escape ends the capture leaving the hotkey as it was. Outside a
// capture the keys of the dialog work as usual (Tab, mnemonics, Escape), so
// passing through the field never sets a hotkey by accident; Backspace or
// Delete clears the hotkey. Keys are stored as the settings files store
// them: a virtual-key code and the modifier bits (1 Alt, 2 Ctrl, 4 Shift,
// 8 Super); -1 for no hotkey.
//
// While capturing, the field holds the keyboard grab so that a key the
// desktop would take (Alt+Tab, a global hotkey) reaches it; the grab ends
// with the capture, and when the field loses the focus, is hidden or is
// destroyed, so a closed dialog never leaves the keyboard grabbed.
class HotkeyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit HotkeyEdit(QWidget* parent = nullptr);
    ~HotkeyEdit() override;

    void setHotkey(int key, int modifiers);
    int key() const { return key_; }
    int modifiers() const { return mod_; }
    // True while a capture runs; the field then holds the keyboard grab.
    bool capturing() const { return grabbed_; }
    // Starts a capture, as Enter, Space or a click do.
    void startCapture();

Q_SIGNALS:
    // The user pressed a new hotkey or cleared it.
    void hotkeyChanged(int key, int modifiers);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void showText();
    void capture(QKeyEvent* event);
    void release();

    int key_ = -1;
    int mod_ = 0;
    bool grabbed_ = false;
};

// The virtual-key code of a key event's key; 0 when the key has none (a
// modifier alone, a key without a code here).
int virtualKeyOfEvent(const QKeyEvent& event);

} // namespace lorvanta
