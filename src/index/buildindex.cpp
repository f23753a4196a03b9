/*
 * Turns an IndexPlan into index entries. BuildIndex runs, in order, the system items (places, the
 * home folder's sub-folders, the menu's applications, the extra roots), the index folders, the
 * store-app shortcuts of the "Apps" folder and the settings pages, adding each to one IndexList.
 * The plan is built once by makeIndexPlan from the settings and the environment, and every step
 * reads only the plan. The application steps share discoveryContext, which derives locale,
 * languages, desktops and PATH from the plan's environment. menuFolders and scanStoreApps split
 * the store apps between them so each comes in once.
 */
#include "buildindex.h"

#include "apps.h"
#include "core/settings/setup.h"
#include "core/text/desktopentry.h"
#include "core/util/xdgdirs.h"
#include "places.h"
#include "scanitems.h"
#include "settingspages.h"
#include "storeapps.h"

#include <QDir>
#include <QFileInfo>
#include <mutex>

namespace lorvanta {

namespace {

// A null `stop` never stops anything; only the flag's own value is read, so a relaxed load is
// enough.
bool stopped(const std::atomic<bool>* stop) {
    return stop && stop->load(std::memory_order_relaxed);
}

// An empty path stays empty so callers can still test it with isEmpty; "/home/u" becomes
// "/home/u/".
QString withSlash(QString path) {
    if (!path.isEmpty() && !path.endsWith(u'/')) path += u'/';
    return path;
}

// Items of a discovery under the scan's key rule: file name + its folder;
// a desktop action's row adds its action to the name ("/" joins them, which
// no file name holds).
void addDiscovered(std::vector<TMyShellItem> items, IndexList& list) {
    // The items are taken by value so each can be moved into the list. Example:
    // ".../applications/firefox.desktop" with action "new-window" gives name
    // "firefox.desktop/new-window" and folder "applications".
    for (TMyShellItem& item : items) {
        const QFileInfo fi(item.path);
        QString name = fi.fileName();
        if (const QString action = desktopActionOf(item.ps); !action.isEmpty())
            name += u'/' + action;
        const QString key = indexKey(name, fi.dir().dirName());
        list.add(key, std::make_unique<TMyShellItem>(std::move(item)));
    }
}

// Items keyed by name + their title ("Places", "System settings").
void addTitled(std::vector<TMyShellItem> items, IndexList& list) {
    for (TMyShellItem& item : items) {
        const QString key = titledKey(item.name, item.title);
        list.add(key, std::make_unique<TMyShellItem>(std::move(item)));
    }
}

// The own entries of a named root, as a file manager shows them: dot
// entries only with includehidden, a desktop entry under its own name.
int scanNamedRoot(const QString& root, const QString& mask, bool foldersOnly, const IndexPlan& plan,
                  IndexList& list, const std::atomic<bool>* stop) {
    // rootFolder gives empty for names with no folder here, and withSlash keeps it empty, so this
    // test drops them.
    const QString folder = withSlash(rootFolder(root, plan.env));
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return 0;
    FolderScan scan;
    scan.root = root;
    scan.mask = mask;
    scan.foldersOnly = foldersOnly;
    scan.excludes = plan.excludes;
    scan.stop = stop;
    // Scanned into a list of its own so desktop entries can be renamed or dropped before they
    // reach `list`.
    IndexList found;
    scan.hidden = plan.includeHidden;
    // The count includes entries dropped below.
    const int visited = ScanFolder(folder, scan, found);
    const QStringList locales = discoveryContext(plan, AppDiscovery::Pick::Menu).locales();
    for (const IndexList::Entry& e : found.entries()) {
        // A copy, since `found` keeps owning its items.
        auto item = std::make_unique<TMyShellItem>(*e.item);
        if (item->path.endsWith(u".desktop")) {
            const auto entry = readDesktopEntry(item->path);
            // A desktop file that cannot be read is left out, as is one whose name is empty in
            // every locale.
            if (!entry) continue;
            item->name =
                localizedValue(entry->translations, QStringLiteral("Name"), entry->name, locales);
            if (item->name.isEmpty()) continue;
        }
        list.add(e.key, std::move(item));
    }
    return visited;
}

int scanSystemItems(const IndexPlan& plan, IndexList& list, const std::atomic<bool>* stop) {
    addTitled(discoverPlaces(plan.env), list);
    // The home folder gives only its sub-folders, with no mask.
    int visited = scanNamedRoot(QStringLiteral("rfProfile"), {}, true, plan, list, stop);
    // Once stopped, applications and extra roots are skipped; the places and home entries already
    // added stay.
    if (stopped(stop)) return visited;
    addDiscovered(
        discoverApplications(menuFolders(plan), discoveryContext(plan, AppDiscovery::Pick::Menu)),
        list);
    for (const QString& root : plan.extraRoots) {
        if (stopped(stop)) break;
        // Compared without case, as rootFolder matches names lower-cased: the desktop gives only
        // its .desktop entries, documents only folders.
        const bool desktop = root.compare(u"rfDesktop", Qt::CaseInsensitive) == 0;
        const bool personal = root.compare(u"rfPersonal", Qt::CaseInsensitive) == 0;
        visited += scanNamedRoot(root, desktop ? QStringLiteral(".desktop") : QString(), personal,
                                 plan, list, stop);
    }
    return visited;
}

int scanIndexFolders(const IndexPlan& plan, IndexList& list, const std::atomic<bool>* stop) {
    int visited = 0;
    for (const TMyScanItem& folder : plan.folders) {
        if (stopped(stop)) break;
        // A negative result from scanIndexFolder is not subtracted from the count.
        visited += std::max(
            0, scanIndexFolder(folder, list, stop, plan.excludes, nullptr, plan.folderHidden));
    }
    return visited;
}

int scanStoreApps(const IndexPlan& plan, IndexList& list, const std::atomic<bool>* stop) {
    // The sync runs before the scan so the folder matches the installed apps; without it the
    // folder is scanned as it stands.
    if (plan.syncStoreApps) plan.syncStoreApps(plan, stop);
    const QString folder = storeAppsFolder(plan);
    // The sync may take long, so `stop` is checked again after it; a missing folder gives 0.
    if (stopped(stop) || !QFileInfo(folder).isDir()) return 0;
    FolderScan scan;
    scan.root = folder;
    scan.mask = QStringLiteral(".desktop");
    scan.titlePrefix = folder;
    scan.stop = stop;
    IndexList found;
    const int visited = ScanFolder(folder, scan, found);
    const QStringList locales = discoveryContext(plan, AppDiscovery::Pick::Menu).locales();
    for (const IndexList::Entry& e : found.entries()) {
        // Each shortcut is named after its app; the extension is not part of it.
        auto item = std::make_unique<TMyShellItem>(*e.item);
        // Eight characters is the length of ".desktop", e.g. "org.gimp.GIMP.desktop" becomes
        // "org.gimp.GIMP".
        item->name.chop(8); // ".desktop"
        // The shortcut is a copy of the app's entry: its comment, other
        // words and actions are the app's.
        std::vector<TMyShellItem> actions;
        // An unreadable entry keeps its file name and gets no actions.
        if (const auto entry = readDesktopEntry(item->path)) {
            describeApplication(*entry, locales, *item);
            actions = applicationActions(*entry, *item, locales);
        }
        // The app goes in before its action rows, which addDiscovered keys with the action in the
        // name.
        list.add(e.key, std::move(item));
        addDiscovered(std::move(actions), list);
    }
    return visited;
}

void addSettingsPages(const IndexPlan& plan, IndexList& list) {
    // Panels are looked for in all application folders, store exports included, not in
    // menuFolders.
    addTitled(discoverApplications(applicationFolders(plan),
                                   discoveryContext(plan, AppDiscovery::Pick::SettingsPanels)),
              list);
    addTitled(readSettingsPages(plan.dataFolder, plan.programFolder), list);
}

} // namespace

AppDiscovery discoveryContext(const IndexPlan& plan, AppDiscovery::Pick pick) {
    AppDiscovery context;
    context.pick = pick;
    context.locale = messagesLocale(plan.env);
    context.languages = preferredLanguages(plan.env);
    context.desktops = currentDesktops(plan.env);
    // Empty parts are dropped, so "a::b" gives two folders.
    context.searchPath = plan.env.value(QStringLiteral("PATH")).split(u':', Qt::SkipEmptyParts);
    return context;
}

QStringList applicationFolders(const IndexPlan& plan) {
    return applicationFolders(plan.env, plan.exportRoots);
}

QStringList menuFolders(const IndexPlan& plan) {
    QStringList folders = applicationFolders(plan);
    // Store apps come once, through the "Apps" folder, when that step runs.
    if (plan.storeApps && plan.syncStoreApps)
        folders.removeIf([](const QString& f) { return isStoreAppFolder(f); });
    return folders;
}

bool indexWanted(const Setup& setup) {
    return setup.scanwindowsitems || !readScanDirs(setup.scandirs).isEmpty();
}

IndexPlan makeIndexPlan(const Setup& setup, const QString& dataFolder, const QString& programFolder,
                        const QProcessEnvironment& env,
                        const std::function<QString(const QString&)>& expand) {
    IndexPlan plan;
    plan.systemItems = setup.scanwindowsitems;
    // Entries are trimmed and blanks skipped: "rfDesktop, ,rfPersonal" gives two roots.
    for (const QString& root : setup.indexextraitems.split(u',', Qt::SkipEmptyParts))
        if (!root.trimmed().isEmpty()) plan.extraRoots.append(root.trimmed());
    plan.includeHidden = setup.includehidden;
    // Above 0 the original read index folders as the shell lists them.
    plan.folderHidden = setup.indexmode <= 0 || setup.includehidden;
    for (TMyScanItem item : readScanDirs(setup.scandirs)) {
        // Expanded first, so the expanded path is the one that gets the trailing "/".
        if (expand) item.path = expand(item.path);
        item.path = withSlash(item.path);
        plan.folders.append(item);
    }
    plan.storeApps = setup.indexuwp;
    plan.settingsPages = setup.indexwinsettings;
    // Excludes are read only with excludetype 1, split at ";".
    if (setup.excludetype == 1)
        for (const QString& t : setup.excludelist.split(u';', Qt::SkipEmptyParts))
            if (!t.trimmed().isEmpty()) plan.excludes.append(t.trimmed());
    plan.dataFolder = withSlash(dataFolder);
    plan.programFolder = withSlash(programFolder);
    plan.env = env;
    // Found here so the worker does not look at the file system's export folders itself.
    plan.exportRoots = storeExportRoots(env);
    return plan;
}

QString rootFolder(const QString& root, const QProcessEnvironment& env) {
    if (QDir::isAbsolutePath(root)) return root;
    // Lower-cased, so root names match whatever their case.
    const QString name = root.toLower();
    const QMap<QString, QString> user = userFolders(env);
    const QString data = xdgDataHome(env);
    const QString config = xdgConfigHome(env);
    if (name == u"rfdesktop" || name == u"rfdesktopdirectory" ||
        name == u"rfcommondesktopdirectory")
        return user.value(QStringLiteral("DESKTOP"));
    if (name == u"rfpersonal") return user.value(QStringLiteral("DOCUMENTS"));
    if (name == u"rftemplates") return user.value(QStringLiteral("TEMPLATES"));
    if (name == u"rfprofile") return homeFolder(env);
    if (name == u"rfrecyclebin") return data + u"/Trash/files";
    if (name == u"rfappdata") return config;
    if (name == u"rffonts") return data + u"/fonts";
    if (name == u"rfstartup") return config + u"/autostart";
    if (name == u"rfcommonstartup") return QStringLiteral("/etc/xdg/autostart");
    if (name == u"rfstartmenu" || name == u"rfprograms") return data + u"/applications";
    if (name == u"rfcommonstartmenu" || name == u"rfcommonprograms")
        return QStringLiteral("/usr/share/applications");
    // Computer, network, control panel, printers and the like have no folder
    // here (the settings panels stand in for the control panel); they, other
    // names, and relative paths, are left out.
    return {};
}

QString restoredTitle(const TMyShellItem& item, const QProcessEnvironment& env) {
    // Settings pages come first, whatever their path.
    if (item.isSettingsPage()) return QStringLiteral("System settings");
    const QString path = QDir::cleanPath(item.path);
    // A place is an item whose root is its own path, or whose root's folder is its path.
    if (item.root == path || QDir::cleanPath(rootFolder(item.root, env)) == path)
        return QStringLiteral("Places");
    const QString parent = QFileInfo(path).dir().dirName();
    // Only an entry directly in an applications folder; one in a sub-folder is titled by that
    // folder, e.g. ".../applications/kde/x.desktop" gives "kde".
    if (item.root == kApplicationsRoot && parent == u"applications")
        return QStringLiteral("Applications");
    return parent;
}

QString storeAppsFolder(const IndexPlan& plan) {
    return plan.dataFolder + QStringLiteral("Apps/");
}

QString syncStoreAppsFolder(const IndexPlan& plan, bool flush, const std::atomic<bool>* stop) {
    StoreAppContext context;
    context.dataFolder = plan.dataFolder;
    context.applicationFolders = applicationFolders(plan);
    context.discovery = discoveryContext(plan, AppDiscovery::Pick::Menu);
    context.stop = stop;
    // "$FLUSHUWP$" on the main thread may meet a rebuild's sync on the worker.
    static std::mutex oneAtATime;
    const std::lock_guard lock(oneAtATime);
    return SyncStoreApps(storeAppsFolder(plan), flush, false, context);
}

int BuildIndex(const IndexPlan& plan, IndexList& list, const std::atomic<bool>* stop) {
    int visited = 0;
    // Each step checks `stop` before it starts; the settings pages add entries but nothing to the
    // count.
    if (plan.systemItems && !stopped(stop)) visited += scanSystemItems(plan, list, stop);
    if (!stopped(stop)) visited += scanIndexFolders(plan, list, stop);
    if (plan.storeApps && !stopped(stop)) visited += scanStoreApps(plan, list, stop);
    if (plan.settingsPages && !stopped(stop)) addSettingsPages(plan, list);
    return visited;
}

} // namespace lorvanta
