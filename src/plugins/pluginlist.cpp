/*
 * Builds the launcher rows that manage script plugins (the plugin list, the enable prompt, "No
 * plugins found") and runs their internal actions. Each row made here is remembered by its
 * signature in issued_. runInternalAction acts only on a row whose signature was issued, so plugin
 * output that copies internal ids does nothing. Actions work through the ScriptPlugins manager and
 * the PluginHost (toasts, input text, cached results, rebuilding the list). approveItem stores the
 * input that led to the prompt, and approve later puts it back.
 */
#include "pluginlist.h"

#include <QDir>

namespace lorvanta {

namespace {

// Only the id and the name are set; every other field keeps its default.
TScriptAction action(const QString& id, const QString& name) {
    TScriptAction a;
    a.Id = id;
    a.Name = name;
    return a;
}

bool listed(const TScriptPlugin& p, const QString& filter) {
    // Keywords are joined with blanks, so a filter such as "w we" matches the keywords "w" and
    // "weather"; an empty filter lists every plugin.
    return filter.isEmpty() || p.Name.contains(filter, Qt::CaseInsensitive) ||
           p.TriggerKeywords.join(u' ').contains(filter, Qt::CaseInsensitive);
}

void addItem(RowList& rows, const TMyScriptItem& item) {
    // The row owns its own copy of the item and shows its title.
    rows.append(item.item.Title, std::make_unique<TMyScriptItem>(item));
}

} // namespace

bool IsInternalActionId(const QString& id) {
    // Internal ids are the four constants plus any id that starts with "lorvanta-internal-" in any
    // case.
    return id == kActionFolder || id == kActionStart || id == kActionToggle ||
           id == kActionApprove || id.startsWith(u"lorvanta-internal-", Qt::CaseInsensitive);
}

void StripInternalActions(TScriptItem& item) {
    item.Actions.removeIf([](const TScriptAction& a) { return IsInternalActionId(a.Id); });
}

PluginManagement::PluginManagement(ScriptPlugins& plugins, PluginHost& host)
    : plugins_(plugins), host_(host) {}

QString PluginManagement::signature(const TMyScriptItem& item) {
    // Action names and paths are left out. A row changed in its plugin id, title, subtitle, or any
    // action's id or command gets another signature and is no longer taken as issued.
    QString s = item.pluginid + u'\n' + item.item.Title + u'\n' + item.item.Subtitle;
    for (const TScriptAction& a : item.item.Actions)
        s += u'\n' + a.Id + u'\t' + a.Command;
    return s;
}

void PluginManagement::issue(const TMyScriptItem& item) {
    // A bound on what is remembered; the rows on screen are issued again
    // at every rebuild.
    if (issued_.size() > 1000) issued_.clear();
    issued_.insert(signature(item));
}

TMyScriptItem PluginManagement::managementItem(const TScriptPlugin& p) const {
    // Needs the manager to exist; addManagementRows calls this only when it does.
    const TScriptPluginManager& m = *plugins_.manager();
    TMyScriptItem item;
    item.pluginid = p.Id;
    item.item.Title = p.Name;
    const QString state = m.IsApproved(&p)   ? QStringLiteral("enabled")
                          : m.WasChanged(&p) ? QStringLiteral("changed, enable again")
                                             : QStringLiteral("not enabled yet");
    // Example: keywords "w" and "weather", approved, description "Forecast" give "w, weather -
    // enabled - Forecast".
    item.item.Subtitle =
        p.TriggerKeywords.join(QStringLiteral(", ")) + QStringLiteral(" - ") + state;
    if (!p.Description.isEmpty()) item.item.Subtitle += QStringLiteral(" - ") + p.Description;
    if (!p.TriggerKeywords.isEmpty()) {
        TScriptAction start =
            action(kActionStart, QStringLiteral("Start (") + p.TriggerKeywords.first() + u')');
        start.Command = p.TriggerKeywords.first();
        item.item.Actions.append(start);
    }
    item.item.Actions.append(action(kActionToggle, m.IsApproved(&p)
                                                       ? QStringLiteral("Disable Plugin")
                                                       : QStringLiteral("Enable Plugin")));
    // "open-directory" is no internal id, so it is not held to the issued check.
    TScriptAction show =
        action(QStringLiteral("open-directory"), QStringLiteral("Show Script in Folder"));
    show.Path = p.FileName;
    item.item.Actions.append(show);
    return item;
}

void PluginManagement::addManagementRows(const QString& input, bool reload, bool headers,
                                         RowList& rows) {
    if (reload) plugins_.reload();
    const qsizetype blank = input.indexOf(u' ');
    // The filter is what follows the first blank: "plugins wea" gives "wea"; input without a blank
    // lists every plugin.
    const QString filter = blank < 0 ? QString() : input.mid(blank + 1).trimmed();
    const int before = rows.size();
    const TScriptPluginManager* m = plugins_.manager();
    if (m && m->count() > 0) {
        for (const auto& p : m->plugins()) {
            if (!listed(*p, filter)) continue;
            const TMyScriptItem item = managementItem(*p);
            issue(item);
            addItem(rows, item);
        }
    } else {
        TMyScriptItem item;
        item.item.Title = QStringLiteral("No plugins found");
        item.item.Subtitle = QStringLiteral("Put plugin scripts in ") + plugins_.pluginFolder();
        item.item.Actions.append(action(kActionFolder, QStringLiteral("Open Plugins Folder")));
        issue(item);
        addItem(rows, item);
    }
    // When every plugin is filtered out, no row is added and no header either.
    if (headers && rows.size() > before) rows.insert(before, headerRow(QStringLiteral("Plugins")));
}

TMyScriptItem PluginManagement::approveItem(const TScriptPlugin& p, const QString& input) {
    // Kept for approve, which may put this input back after enabling.
    approvalInput_ = input;
    TMyScriptItem item;
    item.pluginid = p.Id;
    item.item.Title = QStringLiteral("Enable plugin \"") + p.Name + QStringLiteral("\"?");
    const QString file = p.scriptName();
    if (plugins_.manager()->WasChanged(&p))
        item.item.Subtitle =
            file + QStringLiteral(" changed since you enabled it. Enter allows it again.");
    else
        item.item.Subtitle = QStringLiteral("Enter allows ") + file +
                             QStringLiteral(" to run. Plugins run as you, like any program.");
    item.item.Actions.append(action(kActionApprove, QStringLiteral("Enable plugin")));
    issue(item);
    return item;
}

void PluginManagement::addApprovalPrompt(const TScriptPlugin& p, const QString& input, bool headers,
                                         RowList& rows) {
    if (headers) rows.append(headerRow(p.Name));
    addItem(rows, approveItem(p, input));
}

bool PluginManagement::runInternalAction(const TMyScriptItem& item, int index) {
    // False leaves the action to the caller; true means it was handled here, even when it was
    // ignored.
    if (index < 0 || index >= item.item.Actions.size()) return false;
    const TScriptAction& a = item.item.Actions[index];
    if (!IsInternalActionId(a.Id)) return false;
    // Only rows the launcher made carry these; anything else came from a
    // plugin's output and is ignored.
    if (!issued_.contains(signature(item))) return true;
    // The "No plugins found" row has no plugin id, so this action needs no plugin.
    if (a.Id == kActionFolder) {
        openPluginsFolder();
        return true;
    }
    // A reload since the row was made may have removed the plugin.
    TScriptPlugin* p = plugins_.plugin(item.pluginid);
    if (!p) {
        host_.toast(QStringLiteral("Plugin not found: ") + item.pluginid);
        return true;
    }
    if (a.Id == kActionStart)
        start(a);
    else if (a.Id == kActionToggle)
        toggle(*p);
    else if (a.Id == kActionApprove)
        approve(*p);
    return true;
}

void PluginManagement::start(const TScriptAction& a) {
    // The trailing blank makes the text a keyword followed by its query, so the rebuilt list
    // routes it to the plugin.
    host_.setInputText(a.Command + u' ');
    host_.rebuildList();
}

void PluginManagement::toggle(TScriptPlugin& p) {
    TScriptPluginManager& m = *plugins_.manager();
    const bool enable = !m.IsApproved(&p);
    // Only enabling reports failure; the result of disabling is not checked.
    if (enable && !m.Approve(&p, true)) {
        host_.toast(QStringLiteral("Could not read ") + p.FileName);
        return;
    }
    if (!enable) m.Approve(&p, false);
    // Results cached under the old approval state would be shown otherwise.
    host_.forgetCachedResults();
    host_.toast(
        (enable ? QStringLiteral("Plugin enabled: ") : QStringLiteral("Plugin disabled: ")) +
        p.Name);
    if (enable && !p.TriggerKeywords.isEmpty())
        host_.setInputText(p.TriggerKeywords.first() + u' ');
    host_.rebuildList();
}

void PluginManagement::approve(TScriptPlugin& p) {
    if (!plugins_.manager()->Approve(&p, true)) {
        host_.toast(QStringLiteral("Could not read ") + p.FileName);
        return;
    }
    host_.forgetCachedResults();
    host_.toast(QStringLiteral("Plugin enabled: ") + p.Name);
    QString input = approvalInput_;
    // If the stored input routes to this plugin, it is put back as is. Otherwise the first keyword
    // is used: input "w london" for this plugin stays, while input routed elsewhere becomes "w ".
    // With no keywords and no route, the stored input stays, and an empty one is not set.
    const PluginRoute route = plugins_.FindPluginForInput(input);
    if (route.plugin != &p && !p.TriggerKeywords.isEmpty())
        input = p.TriggerKeywords.first() + u' ';
    if (!input.isEmpty()) host_.setInputText(input);
    host_.rebuildList();
}

void PluginManagement::openPluginsFolder() {
    const QString folder = plugins_.pluginFolder();
    // mkpath also creates missing parents and succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        host_.toast(QStringLiteral("Could not create the plugins folder: ") + folder);
        return;
    }
    if (!host_.openFolder(folder)) host_.toast(QStringLiteral("Could not open ") + folder);
}

