/*
 * Builds the script-plugin machinery of the running launcher and acts as its host toward the
 * window. The private Parts struct owns the plugin folder reader, its management, the list and
 * facts sources, the plugin client and the queries; members are built in declaration order, so
 * each part receives only parts declared above it, and the host itself is passed in. attach hands
 * over the window and extensions later, and until then every host call that needs the window does
 * nothing or returns an empty or false value. stop drops cached answers and shuts the client down,
 * and the destructor calls it too.
 */
#include "launcherplugins.h"

#include "app/launcherwindow.h"
#include "app/subsystems.h"
#include "commands/engine.h"
#include "commands/minus/version.h"
#include "commands/text/textcommands.h"
#include "core/corestate.h"
#include "notes/notecommands.h"
#include "platform/platform.h"
#include "plugins/pluginsources.h"
#include "plugins/run/pluginclient.h"

#include <QClipboard>
#include <QGuiApplication>

namespace lorvanta {

struct LauncherPlugins::Parts {
    Parts(CoreState& core, const DataFolder& folder, platform::Platform& platform,
          Scheduler& scheduler, LauncherPlugins& host)
        : core(core), platform(platform), plugins(folder.path(), core.store),
          management(plugins, host), source(plugins, management, core.setup), facts(plugins),
          client(releaseVersion()),
          queries(plugins, client, scheduler, host, core.setup, &management) {
        plugins.setLorvantaVersion(releaseVersion());
        // A reload replaces every plugin: runs and answers of the old ones
        // go, and new trigger keywords need describing afresh.
        plugins.setBeforeReload([this, &host] {
            // Queries are reset before descriptions are dropped; before attach, window_ is null
            // and only the queries are touched.
            queries.reload();
            if (host.window_) host.window_->forgetDescriptions();
        });
        // Wired only after both the source and the queries exist, since Parts builds the source
        // before the queries.
        source.setResults(&queries);
    }

