/*
 * Keeps the published index in step with folder changes between full rebuilds. watch() takes a
 * plan, records its application and menu folders, and walks the index folders breadth first to
 * register folder watches; each watched folder remembers which owners it serves, either the
 * application set (owner -1) or an index folder's number. Changes arrive through changed(), are
 * sorted into pending work per owner, and are applied once a quiet period ends: apply() rescans
 * only the changed folders or new subtrees, replaces the affected items in a copy of the index,
 * and publishes a snapshot when anything differs. An overflow, or a change among store exports,
 * asks for a full rebuild instead.
 */
#include "indexwatch.h"

#include "scanitems.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace lorvanta {

using platform::FolderChange;
using Kind = platform::FolderChange::Kind;

namespace {

QString withSlash(QString path) {
    if (!path.endsWith(u'/')) path += u'/';
    return path;
}

// How many folders `folder` lies below `root` (both ending in "/").
int depthBelow(const QString& root, const QString& folder) {
    // Counts the slashes after the root's length: "/a/b/c/" below "/a/" leaves "b/c/", so 2, and
    // the root itself gives 0. `folder` must begin with `root` for the count to mean anything.
    return int(QStringView(folder).mid(root.size()).count(u'/'));
}

// Keeps everything up to the last "/": "/a/b/f.txt" gives "/a/b/", a folder path ending in "/"
// gives itself, and a path without "/" gives an empty string.
QString parentOf(const QString& path) {
    return path.left(path.lastIndexOf(u'/') + 1);
}

bool excluded(const QString& folder, const QStringList& excludes) {
    return std::any_of(excludes.begin(), excludes.end(), [&](const QString& text) {
        // Empty exclude entries are skipped because every string contains the empty string, so one
        // would exclude every folder.
        return !text.isEmpty() && folder.contains(text, Qt::CaseInsensitive);
    });
}

// Whether a folder ("/a/.b/") is hidden: its name begins with ".".
bool hiddenFolder(const QString& folder) {
    // Drops a trailing "/" before taking the last name: "/a/.b/" becomes "/a/.b", whose last name
    // ".b" is hidden.
    const QStringView path = QStringView(folder).chopped(folder.endsWith(u'/') ? 1 : 0);
    return path.sliced(path.lastIndexOf(u'/') + 1).startsWith(u'.');
}

bool arrived(const FolderChange& change) {
    return change.kind == Kind::Created || change.kind == Kind::MovedIn;
}

bool left(const FolderChange& change) {
    return change.kind == Kind::Deleted || change.kind == Kind::MovedOut;
}

// The real sub-folders of `folder`, in name order. Links are not entered:
// a watch follows the folder, not the path, so a linked folder would report
// under a path the scan may not use.
QStringList subFolders(const QString& folder) {
    QStringList out;
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    // An unreadable or missing folder yields no sub-folders rather than an error.
    if (!dir) return out;
    while (const dirent* e = readdir(dir)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        bool isDir = e->d_type == DT_DIR;
        struct stat st;
        // Some filesystems report no type in readdir; the fallback stat does not follow links, so
        // a link to a folder is never counted, just as a DT_LNK entry is not.
        if (e->d_type == DT_UNKNOWN)
            isDir = fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISDIR(st.st_mode);
        if (isDir) out.append(folder + QFile::decodeName(e->d_name) + u'/');
    }
    closedir(dir);
    // readdir's order is unspecified; sorting keeps the watch order, and so which folders fit the
    // budget, the same from run to run.
    out.sort();
    return out;
}

std::vector<TMyShellItem> itemsOf(IndexList& list) {
    std::vector<TMyShellItem> items;
    items.reserve(list.size());
    // Every entry must hold an item, since each is dereferenced; the list is left holding
    // moved-from items.
    for (const IndexList::Entry& e : list.entries())
        items.push_back(std::move(*e.item));
    return items;
}

bool sameItems(const std::vector<TMyShellItem>& a, const std::vector<TMyShellItem>& b) {
    // Compares in order and ignores the icon ids, so items that only received different icons do
    // not count as a change.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.name == y.name && x.path == y.path && x.root == y.root && x.title == y.title &&
               x.ps == y.ps && x.terms == y.terms;
    });
}

