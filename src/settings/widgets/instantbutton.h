#pragma once

#include <QEvent>
#include <QPushButton>

namespace lorvanta {

// A push button whose mnemonic (Alt+letter) acts at once. Qt animates a
// mnemonic's click and runs it a tenth of a second later, so keys typed
// straight after Alt+N ("+ New", then the name) reached the field that had
// the focus before; here the click happens before the next key is read.
class InstantButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Shortcut && isEnabled() && isVisible()) {
            click();
            return true;
        }
        return QPushButton::event(event);
    }
};

} // namespace lorvanta