    CoreState& core;
    platform::Platform& platform;
    ScriptPlugins plugins;
    PluginManagement management;
    PluginListSource source;
    PluginFactsSource facts;
    plugins::PluginClient client;
    PluginQueries queries;
};

LauncherPlugins::LauncherPlugins(CoreState& core, const DataFolder& folder,
                                 platform::Platform& platform, Scheduler& scheduler)
    : parts_(std::make_unique<Parts>(core, folder, platform, scheduler, *this)) {}

// Calling stop here shuts the client down even when the owner never called stop itself.
LauncherPlugins::~LauncherPlugins() {
    stop();
}

PluginCollection& LauncherPlugins::listSource() {
    return parts_->source;
}

const PluginFacts& LauncherPlugins::facts() const {
    return parts_->facts;
}

ScriptPlugins& LauncherPlugins::plugins() {
    return parts_->plugins;
}

void LauncherPlugins::startUp() {
    parts_->plugins.startUp();
}

void LauncherPlugins::attach(LauncherWindow& window, const Extensions& extensions) {
    window_ = &window;
    extensions_ = &extensions;
    // A user keyword's search template gets the typed search as its
    // parameters; the clipboard and the selection are not read for it.
    Expander& expander = window.engine().expander;
    parts_->plugins.setTemplateExpander([&expander](const QString& templ, const QString& search) {
        return expander.SubstituteParameters(templ, search, false);
    });
}

void LauncherPlugins::stop() {
    parts_->queries.forgetResults();
    parts_->client.shutdown();
}

bool LauncherPlugins::runItem(const TMyScriptItem& item, int index) {
    parts_->queries.runItem(item, index);
    // Reports true whatever the action's outcome; the queries handle the run.
    return true;
}

bool LauncherPlugins::enterPressed(const QString& input) {
    // With no plugin manager, Enter is left to the launcher's own handling.
    if (!parts_->plugins.manager()) return false;
    return parts_->queries.enterPressed(input);
}

void LauncherPlugins::reloadOnNextList() {
    parts_->source.reloadOnNextList();
}

std::unique_ptr<QMenu> LauncherPlugins::menu(const TMyScriptItem& item, QWidget* parent) {
    auto menu = std::make_unique<QMenu>(parent);
    // One shared copy serves every action's lambda, so the triggers still have an item after the
    // caller's one is gone.
    auto copy = std::make_shared<TMyScriptItem>(item);
    for (const ScriptMenuEntry& entry : PluginManagement::scriptMenu(item)) {
        if (entry.kind == ScriptMenuEntry::Kind::Separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry.caption);
        if (entry.isDefault) menu->setDefaultAction(action);
        // The menu is the connection's context, so the lambdas are disconnected when the menu is
        // destroyed.
        QObject::connect(action, &QAction::triggered, menu.get(), [this, entry, copy] {
            // Action entries run the plugin's own action by index; every other kind goes to
            // management.
            if (entry.kind == ScriptMenuEntry::Kind::Action)
                runItem(*copy, entry.actionIndex);
            else
                parts_->management.runMenuEntry(entry);
        });
    }
    return menu;
}

// ---- The window's side -------------------------------------------------------

void LauncherPlugins::toast(const QString& text) {
    if (window_) window_->toast(text);
}

QString LauncherPlugins::inputText() const {
    return window_ ? window_->inputText() : QString();
}

void LauncherPlugins::setInputText(const QString& text) {
    if (window_) window_->setInputText(text);
}

void LauncherPlugins::rebuildList() {
    // The same refresh call the window's refreshListQuietly makes, tagged as coming from plugins.
    if (window_) window_->controller().ProcessInput(4, QStringLiteral("plugin"));
}

bool LauncherPlugins::listFollowsInput() const {
    // The list tracks the input only while the window is shown and no text in the box is selected.
    return window_ && window_->isVisible() && !window_->input().hasSelectedText();
}

bool LauncherPlugins::openFolder(const QString& path) {
    return parts_->platform.shell.openFolder(path);
}

bool LauncherPlugins::showInFolder(const QString& file) {
    return parts_->platform.shell.showItem(file);
}

void LauncherPlugins::forgetCachedResults() {
    parts_->queries.forgetResults();
}

void LauncherPlugins::copyToClipboard(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

// Through the desktop's handler of the scheme, as a typed link opens.
bool LauncherPlugins::openUrl(const QString& url) {
    platform::LaunchRequest request;
    request.file = url;
    // The launch result counts as success only above 32; 32 and lower count as failure.
    return parts_->platform.launcher.shellExecute(request) > 32;
}

bool LauncherPlugins::hostAction(const TScriptPlugin&, const TScriptAction& action,
                                 const QString&) {
    if (!window_) return false;
    if (ActionIdIs(action.Id, "lorvanta-run")) {
        // A blank command runs nothing but still counts as handled.
        if (!action.Command.trimmed().isEmpty())
            window_->engine().execution.DoExecute(action.Command, ExecuteFlags{});
        return true;
    }
    if (ActionIdIs(action.Id, "lorvanta-paste")) {
        // Into the window the user came from, as a clip is pasted.
        if (QGuiApplication::applicationState() == Qt::ApplicationActive)
            window_->previousWindow().activate();
        TextSender* text = extensions_ ? extensions_->text : nullptr;
        // A missing text sender and a failed paste both end in the same toast.
        if (!text || !text->PasteText(action.Text, action.SendEnter, {}))
            toast(typingUnavailableMessage());
        return true;
    }
    if (ActionIdIs(action.Id, "lorvanta-open-note")) {
        if (extensions_ && extensions_->notes)
            extensions_->notes->OpenNoteByTitle(action.Note);
        else
            toast(QStringLiteral("Notes are not available yet"));
        return true;
    }
    // "lorvanta-browser" waits for the browser pane.
    return false;
}

void LauncherPlugins::addHistory(const QString& input) {
    CoreState& core = parts_->core;
    // The input is recorded without a list object attached.
    core.history.AddToHistory(input, nullptr, false, core.setup);
}

void LauncherPlugins::resetSearch() {
    if (window_) window_->resetSearch();
}

void LauncherPlugins::afterCommand() {
    if (window_) window_->engine().execution.Aftercommand(false);
}

} // namespace lorvanta
