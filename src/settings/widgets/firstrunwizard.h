#pragma once

#include "core/settings/setup.h"
#include "settings/widgets/hotkeyspage.h"
#include "settings/widgets/skinpicker.h"

#include <QWizard>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;

namespace lorvanta {

struct FirstRunWizardHooks {
    MainHotkeyHooks hotkey;
    SkinPickerHooks skins;
    std::function<bool(bool on)> setAutostart; // the autostart entry; false: told why
    std::function<bool()> autostartOn;
    std::function<void(const SetupKeyDef& key)> applied;
    std::function<bool()> writeSettings;
};

// The wizard of the first start: a skin, the main hotkey, start on login
// and auto-hide, the clipboard history, then three things to type. Each
// choice goes into Setup the moment it is made (and is applied), so leaving
// the wizard at any step keeps what was chosen so far; leaving it, by
// Finish, Close, Escape or the window's close button, writes the settings
// once. The skin and the hotkey are stored by their hooks, the autostart
// entry by setAutostart; Setup's `autostart` follows the entry.
class FirstRunWizard : public QWizard {
    Q_OBJECT
public:
    enum Step { SkinStep, HotkeyStep, StartStep, ClipboardStep, ReadyStep };

    FirstRunWizard(Setup& setup, FirstRunWizardHooks hooks, QWidget* parent = nullptr);

    void done(int result) override;
    // Leaving the skin step with Next takes the skin that is selected there.
    bool validateCurrentPage() override;

private:
    QWizardPage* skinStep();
    QWizardPage* hotkeyStep();
    QWizardPage* startStep();
    QWizardPage* clipboardStep();
    QWizardPage* readyStep();
    void setAutostart(bool on);
    void chooseClipHours(int index);
    void showReady();
    // Stores `text` as the key's value and applies it when it changed.
    void store(QStringView name, const QString& text);

    Setup& setup_;
    FirstRunWizardHooks hooks_;
    QCheckBox* autostart_ = nullptr;
    QComboBox* clipHours_ = nullptr;
    SkinPicker* picker_ = nullptr;
    QLabel* ready_ = nullptr;
    bool written_ = false;
};

} // namespace lorvanta
