#pragma once

#include "core/list/listitems.h"
#include "core/list/rowlist.h"
#include "scriptplugins.h"

#include <QSet>
#include <QString>
#include <vector>

namespace lorvanta {

// The action ids the launcher gives its own plugin rows.
inline const QString kActionFolder = QStringLiteral("lorvanta-internal-folder");
inline const QString kActionStart = QStringLiteral("lorvanta-internal-start");
inline const QString kActionToggle = QStringLiteral("lorvanta-internal-toggle");
inline const QString kActionApprove = QStringLiteral("lorvanta-internal-approve");

// Whether an action's id is `name`; ids compare without regard to case.
inline bool ActionIdIs(const QString& id, const char* name) {
    return id.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Whether `id` is one of the launcher's own internal action ids.
bool IsInternalActionId(const QString& id);
// Drops every internal action from a plugin's answer: a plugin must not
// enable itself or others through its output. The process runner calls it
// on each item it parses.
void StripInternalActions(TScriptItem& item);

// What the plugin rows' actions do in the launcher window.
class PluginHost {
public:
    virtual ~PluginHost() = default;
    virtual void toast(const QString& text) = 0;
    virtual QString inputText() const = 0;
    // Puts `text` into the input box (caret at the end).
    virtual void setInputText(const QString& text) = 0;
    virtual void rebuildList() = 0;
    // Opens a folder in the file manager; false when it could not.
    virtual bool openFolder(const QString& path) = 0;
    // Forgets the plugin answers kept for the list.
    virtual void forgetCachedResults() = 0;
};

// One entry of a plugin row's context menu.
struct ScriptMenuEntry {
    enum class Kind { Action, Separator, OpenFolder, Reload };
    Kind kind = Kind::Action;
    QString caption;      // "&" doubled; empty for the separator
    int actionIndex = -1; // for Kind::Action
    bool isDefault = false;
};

// The plugin management list ("-p", "$PLUGINS$"), the approval prompt, the
// launcher's own actions on plugin rows and the rows' context menu. Rows it
// made are remembered, so internal actions arriving on any other row (a
// plugin's answer) are ignored. Main thread.
class PluginManagement {
public:
    PluginManagement(ScriptPlugins& plugins, PluginHost& host);

    // The management rows for `input` (the filter is the text after its
    // first blank). `reload` reads the plugins folder first.
    void addManagementRows(const QString& input, bool reload, bool headers, RowList& rows);
    // The prompt that asks to enable P, for `input` (remembered for the
    // approve action).
    void addApprovalPrompt(const TScriptPlugin& p, const QString& input, bool headers,
                           RowList& rows);
    // An item whose only action approves P (Enter on an input routed to a
    // plugin that is not enabled).
    TMyScriptItem approveItem(const TScriptPlugin& p, const QString& input);

    // Runs action `index` of `item` when it is one of the launcher's own
    // ("lorvanta-internal-..."); true when it was (handled or ignored), false
    // when it is the plugin's to run.
    bool runInternalAction(const TMyScriptItem& item, int index);
    // Creates the plugins folder when missing and opens it.
    void openPluginsFolder();
    // Reloads, toasts "Plugins reloaded (N found)" and rebuilds the list.
    void reloadFromMenu();

    // The context menu of a plugin row; Kind::Action entries go to the
    // launcher's RunScriptItem with their index on a copy of the item.
    static std::vector<ScriptMenuEntry> scriptMenu(const TMyScriptItem& item);
    // Runs a non-action entry of scriptMenu(); false for Kind::Action.
    bool runMenuEntry(const ScriptMenuEntry& entry);

private:
    static QString signature(const TMyScriptItem& item);
    void issue(const TMyScriptItem& item);
    TMyScriptItem managementItem(const TScriptPlugin& p) const;
    void start(const TScriptAction& action);
    void toggle(TScriptPlugin& p);
    void approve(TScriptPlugin& p);

    ScriptPlugins& plugins_;
    PluginHost& host_;
    QString approvalInput_;
    QSet<QString> issued_;
};

} // namespace lorvanta
