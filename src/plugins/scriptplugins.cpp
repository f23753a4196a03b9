/*
 * Routes launcher input to script plugins. A line is split at its first blank, and the first word
 * is looked up first as a user keyword whose command names a plugin by "$PLUGIN id$", then as a
 * plugin trigger keyword. The manager is made lazily and is handed the stored version and reload
 * hook each time, so values set before it exists still reach it.
 */
#include "scriptplugins.h"

#include "core/keywords/keywordstore.h"

#include <QFileInfo>

namespace lorvanta {

namespace {

// Matched without regard to case; the trailing blank is part of the marker, so the id starts right
// after it.
const QString kPluginMarker = QStringLiteral("$PLUGIN ");

// "data" becomes "data/", so the plugins folder joins as "data/plugins"; a path already ending in
// "/" is kept.
QString withSlash(QString path) {
    if (!path.endsWith(u'/')) path += u'/';
    return path;
}

} // namespace

std::optional<QString> PluginIdOfCommand(const QString& command) {
    const qsizetype at = command.indexOf(kPluginMarker, 0, Qt::CaseInsensitive);
    if (at < 0) return std::nullopt;
    // E.g. "$plugin notes $ extra": the marker is at 0, the id starts at 8, the next "$" ends it,
    // and trimming gives "notes". Without a closing "$" there is no id.
    const qsizetype from = at + kPluginMarker.size();
    const qsizetype end = command.indexOf(u'$', from);
    if (end < 0) return std::nullopt;
    return command.mid(from, end - from).trimmed();
}

ScriptPlugins::ScriptPlugins(const QString& dataFolder, const KeywordStore& keywords)
    : dataFolder_(withSlash(dataFolder)), pluginFolder_(dataFolder_ + QStringLiteral("plugins")),
      keywords_(keywords) {}

ScriptPlugins::~ScriptPlugins() = default;

void ScriptPlugins::makeManager() {
    manager_ = std::make_unique<TScriptPluginManager>(pluginFolder_, dataFolder_);
    manager_->setLorvantaVersion(version_);
    manager_->setBeforeReload(beforeReload_);
}

void ScriptPlugins::startUp() {
    if (!QFileInfo(pluginFolder_).isDir()) return;
    makeManager();
    manager_->Reload();
    // With no plugin found, the manager is dropped again, so plugin() and both finders answer
    // nothing until a reload.
    if (manager_->count() == 0) manager_.reset();
}

int ScriptPlugins::reload() {
    if (!manager_) {
        if (!QFileInfo(pluginFolder_).isDir()) return 0;
        makeManager();
    }
    manager_->Reload();
    return manager_->count();
}

void ScriptPlugins::setLorvantaVersion(const QString& version) {
    version_ = version;
    if (manager_) manager_->setLorvantaVersion(version);
}

void ScriptPlugins::setBeforeReload(std::function<void()> f) {
    beforeReload_ = std::move(f);
    if (manager_) manager_->setBeforeReload(beforeReload_);
}

TScriptPlugin* ScriptPlugins::plugin(const QString& id) const {
    return manager_ ? manager_->FindById(id) : nullptr;
}

TScriptPlugin* ScriptPlugins::pluginOfKeyword(const TExeWord& w) const {
    const std::optional<QString> id = PluginIdOfCommand(w.command);
    return id ? manager_->FindById(*id) : nullptr;
}

QString ScriptPlugins::templatedSearch(const TExeWord& w, const QString& typed) const {
    QString templ = w.parameters.trimmed();
    if (templ.isEmpty()) {
        // Without parameters, the template is whatever follows the marker's closing "$", e.g.
        // "$PLUGIN notes$ find $P" gives "find $P". Both are present here because pluginOfKeyword
        // already found an id in this command.
        const qsizetype at = w.command.indexOf(kPluginMarker, 0, Qt::CaseInsensitive);
        const qsizetype end = w.command.indexOf(u'$', at + kPluginMarker.size());
        templ = w.command.mid(end + 1).trimmed();
    }
    const auto expand = [&](const QString& parameter) {
        return expander_ ? expander_(templ, parameter) : templ;
    };
    if (templ.contains(u"$p", Qt::CaseInsensitive) || templ.contains(u"$u", Qt::CaseInsensitive))
        return expand(typed);
    if (typed.trimmed().isEmpty()) return expand(QString());
    return typed;
}

PluginRoute ScriptPlugins::FindPluginForInput(const QString& input) const {
    if (!manager_ || manager_->count() == 0) return {};
    const qsizetype blank = input.indexOf(u' ');
    // blank < 1 rejects a line without a blank and a line starting with one. "notes buy milk"
    // gives keyword "notes" and search "buy milk".
    if (blank < 1) return {};
    PluginRoute route;
    route.keyword = input.left(blank);
    const QString typed = input.mid(blank + 1);
    if (const TExeWord* w = keywords_.FindKeyword(route.keyword, true)) {
        route.plugin = pluginOfKeyword(*w);
        // A user keyword that matches but names no plugin ends the routing; trigger keywords are
        // not tried after it.
        if (!route.plugin) return {};
        route.userKeyword = w;
        route.search = templatedSearch(*w, typed);
        return route;
    }
    route.plugin = manager_->FindByKeyword(route.keyword);
    route.search = typed;
    return route.plugin ? route : PluginRoute{};
}

TScriptPlugin* ScriptPlugins::FindPluginForWord(const QString& input) const {
    if (!manager_) return nullptr;
    const QString word = input.trimmed();
    if (word.isEmpty() || word.contains(u' ')) return nullptr;
    if (const TExeWord* w = keywords_.FindKeyword(word, true)) return pluginOfKeyword(*w);
    return manager_->FindByKeyword(word);
}

} // namespace lorvanta
