/*
 * Finds icon files by reading icon theme folders directly. find() walks the set theme and its
 * Inherits ancestors depth first, then hicolor, and in each theme picks the folder whose size
 * range lies nearest the wanted pixels; after that it tries the unthemed folders. Parsed
 * index.theme files and folder listings are cached in themes_ and listings_, so each is read once
 * until forgetFolders() drops them. find() and forgetFolders() hold mutex_, and the helpers
 * theme(), holds() and findIn() run under that lock. The static helpers read or set QIcon's own
 * theme settings.
 */
#include "iconthemefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <climits>

namespace lorvanta {

using namespace Qt::StringLiterals;

namespace {

// Depth of Inherits chains followed; real themes use two or three.
constexpr int kMaxInheritDepth = 8;
// The only file types probed; an icon with another extension is never found.
const QString kExtensions[] = {u".png"_s, u".svg"_s, u".xpm"_s};

// The groups of an index.theme file: group name -> key -> value.
QHash<QString, QHash<QString, QString>> readIndex(const QString& file) {
    QHash<QString, QHash<QString, QString>> groups;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return groups;
    QString group;
    // Lines are split on '\n' only; trimming also removes a trailing '\r'.
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Keys that come before any [group] header go to the group with the empty name.
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // A line without '=', or one starting with it, is ignored; a repeated key keeps its last
        // value.
        if (eq > 0) groups[group].insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return groups;
}

// Splits a comma list and drops blank items: "a, ,b," gives a and b.
QStringList listValue(const QString& value) {
    QStringList out;
    for (const QString& item : value.split(u',', Qt::SkipEmptyParts))
        if (const QString t = item.trimmed(); !t.isEmpty()) out << t;
    return out;
}

} // namespace

// How far the folder's pixel range lies from the wanted size, 0 when it fits, with sizes
// multiplied by the scale: Fixed 24 at scale 2 for 32 pixels gives |48 − 32| = 16.
int IconThemeFiles::Folder::distance(int pixels) const {
    switch (type) {
    case Type::Fixed:
        return std::abs(size * scale - pixels);
    case Type::Scalable:
        if (pixels < minSize * scale) return minSize * scale - pixels;
        if (pixels > maxSize * scale) return pixels - maxSize * scale;
        return 0;
    case Type::Threshold:
        // A Threshold folder of size 22 and threshold 2 fits 20 to 24; for 19 it answers MinSize −
        // 19, which is 3 with the default MinSize of 22.
        if (pixels < (size - threshold) * scale) return minSize * scale - pixels;
        if (pixels > (size + threshold) * scale) return pixels - maxSize * scale;
        return 0;
    }
    // Only reached for a type outside the enum; INT_MAX keeps such a folder from ever being
    // chosen.
    return INT_MAX;
}

IconThemeFiles::IconThemeFiles(QString theme, QStringList searchPaths, QStringList unthemed)
    : theme_(std::move(theme)), searchPaths_(std::move(searchPaths)),
      unthemed_(std::move(unthemed)) {}

IconThemeFiles::~IconThemeFiles() = default;

// Acts only when QIcon has no theme or only hicolor; the first theme in this list that has an
// index.theme under a QIcon search path becomes QIcon's theme.
void IconThemeFiles::chooseThemeWhenNoneIsSet() {
    const QString current = QIcon::themeName();
    if (!current.isEmpty() && current != u"hicolor") return;
    for (const QString& theme :
         {u"Adwaita"_s, u"breeze"_s, u"Papirus"_s, u"elementary"_s, u"gnome"_s, u"Tango"_s})
        for (const QString& base : QIcon::themeSearchPaths())
            if (QFileInfo::exists(base + u'/' + theme + u"/index.theme"_s)) {
                QIcon::setThemeName(theme);
                return;
            }
}

// Takes QIcon's settings once: its theme name (or its fallback theme when none is set), its search
// paths, and its fallback paths plus /usr/share/pixmaps. Later changes to QIcon are not followed.
std::unique_ptr<IconThemeFiles> IconThemeFiles::fromApplication() {
    QString name = QIcon::themeName();
    if (name.isEmpty()) name = QIcon::fallbackThemeName();
    QStringList unthemed = QIcon::fallbackSearchPaths();
    unthemed << u"/usr/share/pixmaps"_s;
    return std::make_unique<IconThemeFiles>(name, QIcon::themeSearchPaths(), unthemed);
}

// Parses each name once. Every search path that holds a folder of that name becomes a root, and
// the first index.theme found supplies Inherits and the folders. A name without an index.theme is
// cached as null, so it is not looked up again and is skipped.
const IconThemeFiles::Theme* IconThemeFiles::theme(const QString& name) {
    if (const auto it = themes_.constFind(name); it != themes_.cend()) return it->get();
    std::shared_ptr<Theme> t;
    QString index;
    QStringList roots;
    for (const QString& base : searchPaths_) {
        const QString root = base + u'/' + name;
        if (!QFileInfo(root).isDir()) continue;
        roots << root;
        if (index.isEmpty() && QFileInfo::exists(root + u"/index.theme"_s))
            index = root + u"/index.theme"_s;
    }
    if (!index.isEmpty()) {
        const auto groups = readIndex(index);
        const auto head = groups.value(u"Icon Theme"_s);
        t = std::make_shared<Theme>();
        t->roots = roots;
        t->inherits = listValue(head.value(u"Inherits"_s));
        QStringList dirs = listValue(head.value(u"Directories"_s));
        dirs << listValue(head.value(u"ScaledDirectories"_s));
        dirs.removeDuplicates();
        for (const QString& dir : dirs) {
            const auto keys = groups.value(dir);
            Folder f;
            f.path = dir;
            f.size = keys.value(u"Size"_s).toInt();
            // A folder without a positive Size is left out, so its icons are never found.
            if (f.size <= 0) continue;
            // A Scale below 1 counts as 1; MinSize and MaxSize default to Size, and Threshold
            // defaults to 2.
            f.scale = std::max(1, keys.value(u"Scale"_s, u"1"_s).toInt());
            f.minSize = keys.value(u"MinSize"_s, QString::number(f.size)).toInt();
            f.maxSize = keys.value(u"MaxSize"_s, QString::number(f.size)).toInt();
            f.threshold = keys.value(u"Threshold"_s, u"2"_s).toInt();
            const QString type = keys.value(u"Type"_s);
            // Any other Type, including none, counts as Threshold.
            f.type = type == u"Fixed"      ? Folder::Type::Fixed
                     : type == u"Scalable" ? Folder::Type::Scalable
                                           : Folder::Type::Threshold;
            t->folders.push_back(f);
        }
    }
    themes_.insert(name, t);
    return t.get();
}

// Each folder is listed once as a set of names. A missing folder is cached as empty, so a file
// added later is seen only after forgetFolders().
bool IconThemeFiles::holds(const QString& folder, const QString& file) {
    auto it = listings_.find(folder);
    if (it == listings_.end()) {
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
        it = listings_.insert(folder, QSet<QString>(names.begin(), names.end()));
    }
    return it->contains(file);
}

// A folder is probed only when it is strictly nearer than the best so far, so among equally near
// folders the first listed is used; an exact fit returns at once.
QString IconThemeFiles::findIn(const Theme& t, const QString& name, int pixels) {
    QString best;
    int bestDistance = INT_MAX;
    for (const Folder& f : t.folders) {
        const int distance = f.distance(pixels);
        if (distance >= bestDistance) continue;
        for (const QString& root : t.roots)
            for (const QString& ext : kExtensions) {
                const QString folder = root + u'/' + f.path;
                if (!holds(folder, name + ext)) continue;
                if (distance == 0) return folder + u'/' + name + ext;
                best = folder + u'/' + name + ext;
                bestDistance = distance;
            }
    }
    return best;
}

void IconThemeFiles::forgetFolders() {
    QMutexLocker lock(&mutex_);
    themes_.clear();
    listings_.clear();
}

QString IconThemeFiles::find(const QString& name, int pixels) {
    // An empty name or one with a slash gives no file.
    if (name.isEmpty() || name.contains(u'/')) return {};
    QMutexLocker lock(&mutex_);
    // The theme and its ancestors depth first, each once, then hicolor.
    QStringList chain;
    // Inherited themes are pushed in reverse, so the first one listed is visited first. Themes
    // already in the chain, and depths past kMaxInheritDepth, are skipped, which also ends
    // inheritance cycles.
    std::vector<std::pair<QString, int>> stack{{theme_, 0}};
    while (!stack.empty()) {
        const auto [next, depth] = stack.back();
        stack.pop_back();
        if (next.isEmpty() || chain.contains(next) || depth > kMaxInheritDepth) continue;
        chain << next;
        if (const Theme* t = theme(next))
            for (auto it = t->inherits.crbegin(); it != t->inherits.crend(); ++it)
                stack.emplace_back(*it, depth + 1);
    }
    // hicolor is searched last unless the chain already holds it.
    if (!chain.contains(u"hicolor"_s)) chain << u"hicolor"_s;
    for (const QString& themeName : chain)
        if (const Theme* t = theme(themeName))
            if (QString file = findIn(*t, name, pixels); !file.isEmpty()) return file;
    // Only when every theme fails are the unthemed folders tried, by name plus extension, with no
    // size matching.
    for (const QString& folder : unthemed_)
        for (const QString& ext : kExtensions)
            if (holds(folder, name + ext)) return folder + u'/' + name + ext;
    return {};
}

} // namespace lorvanta