// What an item stands for: its path, and for a desktop action's row the
// action too (it shares the application's path).
QString identity(const TMyShellItem& item) {
    // A desktop action's row shares its application's path, so the action is appended after a
    // newline to keep the two rows apart.
    return item.ps.isEmpty() ? item.path : item.path + u'\n' + QString::fromLatin1(item.ps);
}

// Takes out the items `old` picks and puts `fresh` where the first of them
// was (else at `fallback`). A fresh item whose path (and action) is already
// among the others is left out; one that replaces an item of its path keeps
// the icons found for it. True when the index changed.
bool replaceItems(std::vector<TMyShellItem>& items,
                  const std::function<bool(const TMyShellItem&)>& old,
                  std::vector<TMyShellItem> fresh, size_t fallback) {
    std::vector<TMyShellItem> kept, removed;
    kept.reserve(items.size());
    // SIZE_MAX marks that no item has been picked yet; `at` then becomes the first picked item's
    // position among the kept ones.
    size_t at = SIZE_MAX;
    for (TMyShellItem& item : items) {
        if (!old(item)) {
            kept.push_back(std::move(item));
            continue;
        }
        if (at == SIZE_MAX) at = kept.size();
        removed.push_back(std::move(item));
    }
    // With nothing picked, the fresh items go at `fallback`, clamped so the insertion stays inside
    // `kept`.
    if (at == SIZE_MAX) at = std::min(fallback, kept.size());
    QSet<QString> taken;
    for (const TMyShellItem& item : fresh)
        taken.insert(identity(item));
    QSet<QString> elsewhere;
    for (const TMyShellItem& item : kept)
        if (taken.contains(identity(item))) elsewhere.insert(identity(item));
    QHash<QString, const TMyShellItem*> before;
    for (const TMyShellItem& item : removed)
        before.insert(identity(item), &item);
    std::vector<TMyShellItem> added;
    for (TMyShellItem& item : fresh) {
        const QString id = identity(item);
        if (elsewhere.contains(id)) continue;
        // Recording the id also drops a later duplicate within `fresh` itself.
        elsewhere.insert(id);
        if (const TMyShellItem* was = before.value(id)) {
            item.liconid = was->liconid;
            item.siconid = was->siconid;
        }
        added.push_back(std::move(item));
    }
    // Example: items [A, B, C] with A and C picked and fresh [A', C'] give kept [B], at 0, and the
    // result [A', C', B]; this reports no change when A' and C' equal A and C in every compared
    // field.
    const bool changed = !sameItems(removed, added);
    kept.insert(kept.begin() + ptrdiff_t(at), std::make_move_iterator(added.begin()),
                std::make_move_iterator(added.end()));
    items = std::move(kept);
    return changed;
}

} // namespace

IndexWatch::IndexWatch(FileIndex& index, platform::FolderWatch& folders,
                       std::function<void()> rebuildNeeded)
    : index_(index), folders_(folders), rebuildNeeded_(std::move(rebuildNeeded)) {
    // The folder watch calls back into this object, so the destructor clears the handler again.
    folders_.setHandler([this](const FolderChange& change) { changed(change); });
    quiet_.setSingleShot(true);
    // The single-shot timer debounces bursts of changes; its timeout runs apply().
    QObject::connect(&quiet_, &QTimer::timeout, &quiet_, [this] { apply(); });
}

IndexWatch::~IndexWatch() {
    clear();
    folders_.setHandler({});
}

