/*
 * Finds installed applications for the launcher's index. applicationFolders adds Flatpak and Snap
 * export folders to the XDG application folders, skipping any folder already present under another
 * spelling. discoverApplications walks all folders with a single AppWalk, so a desktop-file id
 * seen earlier hides later files with the same id. Each readable entry that listedEntry admits
 * becomes one item, described by describeApplication, followed by one item for each usable action.
 * Translations are chosen from the most specific locale tag down to the bare language.
 */
#include "apps.h"

#include "core/text/programsearch.h"
#include "core/util/xdgdirs.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace lorvanta {

namespace {

// Deep enough for any real menu; stops a tree that keeps going.
constexpr int kMaxDepth = 16;

// NotShowIn is checked first and wins, so a desktop named in both NotShowIn and OnlyShowIn hides
// the entry. With desktops "GNOME:Unity" and OnlyShowIn=Unity; the entry is shown.
bool shownOnDesktop(const DesktopEntry& e, const QStringList& desktops) {
    for (const QString& d : desktops)
        if (e.notShowIn.contains(d)) return false;
    if (e.onlyShowIn.isEmpty()) return true;
    for (const QString& d : desktops)
        if (e.onlyShowIn.contains(d)) return true;
    return false;
}

bool tryExecFound(const QString& tryExec, const QStringList& searchPath) {
    // Without TryExec there is nothing to check. A bare name is looked up on the search path; a
    // value containing a slash must be an absolute path to an executable file, so "bin/tool"
    // fails.
    if (tryExec.isEmpty()) return true;
    if (!tryExec.contains(u'/')) return !findProgram(tryExec, searchPath).isEmpty();
    const QFileInfo fi(tryExec);
    return fi.isAbsolute() && fi.isFile() && fi.isExecutable();
}

// GNOME's panels and KDE's modules hide from the menu (NoDisplay) yet are
// what the desktop's settings program shows.
bool settingsModule(const DesktopEntry& e) {
    if (QFileInfo(e.file).fileName().startsWith(u"kcm_")) return true;
    for (const QString& c : e.categories)
        if (c == u"X-GNOME-Settings-Panel" || c.startsWith(u"X-KDE-settings")) return true;
    return false;
}

using FolderKey = std::pair<dev_t, ino_t>;

// One walk over all folders: the ids seen so far and the items made.
class AppWalk {
public:
    explicit AppWalk(const AppDiscovery& context) : context_(context) {}

    void walkTop(const QString& folder) {
        std::set<FolderKey> onPath;
        walk(folder, QString(), onPath, 0);
    }
    std::vector<TMyShellItem> take() { return std::move(items_); }

private:
    void walk(const QString& folder, const QString& rel, std::set<FolderKey>& onPath, int depth) {
        struct stat st {};
        // A folder that cannot be stat'ed, or that lies more than kMaxDepth levels below the top,
        // is skipped together with everything beneath it.
        if (depth > kMaxDepth || ::stat(QFile::encodeName(folder).constData(), &st) != 0) return;
        const FolderKey key{st.st_dev, st.st_ino};
        if (!onPath.insert(key).second) return; // a link back to a folder above
        const QDir dir(folder);
        for (const QString& name :
             dir.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name))
            addEntry(dir.filePath(name), rel, name);
        for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            walk(dir.filePath(sub), rel.isEmpty() ? sub : rel + u'/' + sub, onPath, depth + 1);
        // The key is removed on the way back up, so a folder reached again through a sibling path
        // is still walked; only a loop along the current path is cut.
        onPath.erase(key);
    }

