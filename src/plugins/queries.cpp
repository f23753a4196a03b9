/*
 * Connects the candidate list to plugin processes. Queries are debounced and started with a
 * ticket, and the latest answer is kept in a single cache, with the in-flight search and any Enter
 * that waits for it held as keys. A result's actions are dispatched to built-in handlers, to the
 * host's launcher actions or back to the plugin. Every deferred callback holds the shared alive
 * flag, and most also check the ticket or the plugin object, so late answers after destruction, a
 * newer query or a reload do nothing. Conversions between list-side and process-side actions and
 * items also live here.
 */
#include "plugins/queries.h"

#include "core/keywords/exeword.h"

#include <QFileInfo>

namespace lorvanta {

namespace {

// A field-by-field copy; toRunAction() is its exact reverse.
TScriptAction toListAction(const plugins::ScriptAction& a) {
    TScriptAction out;
    out.Id = a.id;
    out.Name = a.name;
    out.Data = a.data;
    out.DataIsJson = a.dataIsJson;
    out.Text = a.text;
    out.Url = a.url;
    out.Path = a.path;
    out.Message = a.message;
    out.Command = a.command;
    out.Note = a.note;
    out.SendEnter = a.sendEnter;
    out.Focus = a.focus;
    out.Connect = a.connect;
    out.Json = a.json;
    return out;
}

} // namespace

// Built afresh for each process start, so it carries the plugin's current settings, ini overrides
// included.
plugins::PluginRunSpec runSpecOf(const TScriptPlugin& p, const TScriptPluginManager& manager) {
    plugins::PluginRunSpec spec;
    spec.scriptPath = p.FileName;
    spec.pluginId = p.Id;
    spec.pluginName = p.Name;
    spec.interpreter = p.Interpreter;
    spec.interpreterOverride = p.InterpreterOverride;
    spec.pluginsFolder = manager.PluginFolder();
    spec.dataFolder = manager.DataFolder();
    spec.settings = p.Settings;
    spec.timeoutMs = p.Timeout;
    return spec;
}

plugins::QueryParams queryParamsOf(const TScriptPlugin& p, const QString& search,
                                   const QString& keyword, const QString& rawQuery) {
    QStringList commands;
    for (const TScriptCommand& c : p.Commands)
        commands << c.Command;
    // The search is split against the plugin's command names; the split search and command go into
    // the query with the keyword and raw input.
    const plugins::SplitSearch split = plugins::splitSearch(search, commands);
    return {split.search, keyword, split.command, rawQuery};
}

void appendAnswerRows(const TScriptPlugin& p, const plugins::QueryAnswer& answer, bool headers,
                      RowList& rows) {
    for (const plugins::PluginRow& r : plugins::pluginRows(p.Name, answer, headers)) {
        // Headers become plain text rows. Only Item rows copy an answer item's actions; other rows
        // get just the title and subtitle.
        if (r.kind == plugins::PluginRow::Kind::Header) {
            rows.append(r.title);
            continue;
        }
        auto item = std::make_unique<TMyScriptItem>();
        item->pluginid = p.Id;
        if (r.kind == plugins::PluginRow::Kind::Item)
            item->item = toListItem(answer.items.at(r.item));
        item->item.Title = r.title;
        item->item.Subtitle = r.subtitle;
        rows.append(r.title, std::move(item));
    }
}

TScriptItem toListItem(const plugins::ScriptItem& item) {
    TScriptItem out;
    out.Title = item.title;
    out.Subtitle = item.subtitle;
    out.Icon = item.icon;
    out.Score = item.score;
    for (const plugins::ScriptAction& a : item.actions)
        out.Actions.append(toListAction(a));
    // Every converted item loses the launcher's internal action ids, so a plugin's answer cannot
    // carry them.
    StripInternalActions(out);
    return out;
}

plugins::ScriptAction toRunAction(const TScriptAction& a) {
    plugins::ScriptAction out;
    out.id = a.Id;
    out.name = a.Name;
    out.data = a.Data;
    out.dataIsJson = a.DataIsJson;
    out.text = a.Text;
    out.url = a.Url;
    out.path = a.Path;
    out.message = a.Message;
    out.command = a.Command;
    out.note = a.Note;
    out.sendEnter = a.SendEnter;
    out.focus = a.Focus;
    out.connect = a.Connect;
    out.json = a.Json;
    return out;
}

bool PluginQueries::Answer::holds(const QString& id, const QString& s) const {
    return valid && pluginId == id && search == s;
}

// A cleared key has an empty plugin id and therefore matches nothing.
bool PluginQueries::Key::holds(const QString& id, const QString& s) const {
    return !pluginId.isEmpty() && pluginId == id && search == s;
}

PluginQueries::PluginQueries(ScriptPlugins& plugins, plugins::PluginClient& client,
                             Scheduler& scheduler, PluginActionHost& host, const Setup& setup,
                             PluginManagement* management)
    : plugins_(plugins), client_(client), scheduler_(scheduler), host_(host), setup_(setup),
      management_(management) {}

// Clearing the shared flag turns every pending scheduler and client callback into a no-op.
PluginQueries::~PluginQueries() {
    *alive_ = false;
    client_.cancelQuery();
}

// ---- Queries ---------------------------------------------------------------

void PluginQueries::addResults(const PluginRoute& route, const QString& input, RowList& rows) {
    const TScriptPlugin& p = *route.plugin;
    // Kept for the later runItem(), which uses them for history.
    current_ = p.Id;
    rawQuery_ = input;
    history_ = route.userKeyword ? route.userKeyword->addtohistory : p.AddToHistory;
    // Repeated builds for the same plugin and search neither restart the query nor wait again.
    if (!cache_.holds(p.Id, route.search) && !inFlight_.holds(p.Id, route.search)) {
        inFlight_ = {p.Id, route.search};
        query(p, route.search, route.keyword, input, kDebounceMs);
    }
    // The previous answer stays visible while the new one is awaited.
    if (cache_.valid && cache_.pluginId == p.Id)
        appendAnswerRows(p, cache_.answer, setup_.comboheaders, rows);
}

void PluginQueries::inputLeftPlugins() {
    // Nothing to forget, so a build for non-plugin input costs no cancel.
    if (!cache_.valid && inFlight_.empty() && pendingRun_.empty()) return;
    current_.clear();
    forgetResults();
}

void PluginQueries::query(const TScriptPlugin& p, const QString& search, const QString& keyword,
                          const QString& rawQuery, int delayMs) {
    client_.cancelQuery();
    // Each query takes a new ticket; any older scheduled start or answer is ignored.
    const quint64 ticket = ++ticket_;
    pending_ = {p.Id, search, keyword, rawQuery};
    if (delayMs <= 0) {
        startPending(ticket);
        return;
    }
    // The scheduler cannot cancel: a newer ticket makes this one a no-op.
    scheduler_.after(delayMs, [this, alive = alive_, ticket] {
        if (*alive) startPending(ticket);
    });
}

void PluginQueries::startPending(quint64 ticket) {
    if (ticket != ticket_) return;
    const Pending q = pending_;
    // The plugin may have vanished in a reload during the debounce.
    TScriptPlugin* p = plugins_.plugin(q.pluginId);
    if (!p) {
        // Cleared so that the same search can be queried again later.
        if (inFlight_.holds(q.pluginId, q.search)) inFlight_.clear();
        return;
    }
    if (!mayRun(*p)) {
        // The file changed since it was enabled: the list shows the prompt.
        if (inFlight_.holds(q.pluginId, q.search)) inFlight_.clear();
        rebuildIfStillTyped(q.pluginId, q.search);
        return;
    }
    client_.query(runSpecOf(*p, *plugins_.manager()),
                  queryParamsOf(*p, q.search, q.keyword, q.rawQuery),
                  [this, alive = alive_, ticket, q](const plugins::QueryAnswer& answer) {
                      // Only the answer of the latest ticket reaches the cache.
                      if (*alive && ticket == ticket_) answered(q.pluginId, q.search, answer);
                  });
}

void PluginQueries::cancelQuery() {
    // Bumping the ticket voids a scheduled start and an answer still on its way.
    ++ticket_;
    client_.cancelQuery();
    // Dropped, so the same search may be asked again.
    inFlight_.clear();
}

void PluginQueries::forgetResults() {
    cancelQuery();
    cache_ = {};
    pendingRun_.clear();
}

void PluginQueries::reload() {
    client_.reload();
    forgetResults();
}

void PluginQueries::answered(const QString& pluginId, const QString& search,
                             const plugins::QueryAnswer& answer) {
    // Every answer replaces the cache, errors included.
    cache_ = {pluginId, search, answer, true};
    if (inFlight_.holds(pluginId, search)) inFlight_.clear();
    const bool enterWaits = pendingRun_.holds(pluginId, search);
    if (enterWaits) pendingRun_.clear();
    // Deferred by a zero delay, so the run or rebuild happens outside the client's callback.
    scheduler_.after(0, [this, alive = alive_, pluginId, search, enterWaits] {
        if (!*alive) return;
        if (enterWaits)
            runPending(pluginId, search);
        else
            rebuildIfStillTyped(pluginId, search);
    });
}

// Example: an answer with three items runs the first item's action 0. An answer with no items and
// the error "timeout" toasts "Name: timeout".
void PluginQueries::runPending(const QString& pluginId, const QString& search) {
    if (!cache_.holds(pluginId, search)) return;
    const TScriptPlugin* p = plugins_.plugin(pluginId);
    const QString name = p ? p->Name : pluginId;
    if (!cache_.answer.items.isEmpty()) {
        TMyScriptItem first;
        first.pluginid = pluginId;
        first.item = toListItem(cache_.answer.items.first());
        // A first item without actions ends in runItem()'s "nothing to do" toast.
        runItem(first, 0);
    } else if (!cache_.answer.error.isEmpty()) {
        host_.toast(name + QStringLiteral(": ") + cache_.answer.error);
    } else {
        host_.toast(name + QStringLiteral(": no results"));
    }
}

void PluginQueries::rebuildIfStillTyped(const QString& pluginId, const QString& search) {
    if (!host_.listFollowsInput()) return;
    const PluginRoute route = plugins_.FindPluginForInput(host_.inputText());
    // A late answer redraws the list only when the input still routes to the same plugin and
    // search.
    if (route && route.plugin->Id == pluginId && route.search == search) host_.rebuildList();
}

// ---- Enter and actions -------------------------------------------------------

bool PluginQueries::enterPressed(const QString& input) {
    // A bare trigger keyword: the blank starts a query with no search. A
    // keyword already followed by its blank is an empty search instead.
    if (!input.contains(u' ') && plugins_.FindPluginForWord(input)) {
        // Example: "calc" becomes "calc " and the list is rebuilt; Enter is consumed without
        // running anything.
        host_.setInputText(input + u' ');
        host_.rebuildList();
        return true;
    }
    const PluginRoute route = plugins_.FindPluginForInput(input);
    // False leaves Enter to the caller's own handling.
    if (!route) return false;
    const TScriptPlugin& p = *route.plugin;
    if (!plugins_.manager()->IsApproved(&p)) {
        // Enter on a plugin that is not enabled runs the approve action, as the prompt row would.
        if (management_) management_->runInternalAction(management_->approveItem(p, input), 0);
        return true;
    }
    if (cache_.holds(p.Id, route.search)) {
        // Answered already: the first result, or what the answer said.
        runPending(p.Id, route.search);
        return true;
    }
    if (inFlight_.holds(p.Id, route.search)) {
        // The Enter waits for the answer, and answered() then runs its first result with this
        // input and history choice.
        rawQuery_ = input;
        history_ = route.userKeyword ? route.userKeyword->addtohistory : p.AddToHistory;
        pendingRun_ = {p.Id, route.search};
        return true;
    }
    // Neither cached nor asked (after a cancel, say): the rebuild starts the query, and Enter runs
    // nothing yet.
    host_.setInputText(input);
    host_.rebuildList();
    return true;
}

void PluginQueries::runItem(const TMyScriptItem& item, int index) {
    // Management runs its own rows' internal actions; an internal id on any other row is dropped
    // on the next line.
    if (management_ && management_->runInternalAction(item, index)) return;
    const bool valid = index >= 0 && index < item.item.Actions.size();
    if (valid && IsInternalActionId(item.item.Actions[index].Id)) return;
    TScriptPlugin* p = plugins_.plugin(item.pluginid);
    if (!p) {
        host_.toast(QStringLiteral("Plugin not found: ") + item.pluginid);
        return;
    }
    // An out-of-range index on an item that does have actions does nothing.
    if (!valid) {
        if (item.item.Actions.isEmpty())
            host_.toast(p->Name + QStringLiteral(": nothing to do for this result"));
        return;
    }
    const TScriptAction action = item.item.Actions[index];
    if (history_) {
        const PluginRoute route = plugins_.FindPluginForInput(rawQuery_);
        // The raw query goes to history only if it still routes to this same plugin object.
        if (route && route.plugin == p) host_.addHistory(rawQuery_);
    }
    host_.resetSearch();
    runAction(*p, action);
    // lorvanta-run and lorvanta-browser skip the host's after-command step.
    if (!ActionIdIs(action.Id, "lorvanta-run") && !ActionIdIs(action.Id, "lorvanta-browser"))
        host_.afterCommand();
}

void PluginQueries::runAction(const TScriptPlugin& p, const TScriptAction& action) {
    // The pointer comparison rejects a plugin object kept from before a reload.
    if (plugins_.plugin(p.Id) != &p) return; // dropped by a reload
    const plugins::ScriptAction run = toRunAction(action);
    if (run.isBuiltIn())
        runBuiltIn(p, action);
    else if (run.isLorvanta())
        runLorvanta(p, action);
    else
        askPlugin(p, action);
}

void PluginQueries::runBuiltIn(const TScriptPlugin& p, const TScriptAction& a) {
    if (ActionIdIs(a.Id, "copy-to-clipboard")) {
        host_.copyToClipboard(a.Text);
    } else if (ActionIdIs(a.Id, "open-url")) {
        const QString url = a.Url.toLower();
        const bool allowed = url.startsWith(u"http://") || url.startsWith(u"https://") ||
                             url.startsWith(u"mailto:") || url.startsWith(u"ms-settings:");
        if (!allowed)
            message(p.Id,
                    QStringLiteral("open-url only opens http, https, mailto and ms-settings links"),
                    true);
        else if (!host_.openUrl(a.Url))
            message(p.Id, QStringLiteral("Could not open ") + a.Url, true);
    } else if (ActionIdIs(a.Id, "open-directory")) {
        const QFileInfo info(a.Path);
        // Stays true on the not-found branch, so that case reports only one message.
        bool opened = true;
        if (!a.Path.isEmpty() && info.isDir())
            opened = host_.openFolder(a.Path);
        else if (!a.Path.isEmpty() && info.isFile())
            opened = host_.showInFolder(a.Path);
        else
            message(p.Id, QStringLiteral("Not found: ") + a.Path, true);
        if (!opened) message(p.Id, QStringLiteral("Could not open ") + a.Path, true);
    } else if (ActionIdIs(a.Id, "notify")) {
        // Notifications are toasted as they are, without the plugin's name.
        message(p.Id, a.Message, false);
    }
}

void PluginQueries::runLorvanta(const TScriptPlugin& p, const TScriptAction& a) {
    // The launcher's own row actions never come from a plugin.
    if (IsInternalActionId(a.Id)) return;
    // The host handles the launcher actions it knows, given the raw query; anything it declines
    // becomes an error message.
    if (host_.hostAction(p, a, rawQuery_)) return;
    if (ActionIdIs(a.Id, "lorvanta-browser"))
        message(p.Id, QStringLiteral("The browser pane is not available yet"), true);
    else
        message(p.Id, QStringLiteral("Unknown action: ") + a.Id, true);
}

void PluginQueries::askPlugin(const TScriptPlugin& p, const TScriptAction& action) {
    // Rechecked right before the process starts, since the file may have changed since the list
    // was built.
    if (!mayRun(p)) {
        message(p.Id, QStringLiteral("The script changed since it was enabled; enable it again"),
                true);
        return;
    }
    const QString id = p.Id;
    client_.action(runSpecOf(p, *plugins_.manager()), toRunAction(action),
                   [this, alive = alive_, id](const plugins::ActionAnswer& answer) {
                       if (!*alive) return;
                       const TScriptPlugin* now = plugins_.plugin(id);
                       if (!now) return;
                       // The error is shown first (an empty one is skipped), then any follow-up
                       // actions run in order while the plugin object is still the same.
                       message(id, answer.error, true);
                       for (const plugins::ScriptAction& a : answer.actions)
                           if (plugins_.plugin(id) == now) runAction(*now, toListAction(a));
                   });
}

bool PluginQueries::mayRun(const TScriptPlugin& p) {
    TScriptPluginManager* m = plugins_.manager();
    // Without a manager nothing may run.
    return m && m->approvedToRun(&p);
}

void PluginQueries::message(const QString& pluginId, const QString& text, bool isError) {
    // Blank text is ignored. Errors are prefixed with the plugin's name, or with its id when the
    // plugin is gone.
    if (text.trimmed().isEmpty()) return;
    if (!isError) {
        host_.toast(text);
        return;
    }
    const TScriptPlugin* p = plugins_.plugin(pluginId);
    host_.toast((p ? p->Name : pluginId) + QStringLiteral(": ") + text);
}

} // namespace lorvanta