// Removes every registered watch and also drops pending work and the unwatched count, so nothing
// from an old plan outlives it.
void IndexWatch::clear() {
    for (auto it = watched_.constBegin(); it != watched_.constEnd(); ++it)
        folders_.remove(it.key());
    watched_.clear();
    appFolders_.clear();
    menuFolders_.clear();
    unwatched_ = 0;
    pending_ = {};
    quiet_.stop();
}

void IndexWatch::watch(const IndexPlan& plan) {
    // Changes seen while the rebuild ran are applied to what it published:
    // it may have passed their folders before they changed.
    Pending kept = std::exchange(pending_, {});
    // Pending work is keyed by index-folder number; it is carried over only when the new plan has
    // as many folders as the old one.
    const bool same = plan.folders.size() == plan_.folders.size();
    clear();
    plan_ = plan;
    if (same && (kept.apps || !kept.folders.empty())) {
        pending_ = std::move(kept);
        // Restarts the quiet period so the carried work is applied to the newly published index.
        quiet_.start(quietMs_);
    }
    QVector<Seed> seeds;
    // Application folders are watched as owner -1 from depth 0; menu folders are only recorded, so
    // changedInApps can tell store exports apart.
    if (plan.systemItems || plan.settingsPages) {
        for (const QString& folder : applicationFolders(plan)) {
            appFolders_.append(withSlash(folder));
            seeds.append({withSlash(folder), -1, 0});
        }
        if (plan.systemItems)
            for (const QString& folder : menuFolders(plan))
                menuFolders_.append(withSlash(folder));
    }
    for (int i = 0; i < plan.folders.size(); ++i)
        if (scanLevel(plan.folders[i])) seeds.append({rootOf(i), i, 0});
    addTrees(seeds);
}

QString IndexWatch::rootOf(int owner) const {
    return withSlash(plan_.folders[owner].path);
}

int IndexWatch::depthLimit(int owner) const {
    // The application set always gets the deepest limit; an index folder's level is clamped into
    // [0, kScanDepthLimit - 1], so level -3 watches only its root.
    if (owner < 0) return kScanDepthLimit - 1;
    return std::clamp(scanLevel(plan_.folders[owner]).value_or(0), 0, kScanDepthLimit - 1);
}

// Breadth first, so that when the budget runs out the folders nearest the
// roots are the ones watched.
void IndexWatch::addTrees(const QVector<Seed>& seeds) {
    // A non-positive budget falls back to the folder watch's own capacity.
    const int budget = budget_ > 0 ? budget_ : folders_.capacity();
    std::deque<Seed> queue(seeds.begin(), seeds.end());
    for (; !queue.empty(); queue.pop_front()) {
        const Seed seed = queue.front();
        // Excludes apply to index folders only; application folders are always walked.
        if (seed.owner >= 0 && excluded(seed.folder, plan_.excludes)) continue;
        auto it = watched_.find(seed.folder);
        if (it == watched_.end()) {
            if (!QFileInfo(seed.folder).isDir()) continue;
            // Past the budget, or when registering fails, the folder is counted as unwatched and
            // its subtree is not walked; folders already watched still gain new owners.
            if (watched_.size() >= budget || !folders_.add(seed.folder)) {
                ++unwatched_;
                continue;
            }
            it = watched_.insert(seed.folder, {});
        }
        Owners& owners = it.value();
        // A folder already serving this owner is not walked again, so overlapping seeds cost one
        // walk.
        if (seed.owner < 0 ? owners.apps : owners.folders.contains(seed.owner)) continue;
        if (seed.owner < 0)
            owners.apps = true;
        else
            owners.folders.append(seed.owner);
        // Children are queued only below the limit: with limit 0 just the root is watched.
        if (seed.depth >= depthLimit(seed.owner)) continue;
        // An index folder that leaves hidden entries out has nothing in hidden folders.
        const bool skipHidden = seed.owner >= 0 && !plan_.folderHidden;
        for (const QString& sub : subFolders(seed.folder))
            if (!(skipHidden && hiddenFolder(sub)))
                queue.push_back({sub, seed.owner, seed.depth + 1});
    }
}