    void addEntry(const QString& file, const QString& rel, const QString& name) {
        // The id is the path below the top folder with "/" turned into "-": games/chess.desktop
        // becomes games-chess.desktop.
        QString id = rel.isEmpty() ? name : rel + u'/' + name;
        id.replace(u'/', u'-');
        if (seenIds_.contains(id)) return;
        const std::optional<DesktopEntry> e = readDesktopEntry(file);
        if (!e) return; // an unreadable file does not hide the id further down
        // An entry that was read but is not listed (Hidden, NoDisplay, another desktop) still
        // claims its id, so a copy further down cannot bring it back.
        seenIds_.insert(id);
        if (!listedEntry(*e, context_)) return;
        const QStringList locales = context_.locales();
        TMyShellItem item;
        item.name = localizedValue(e->translations, QStringLiteral("Name"), e->name, locales);
        if (item.name.isEmpty()) return;
        item.path = file;
        describeApplication(*e, locales, item);
        // Settings panels get their own root and a fixed title, and their actions are not added.
        if (context_.pick == AppDiscovery::Pick::SettingsPanels) {
            item.root = QStringLiteral("rfSettings");
            item.title = QStringLiteral("System settings");
            items_.push_back(std::move(item));
            return;
        }
        item.root = QString::fromUtf16(kApplicationsRoot);
        // With neither Comment nor GenericName, the title is the folder path below the top, or
        // "Applications" for a file at the top level.
        if (item.title.isEmpty()) item.title = rel.isEmpty() ? QStringLiteral("Applications") : rel;
        std::vector<TMyShellItem> actions = applicationActions(*e, item, locales);
        items_.push_back(std::move(item));
        std::move(actions.begin(), actions.end(), std::back_inserter(items_));
    }

    const AppDiscovery& context_;
    QSet<QString> seenIds_;
    std::vector<TMyShellItem> items_;
};

} // namespace

QStringList applicationFolders(const QProcessEnvironment& env) {
    return xdgApplicationFolders(env);
}

QStringList storeExportRoots(const QProcessEnvironment& env) {
    return {xdgDataHome(env) + QStringLiteral("/flatpak/exports/share"),
            QStringLiteral("/var/lib/flatpak/exports/share"),
            QStringLiteral("/var/lib/snapd/desktop")};
}

QStringList applicationFolders(const QProcessEnvironment& env, const QStringList& exportRoots) {
    QStringList folders = applicationFolders(env);
    // The same folder may be named another way ("/a//b/", or through a link).
    QSet<QString> known;
    const auto sameAs = [](const QString& folder) {
        // canonicalFilePath is empty for a folder that does not exist; the cleaned spelling is
        // used instead, so "/a//b/" and "/a/b" still match.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
    };
    for (const QString& f : folders)
        known.insert(sameAs(f));
    for (const QString& root : exportRoots) {
        const QString folder = QDir::cleanPath(root + QStringLiteral("/applications"));
        // Only absolute export folders that exist are added, each once, after the XDG folders.
        if (!QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir()) continue;
        if (!known.contains(sameAs(folder))) folders.append(folder);
        known.insert(sameAs(folder));
    }
    return folders;
}

QStringList currentDesktops(const QProcessEnvironment& env) {
    // Empty parts are dropped, so an unset variable gives no desktops; then only entries without
    // OnlyShowIn are shown.
    return env.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(u':', Qt::SkipEmptyParts);
}

QString messagesLocale(const QProcessEnvironment& env) {
    // The first variable that is set decides: LC_ALL=C with LANG=de_DE gives no locale at all,
    // because C and POSIX mean untranslated.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString v = env.value(QString::fromLatin1(var));
        if (v.isEmpty()) continue;
        return v == u"C" || v == u"POSIX" || v.startsWith(u"C.") ? QString() : v;
    }
    return {};
}

QStringList preferredLanguages(const QProcessEnvironment& env) {
    return env.value(QStringLiteral("LANGUAGE")).split(u':', Qt::SkipEmptyParts);
}

QString localizedValue(const QHash<QString, QString>& translations, const QString& key,
                       const QString& plain, const QStringList& locales) {
    for (const QString& locale : locales) {
        // ll_CC.ENCODING@MODIFIER: the encoding never takes part in the match.
        QString rest = locale;
        QString modifier;
        if (const qsizetype at = rest.indexOf(u'@'); at >= 0) {
            modifier = rest.sliced(at);
            rest.truncate(at);
        }
        if (const qsizetype dot = rest.indexOf(u'.'); dot >= 0) rest.truncate(dot);
        const QString lang = rest.section(u'_', 0, 0);
        QStringList tags;
        // Tags run from most to least specific: "sr_RS@latin" tries sr_RS@latin, sr_RS, sr@latin
        // and then sr, while "de.UTF-8" tries only de.
        if (rest != lang) {
            if (!modifier.isEmpty()) tags << rest + modifier;
            tags << rest;
        }
        if (!modifier.isEmpty()) tags << lang + modifier;
        tags << lang;
        for (const QString& tag : tags) {
            const QString v = translations.value(key + u'[' + tag + u']');
            // An empty tag, from a locale beginning with "_" or "@", never matches, and an empty
            // translation falls through to the next tag.
            if (!tag.isEmpty() && !v.isEmpty()) return v;
        }
    }
    return plain;
}