void PluginManagement::reloadFromMenu() {
    // reload gives the number of plugins found, which the toast shows.
    const int found = plugins_.reload();
    host_.toast(QStringLiteral("Plugins reloaded (%1 found)").arg(found));
    host_.rebuildList();
}

std::vector<ScriptMenuEntry> PluginManagement::scriptMenu(const TMyScriptItem& item) {
    std::vector<ScriptMenuEntry> out;
    for (int i = 0; i < item.item.Actions.size(); ++i) {
        QString caption = item.item.Actions[i].Name;
        // A single "&" would mark a mnemonic in a Qt menu; doubled, it is shown as typed.
        caption.replace(u'&', QStringLiteral("&&"));
        // The first action is the default entry; each action entry carries its index into Actions.
        out.push_back({ScriptMenuEntry::Kind::Action, caption, i, i == 0});
    }
    // The separator appears only between actions and the two fixed entries, which carry the index
    // -1.
    if (!out.empty()) out.push_back({ScriptMenuEntry::Kind::Separator, {}, -1, false});
    out.push_back(
        {ScriptMenuEntry::Kind::OpenFolder, QStringLiteral("Open Plugins Folder"), -1, false});
    out.push_back({ScriptMenuEntry::Kind::Reload, QStringLiteral("Reload Plugins"), -1, false});
    return out;
}

bool PluginManagement::runMenuEntry(const ScriptMenuEntry& entry) {
    // Only the fixed entries are run here; action entries and separators give false and are left
    // to the caller.
    switch (entry.kind) {
    case ScriptMenuEntry::Kind::OpenFolder:
        openPluginsFolder();
        return true;
    case ScriptMenuEntry::Kind::Reload:
        reloadFromMenu();
        return true;
    default:
        return false;
    }
}

} // namespace lorvanta
