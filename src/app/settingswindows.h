#pragma once

#include "core/settings/setup.h"
#include "settings/editor/keywordclipboard.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace lorvanta {

namespace platform {
struct Platform;
}
struct CoreState;
class FirstRunWizard;
class KeywordEditor;
class KeywordEditorPage;
class LauncherWindow;
class SettingsDialog;
struct SkinPickerHooks;
class TExeWord;
class TmyHotKeyManager;
class ScriptPlugins;

// The settings dialog (with the keyword editor as its first page), the
// first-run wizard and the about box, as the launcher opens them: from the
// tray, the menu, the minus commands and keywords. It owns what lives
// longer than one dialog (the keyword clipboard) and applies a changed
// setting where it takes effect.
class SettingsWindows final : public QObject {
    Q_OBJECT
public:
    struct Parts {
        CoreState* core = nullptr;
        LauncherWindow* window = nullptr; // the dialogs' parent
        TmyHotKeyManager* hotkeys = nullptr;
        platform::Platform* platform = nullptr;
        QString programFolder; // ends with "/"
        QString dataFolder;
        // The script plugins; null without (window tests).
        ScriptPlugins* plugins = nullptr;
        std::function<void()> pluginsChanged;
        // "Index now", the index's count line, and the expansion of paths.
        std::function<void()> indexNow;
        std::function<QString()> indexCount;
        std::function<QString(const QString&)> expand;
        // What a changed key means outside the window (tray, autostart, priority).
        std::function<void(const SetupKeyDef&)> shellApplied;
        // The settings' "Test" of the automatic keyword import.
        std::function<void()> testImport;
        bool waylandSession = false;
    };

    explicit SettingsWindows(Parts parts);
    ~SettingsWindows() override;

    // The dialog on the keyword page, or on a settings page.
    void openKeywords(const TExeWord* select = nullptr);
    void openPage(SetupGroup group);
    void openWizard();
    void openAbout();
    // Closes every window of the settings at exit; what they changed is
    // already in memory and goes with the exit's save.
    void closeAll();

    bool dialogOpen() const;
    bool dialogInFront() const;
    bool wizardOpen() const { return !wizard_.isNull(); }
    // The store changed from outside (an import): the editor reads it again.
    void keywordsChanged();

    // Registers the main hotkey; false keeps the old one and says which key
    // could not be taken.
    bool setMainHotkey(int key, int modifiers, QString* refusal);
    // What a key changed in the live settings means now.
    void applied(const SetupKeyDef& key);

private:
    SettingsDialog& dialog();
    SkinPickerHooks skinHooks();
    QWidget* indexPage(QWidget& parent);
    // Null when there is no plugin manager.
    QWidget* pluginsPage(QWidget& parent);
    bool writeSettings();
    void dialogClosed();

    Parts parts_;
    KeywordClipboard clipboard_;
    std::unique_ptr<KeywordEditor> editor_;
    QPointer<SettingsDialog> dialog_;
    QPointer<KeywordEditorPage> keywordPage_;
    QPointer<FirstRunWizard> wizard_;
};

} // namespace lorvanta