QString localizedName(const DesktopEntry& entry, const QString& locale) {
    return localizedValue(entry.translations, QStringLiteral("Name"), entry.name, {locale});
}

namespace {

// A description line: a value's line breaks and tabs become blanks.
QString oneLine(QString text) {
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control) c = u' ';
    return text.simplified();
}

} // namespace

void describeApplication(const DesktopEntry& entry, const QStringList& locales,
                         TMyShellItem& item) {
    const QString comment = oneLine(
        localizedValue(entry.translations, QStringLiteral("Comment"), entry.comment, locales));
    const QString generic = oneLine(localizedValue(
        entry.translations, QStringLiteral("GenericName"), entry.genericName, locales));
    // Comment is preferred over GenericName as the title; with neither, item.title keeps whatever
    // the caller set.
    if (!comment.isEmpty())
        item.title = comment;
    else if (!generic.isEmpty())
        item.title = generic;
    const QString translatedKeywords =
        localizedValue(entry.translations, QStringLiteral("Keywords"), QString(), locales);
    // Translated keywords replace the plain keyword list rather than adding to it.
    QStringList words =
        translatedKeywords.isEmpty() ? entry.keywords : desktopListValue(translatedKeywords);
    // The generic name and the program's name are added as terms, so Exec=env X=1 /usr/bin/editor
    // %U adds "editor".
    words << generic << execProgramName(entry.exec);
    QStringList terms;
    for (const QString& w : std::as_const(words)) {
        const QString t = oneLine(w).toLower();
        // Each term is made one line, lowercased and kept only once, in first-seen order; the
        // terms are joined by line feeds.
        if (!t.isEmpty() && !terms.contains(t)) terms << t;
    }
    item.terms = terms.join(u'\n');
}

std::vector<TMyShellItem> applicationActions(const DesktopEntry& entry, const TMyShellItem& app,
                                             const QStringList& locales) {
    std::vector<TMyShellItem> out;
    for (const DesktopAction& a : entry.actions) {
        const QString name =
            oneLine(localizedValue(a.translations, QStringLiteral("Name"), a.name, locales));
        const QByteArray identifier = desktopActionIdentifier(a.id);
        // An action is left out if it has no name, no Exec line, or an id that
        // desktopActionIdentifier rejects.
        if (name.isEmpty() || a.exec.trimmed().isEmpty() || identifier.isEmpty()) continue;
        TMyShellItem item;
        // The item is named after the app and the action, as in "Files: New Window", shares the
        // app's file, root and title, and keeps the action in ps.
        item.name = app.name + QStringLiteral(": ") + name;
        item.path = app.path;
        item.root = app.root;
        item.title = app.title;
        item.ps = identifier;
        item.terms = execProgramName(a.exec).toLower();
        out.push_back(std::move(item));
    }
    return out;
}

bool listedEntry(const DesktopEntry& e, const AppDiscovery& context) {
    if (e.type != u"Application" || e.hidden || !shownOnDesktop(e, context.desktops)) return false;
    if (context.pick == AppDiscovery::Pick::SettingsPanels) {
        // In settings mode, a NoDisplay entry counts only as a kcm_ file or with a settings-panel
        // category; a visible entry also counts through the Settings category.
        const bool panel =
            settingsModule(e) || (!e.noDisplay && e.categories.contains(u"Settings"));
        if (!panel) return false;
    } else if (e.noDisplay) {
        return false;
    }
    return tryExecFound(e.tryExec, context.searchPath);
}

std::vector<TMyShellItem> discoverApplications(const QStringList& folders,
                                               const AppDiscovery& context) {
    AppWalk walk(context);
    // Folders are walked in the given order and share one set of seen ids, so the earlier folder
    // wins when an id repeats.
    for (const QString& f : folders)
        walk.walkTop(f);
    return walk.take();
}

} // namespace lorvanta