void IndexWatch::unwatchBelow(const QString& folder) {
    for (auto it = watched_.begin(); it != watched_.end();) {
        // Keys end in "/", so "/a/b/" removes itself and "/a/b/x/" but not "/a/bc/".
        if (it.key().startsWith(folder)) {
            folders_.remove(it.key());
            it = watched_.erase(it);
        } else {
            ++it;
        }
    }
}

void IndexWatch::changed(const FolderChange& change) {
    // An overflow means events were lost, so only a full rebuild can restore the index.
    if (change.kind == Kind::Overflow) {
        if (rebuildNeeded_) rebuildNeeded_();
        return;
    }
    const auto it = watched_.constFind(change.folder);
    // Events for folders not in the watch set are ignored.
    if (it == watched_.constEnd()) return;
    const Owners owners = it.value(); // unwatching below may remove it
    if (owners.apps) changedInApps(change);
    for (int owner : owners.folders)
        changedIn(owner, change);
    // A folder that vanished, or a sub-folder that left, takes its whole watched subtree with it.
    if (change.kind == Kind::FolderGone)
        unwatchBelow(change.folder);
    else if (change.isFolder && left(change))
        unwatchBelow(change.folder + change.name + u'/');
}

void IndexWatch::changedInApps(const FolderChange& change) {
    // The application root is found by prefix, so a change deep below a root still counts for it.
    const auto root = std::find_if(appFolders_.begin(), appFolders_.end(),
                                   [&](const QString& f) { return change.folder.startsWith(f); });
    if (root == appFolders_.end()) return;
    pending_.apps = true;
    // Store exports reach the menu through the rebuild's sync of the "Apps" folder.
    if (plan_.systemItems && !menuFolders_.contains(*root)) pending_.storeApps = true;
    // The new folder is seeded one level below its parent: for root "/x/", a folder "b" created in
    // "/x/a/" becomes "/x/a/b/" at depth 2.
    if (change.isFolder && arrived(change))
        pending_.appTrees.append(
            {change.folder + change.name + u'/', -1, depthBelow(*root, change.folder) + 1});
    noteChange();
}

void IndexWatch::changedIn(int owner, const FolderChange& change) {
    // A file written in place keeps its name: the index holds nothing of it.
    if (change.kind == Kind::Modified) return;
    // `changed` collects folders to rescan, `added` new subtrees to scan whole, and `gone`
    // subtrees whose items drop out.
    FolderWork& work = pending_.folders[owner];
    if (change.kind == Kind::FolderGone) {
        work.gone.insert(change.folder);
    } else {
        work.changed.insert(change.folder);
        const QString child = change.folder + change.name + u'/';
        // A new folder is taken only while its parent is above the limit: with limit 2, a parent
        // at depth 1 adds its child at depth 2, while a parent at depth 2 adds nothing.
        if (change.isFolder && arrived(change) &&
            depthBelow(rootOf(owner), change.folder) < depthLimit(owner) &&
            (plan_.folderHidden || !hiddenFolder(child)))
            work.added.insert(child);
        else if (change.isFolder && left(change))
            work.gone.insert(child);
    }
    noteChange();
}

void IndexWatch::noteChange() {
    // The timer is restarted on each change, but only within twice the quiet period after the
    // first change of a burst; after that it is left to fire, so a steady stream of changes is
    // still applied.
    if (!quiet_.isActive()) firstChange_.start();
    // A steady stream of changes still gets applied.
    if (firstChange_.elapsed() < 2 * quietMs_) quiet_.start(quietMs_);
}

