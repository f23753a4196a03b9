#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace lorvanta {

class ScriptPlugins;
struct TScriptPlugin;

struct PluginsPageHooks {
    // Opens a folder in the file manager; false when it could not (the hook
    // has told the user why).
    std::function<bool(const QString& folder)> openFolder;
    // Plugins were enabled, disabled, reloaded or had a setting changed: the
    // launcher forgets the plugin answers it keeps and rebuilds its list.
    std::function<void()> changed;
};

// The state texts of a plugin, as the plugin list shows them.
QString pluginStateText(bool approved, bool changed);

// The plugins page: every plugin of the plugins folder with its file, state
// and the SHA-256 of its script (shown before it is enabled: enabling
// stores exactly that digest, and a script that changed in between is
// refused), enabling and disabling through the manager, the per-plugin
// setting overrides of plugins.ini, and "Open Plugins Folder".
//
// Takes the launcher's ScriptPlugins rather than its manager: the manager
// exists only once a plugin was found, and the page must list (and offer
// the folder) before that.
class PluginsPage : public QWidget {
    Q_OBJECT
public:
    PluginsPage(ScriptPlugins& plugins, PluginsPageHooks hooks, QWidget* parent = nullptr);
    ~PluginsPage() override;

    // Reads the plugins folder again; the selection stays on the same plugin.
    void reload();
    // Selects the plugin with `id`; false when there is none.
    bool selectPlugin(const QString& id);
    // Enables or disables the selected plugin; false (with a message) when
    // nothing changed.
    bool setSelectedEnabled(bool enabled);
    // Stores `value` as the selected plugin's override of `key` in
    // plugins.ini (an empty value removes the override) and reloads; false
    // with a message when refused or not written.
    bool setOverride(const QString& key, const QString& value);
    // The same for the plugin with that Id, whichever is selected now. The Id
    // is a copy: storing reloads the plugins, and a plugin's own Id goes with it.
    bool setOverrideOf(QString id, const QString& key, const QString& value);

    QTableWidget& pluginTable() { return *plugins_; }
    QTableWidget& overrideTable() { return *overrides_; }
    QLineEdit& digestField() { return *digest_; }
    QLabel& messageLabel() { return *message_; }
    QPushButton& toggleButton() { return *toggle_; }

protected:
    // Reads the folder again each time the page is shown, as the plugin list
    // does: scripts may have been added or edited meanwhile.
    void showEvent(QShowEvent* event) override;

private:
    void fillPlugins();
    void showSelected();
    void fillOverrides(const TScriptPlugin* p);
    void overrideEdited(int row, int column);
    void openFolder();
    void notifyChanged();
    const TScriptPlugin* selected() const;
    QString selectedId() const;

    ScriptPlugins& scripts_;
    PluginsPageHooks hooks_;
    // The digest shown for the selected plugin; enabling stores this one.
    QString shownDigest_;
    bool filling_ = false;
    QTableWidget* plugins_;
    QLabel* details_;
    QLineEdit* digest_;
    QPushButton* toggle_;
    QPushButton* reload_;
    QPushButton* folder_;
    QTableWidget* overrides_;
    QLabel* message_;
};

} // namespace lorvanta
