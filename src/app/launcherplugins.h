#pragma once

// The script plugins as the running launcher holds them: the plugins folder
// and its approvals, the list's plugin source and row descriptions, the
// processes that answer queries and actions, and the window's side of it
// all (toasts, the input box, the list, the clipboard, the file manager and
// the launcher's own actions a plugin may ask for).
//
// Order: built before the window (the list reads its source from the
// start), loaded at start-up, attached once the window exists, stopped at
// exit so that no plugin process outlives the launcher.

#include "plugins/pluginlist.h"
#include "plugins/queries.h"

#include <QMenu>
#include <memory>

namespace lorvanta {

namespace platform {
struct Platform;
}
struct CoreState;
struct Extensions;
class DataFolder;
class LauncherWindow;
class PluginCollection;
class PluginFacts;
class Scheduler;

class LauncherPlugins final : public PluginHost, public PluginActionHost {
public:
    LauncherPlugins(CoreState& core, const DataFolder& folder, platform::Platform& platform,
                    Scheduler& scheduler);
    ~LauncherPlugins() override;

    PluginCollection& listSource();
    const PluginFacts& facts() const;
    // Reads the plugins folder when it exists (the manager is kept only
    // when it holds a plugin).
    void startUp();
    void attach(LauncherWindow& window, const Extensions& extensions);
    // Exit: every plugin process ends; no answer arrives afterwards.
    void stop();

    // A plugin row's action `index` (Enter, a double click, its menu).
    bool runItem(const TMyScriptItem& item, int index);
    // Enter on typed input; false when it has nothing to do with plugins.
    bool enterPressed(const QString& input);
    // "-p": the plugin list reads the folder again.
    void reloadOnNextList();
    // A plugin row's menu: its actions, "Open Plugins Folder", "Reload Plugins".
    std::unique_ptr<QMenu> menu(const TMyScriptItem& item, QWidget* parent);

    ScriptPlugins& plugins();

    // PluginHost and PluginActionHost (toast, input and list serve both).
    void toast(const QString& text) override;
    QString inputText() const override;
    void setInputText(const QString& text) override;
    void rebuildList() override;
    bool openFolder(const QString& path) override;
    void forgetCachedResults() override;
    bool listFollowsInput() const override;
    void copyToClipboard(const QString& text) override;
    bool openUrl(const QString& url) override;
    bool showInFolder(const QString& file) override;
    bool hostAction(const TScriptPlugin& plugin, const TScriptAction& action,
                    const QString& rawQuery) override;
    void addHistory(const QString& input) override;
    void resetSearch() override;
    void afterCommand() override;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    LauncherWindow* window_ = nullptr;
    const Extensions* extensions_ = nullptr;
};

} // namespace lorvanta
