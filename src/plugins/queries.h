#pragma once

// Between the candidate list and the plugin processes: typing that routes to
// a plugin becomes a query 200 ms after the last keystroke, a newer query
// drops the older one (its answer is never shown), the last answer is kept
// and shown until the next one arrives, and a search already answered or on
// its way is not sent again. Enter before the answer runs the first result
// once it comes. Result actions run here: the launcher's own ones
// ("copy-to-clipboard", "open-url", "open-directory", "notify",
// "lorvanta-...") through `PluginActionHost`, any other through the plugin
// itself, whose answer may hold further launcher actions. Every start is
// preceded by the approval check, so a script edited since it was enabled
// never runs. Main thread; no widgets.

#include "core/settings/setup.h"
#include "core/util/seams.h"
#include "plugins/pluginlist.h"
#include "plugins/pluginsources.h"
#include "plugins/run/pluginclient.h"

#include <QString>
#include <memory>

namespace lorvanta {

// What plugin answers and actions need from the launcher window.
class PluginActionHost {
public:
    virtual ~PluginActionHost() = default;
    virtual void toast(const QString& text) = 0;
    // The input box text, and whether the list may be rebuilt for it now
    // (window visible, no selection in the input).
    virtual QString inputText() const = 0;
    virtual bool listFollowsInput() const = 0;
    virtual void setInputText(const QString& text) = 0;
    virtual void rebuildList() = 0; // reason "plugin"

    virtual void copyToClipboard(const QString& text) = 0;
    // Each false when the desktop could not open it.
    virtual bool openUrl(const QString& url) = 0;
    virtual bool openFolder(const QString& path) = 0;
    virtual bool showInFolder(const QString& file) = 0; // the file selected

    // "lorvanta-run", "lorvanta-paste", "lorvanta-open-note",
    // "lorvanta-browser"; false when the launcher has no such action (yet).
    virtual bool hostAction(const TScriptPlugin& plugin, const TScriptAction& action,
                            const QString& rawQuery) = 0;
    virtual void addHistory(const QString& input) = 0;
    // Forgets the typed search, then the after-command step (may hide).
    virtual void resetSearch() = 0;
    virtual void afterCommand() = 0;
};

// What a plugin process needs to know about `p`.
plugins::PluginRunSpec runSpecOf(const TScriptPlugin& p, const TScriptPluginManager& manager);
// The "query" request for `search` (split into P's sub-command and the rest).
plugins::QueryParams queryParamsOf(const TScriptPlugin& p, const QString& search,
                                   const QString& keyword, const QString& rawQuery);
// The list rows of P's answer: the error row, the items, the header.
void appendAnswerRows(const TScriptPlugin& p, const plugins::QueryAnswer& answer, bool headers,
                      RowList& rows);

class PluginQueries final : public PluginResults {
public:
    static constexpr int kDebounceMs = 200;

    // `management` runs the launcher's internal row actions; may be null.
    PluginQueries(ScriptPlugins& plugins, plugins::PluginClient& client, Scheduler& scheduler,
                  PluginActionHost& host, const Setup& setup,
                  PluginManagement* management = nullptr);
    ~PluginQueries() override;

    // The list's plugin rows: the cached answer for the plugin (an error row
    // first), and a debounced query when this search is neither answered
    // nor on its way.
    void addResults(const PluginRoute& route, const QString& input, RowList& rows) override;
    // Typing left the plugins: their answer, query and pending Enter go.
    void inputLeftPlugins() override;

    // Starts a query for `search` after `delayMs` (at once when 0),
    // dropping the one pending or running.
    void query(const TScriptPlugin& p, const QString& search, const QString& keyword,
               const QString& rawQuery, int delayMs);
    void cancelQuery();
    // The input stopped routing to a plugin, or plugins were enabled,
    // disabled or reloaded: drop the answer, the query on its way and a
    // pending Enter.
    void forgetResults();
    // Before the plugins are reloaded: abandons every run as well.
    void reload();

    // Enter on an input while no plugin row is selected; false when the
    // input has nothing to do with plugins.
    bool enterPressed(const QString& input);
    // Runs action `index` of a plugin row (0 for Enter or a double click).
    void runItem(const TMyScriptItem& item, int index);
    // Carries out one action of plugin `p` (launcher ones here, others by
    // the plugin).
    void runAction(const TScriptPlugin& p, const TScriptAction& action);

private:
    struct Answer {
        QString pluginId, search;
        plugins::QueryAnswer answer;
        bool valid = false;
        bool holds(const QString& id, const QString& s) const;
    };
    struct Key {
        QString pluginId, search;
        bool holds(const QString& id, const QString& s) const;
        void clear() { pluginId.clear(), search.clear(); }
        bool empty() const { return pluginId.isEmpty(); }
    };
    struct Pending {
        QString pluginId, search, keyword, rawQuery;
    };

    void startPending(quint64 ticket);
    void answered(const QString& pluginId, const QString& search,
                  const plugins::QueryAnswer& answer);
    void runPending(const QString& pluginId, const QString& search);
    void rebuildIfStillTyped(const QString& pluginId, const QString& search);
    void runBuiltIn(const TScriptPlugin& p, const TScriptAction& action);
    void runLorvanta(const TScriptPlugin& p, const TScriptAction& action);
    void askPlugin(const TScriptPlugin& p, const TScriptAction& action);
    void message(const QString& pluginId, const QString& text, bool isError);
    // The plugin may run now; says so when it may not.
    bool mayRun(const TScriptPlugin& p);

    ScriptPlugins& plugins_;
    plugins::PluginClient& client_;
    Scheduler& scheduler_;
    PluginActionHost& host_;
    const Setup& setup_;
    PluginManagement* management_;

    Answer cache_;
    Key inFlight_;
    Key pendingRun_;
    Pending pending_;
    QString rawQuery_; // the input of the last query, for history
    bool history_ = false;
    QString current_; // the plugin the input routes to
    // Each query() takes a new ticket; a timer or answer of an older one is
    // stale and dropped.
    quint64 ticket_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The list item a plugin answer's item becomes (internal ids dropped).
TScriptItem toListItem(const plugins::ScriptItem& item);
// And back, for running one of its actions.
plugins::ScriptAction toRunAction(const TScriptAction& action);

} // namespace lorvanta