void IndexWatch::apply() {
    // Kept until the running rebuild is published (watch() is called then).
    if (index_.rebuilding()) return;
    Pending work = std::exchange(pending_, {});
    // The full rebuild is requested, yet the rest of the work is still applied meanwhile.
    if (work.storeApps && rebuildNeeded_) rebuildNeeded_();
    QVector<Seed> seeds = work.appTrees;
    for (const auto& [owner, folderWork] : work.folders)
        for (const QString& folder : folderWork.added)
            seeds.append({folder, owner, depthBelow(rootOf(owner), folder)});
    // New subtrees are watched before they are scanned, so changes made during the scan are seen.
    addTrees(seeds);
    std::vector<TMyShellItem> items = index_.items();
    bool changed = work.apps && applyApps(items);
    for (const auto& [owner, folderWork] : work.folders)
        changed = applyFolder(owner, folderWork, items) || changed;
    if (changed) index_.publish(makeIndexSnapshot(std::move(items)));
}

bool IndexWatch::applyApps(std::vector<TMyShellItem>& items) const {
    bool changed = false;
    if (plan_.systemItems) {
        auto apps = discoverApplications(menuFolders(plan_),
                                         discoveryContext(plan_, AppDiscovery::Pick::Menu));
        // Rediscovers every menu application and replaces all items under the applications root;
        // when there were none, the new ones are appended.
        changed = replaceItems(
            items, [](const TMyShellItem& item) { return item.root == kApplicationsRoot; },
            std::move(apps), items.size());
    }
    if (plan_.settingsPages) {
        auto panels = discoverApplications(
            applicationFolders(plan_), discoveryContext(plan_, AppDiscovery::Pick::SettingsPanels));
        const auto isPanel = [](const TMyShellItem& item) {
            return item.isSettingsPage() && item.path.endsWith(u".desktop");
        };
        // Settings panels are matched by being settings pages with a ".desktop" path, so other
        // settings pages stay untouched.
        changed = replaceItems(items, isPanel, std::move(panels), items.size()) || changed;
    }
    return changed;
}

bool IndexWatch::applyFolder(int owner, const FolderWork& work,
                             std::vector<TMyShellItem>& items) const {
    const QString root = rootOf(owner);
    const TMyScanItem& folder = plan_.folders[owner];
    FolderScan scan;
    scan.root = root;
    scan.mask = extensionMask(folder.extensions);
    scan.includeFolders = includesFolders(folder.extensions);
    scan.titlePrefix = root;
    scan.excludes = plan_.excludes;
    scan.hidden = plan_.folderHidden;
    IndexList found;
    QStringList changedFolders(work.changed.begin(), work.changed.end());
    // Changed folders and new trees are scanned in sorted order, so the new items come out in a
    // stable order.
    changedFolders.sort();
    for (const QString& changed : changedFolders)
        ScanFolder(changed, scan, found);
    QStringList trees(work.added.begin(), work.added.end());
    trees.sort();
    for (const QString& tree : trees) {
        FolderScan whole = scan;
        // The tree's recursion depth is whatever remains of the limit: limit 3 and a tree at depth
        // 1 give 2; a tree at the limit gives 0 and no recursion.
        whole.maxDepth = depthLimit(owner) - depthBelow(root, tree);
        whole.recurse = whole.maxDepth > 0;
        ScanFolder(tree, whole, found);
    }
    const QStringList below = trees + QStringList(work.gone.begin(), work.gone.end());
    // An item of this root is replaced when its parent folder was rescanned or it lies under an
    // added or vanished tree.
    const auto old = [&](const TMyShellItem& item) {
        if (item.root != root) return false;
        if (work.changed.contains(parentOf(item.path))) return true;
        return std::any_of(below.begin(), below.end(),
                           [&](const QString& f) { return item.path.startsWith(f); });
    };
    const auto last = std::find_if(items.rbegin(), items.rend(),
                                   [&](const TMyShellItem& item) { return item.root == root; });
    // With no item picked, new items go right after this root's last item: in [x, r, r, y] the
    // last r is at index 2, and rend() minus its reverse iterator gives 3.
    const size_t fallback = last == items.rend() ? items.size() : size_t(items.rend() - last);
    return replaceItems(items, old, itemsOf(found), fallback);
}

} // namespace lorvanta
