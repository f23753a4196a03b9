#pragma once

#include "core/settings/setup.h"

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace lorvanta {

class HotkeyEdit;

struct MainHotkeyHooks {
    // Registers key/modifiers as the main hotkey. True when taken (the caller stores it in Setup);
    // false leaves the old one registered and `refusal` says which key could not be taken.
    // Key 0 asks for no main hotkey at all: the old one goes, and that counts as taken.
    // `refusal` may be left empty: the page then shows mainHotkeyRefusal().
    std::function<bool(int key, int modifiers, QString* refusal)> setMainHotkey;
    bool waylandSession = false; // no global grabs: explain the portal / `lorvanta -toggle`
    QString toggleCommand;       // the exact command, e.g. "/usr/bin/lorvanta -toggle"
};

// The message for a main hotkey the desktop would not give, naming the
// combination: "Unable to assign win+shift+Z as hotkey."
QString mainHotkeyRefusal(int key, int modifiers);

// The main hotkey: a capture field that registers the pressed combination
// at once and keeps the old one when the desktop refuses the new; in a
// Wayland session also how to get a hotkey from the desktop instead (its
// global shortcuts, or a binding of the toggle command). It edits only
// `hotkey` and `hotkeyadd`, and only after the hook took the combination.
class HotkeysPage : public QWidget {
    Q_OBJECT
public:
    HotkeysPage(Setup& setup, MainHotkeyHooks hooks, QWidget* parent = nullptr);

    // Shows Setup's main hotkey again (after the defaults were restored)
    // and clears the status line.
    void reload();

    HotkeyEdit& hotkeyField() const { return *field_; }
    // The line under the field: a refusal (in red), or empty.
    QString statusText() const;
    // The command the Wayland text tells to bind; nothing outside Wayland.
    QLineEdit* commandField() const { return command_; }
    QPlainTextEdit* examplesField() const { return examples_; }
    QPushButton* copyButton() const { return copy_; }

Q_SIGNALS:
    // The main hotkey in Setup changed (registered and stored).
    void mainHotkeyChanged(int key, int modifiers);

private:
    void take(int key, int modifiers);
    void showStatus(const QString& text, bool refusal);
    void addWaylandHelp(QVBoxLayout* layout);

    Setup& setup_;
    MainHotkeyHooks hooks_;
    HotkeyEdit* field_ = nullptr;
    QLabel* status_ = nullptr;
    QLineEdit* command_ = nullptr;
    QPlainTextEdit* examples_ = nullptr;
    QPushButton* copy_ = nullptr;
};

} // namespace lorvanta
