/*
 * Lists the desktop entries that store folders export, writes them to "uwp.csv", and keeps a
 * folder of shortcut copies and an "index.dat" of name=identifier pairs in step with that list.
 * SyncStoreApps runs the whole pass: it loads the index, rewrites the CSV from listStoreApps, and
 * reads the CSV back line by line through a Sync object. Sync keeps a pair whose identifier is
 * unchanged, replaces one whose identifier changed, adds new ones, and at the end prunes pairs and
 * shortcut files that the run did not see. Names are compared case-folded throughout, for pairs
 * and for shortcut file names alike.
 */
#include "storeapps.h"

#include "core/ini/atomicfile.h"
#include "core/ini/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

namespace lorvanta {

namespace {

// Matched against the cleaned folder path, so a trailing slash or a doubled slash in a configured
// folder still matches.
constexpr char16_t kFlatpakTail[] = u"/flatpak/exports/share/applications";
constexpr char16_t kSnapTail[] = u"/snapd/desktop/applications";
// Appended as the last line of a shortcut's entry group; shortcutText drops any line already
// starting with it, so the key appears once.
constexpr char16_t kAppIdKey[] = u"X-Lorvanta-AppId=";
// A file name takes 255 bytes; ".desktop" needs eight of them.
constexpr qsizetype kMaxShortcutNameBytes = 247;

// The returned word becomes the identifier's prefix, as in "flatpak!x.desktop"; an empty result
// means the folder is no store folder.
QString storeSource(const QString& folder) {
    const QString f = QDir::cleanPath(folder);
    if (f.endsWith(kFlatpakTail)) return QStringLiteral("flatpak");
    if (f.endsWith(kSnapTail)) return QStringLiteral("snap");
    return {};
}

// Line breaks in a name would split its "uwp.csv" and "index.dat" lines.
QString oneLine(QString name) {
    // Control characters include LF, CR and TAB, so "Foo\nBar" becomes "Foo Bar".
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control) c = u' ';
    return name.trimmed();
}

QString quoted(QString field) {
    // Doubles embedded quotes, the form splitQuotedFields undoes: a"b is written as "a""b".
    field.replace(u'"', QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

bool heldEarlier(const QStringList& folders, qsizetype before, const QString& id) {
    for (qsizetype i = 0; i < before; ++i)
        if (QFileInfo::exists(folders[i] + u'/' + id)) return true;
    return false;
}

// The lines of a text file, with or without CR before each LF.
QStringList fileLines(QFile& file) {
    // CRLF files written by formatIndex and formatStoreAppsCsv read back as plain lines. Their
    // final CRLF leaves one empty last line, which loadIndex and Sync::line both skip.
    QStringList lines = decodeText(file.readAll()).split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r')) line.chop(1);
    return lines;
}

// One line of "index.dat": the name shown to the user and the identifier "source!file".
struct Pair {
    QString name;
    QString identifier;
};
using Pairs = std::vector<Pair>;

// Case folding makes "Firefox" and "FIREFOX" count as the same name.
QString folded(const QString& name) {
    return name.toCaseFolded();
}

// "index.dat": nothing when it is there but cannot be read.
std::optional<Pairs> loadIndex(const QString& file) {
    QFile f(file);
    // A missing index is a first run and yields an empty list, while an unreadable one yields
    // nullopt, so SyncStoreApps can tell the two apart.
    if (!f.exists()) return Pairs();
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    Pairs pairs;
    for (const QString& line : fileLines(f)) {
        const qsizetype eq = line.indexOf(u'=');
        // The line splits at its first '=', so a name cannot hold '=' (Sync::line strips it) while
        // an identifier may. Lines without '=' or with an empty name are skipped.
        if (eq > 0) pairs.push_back({line.first(eq), line.sliced(eq + 1)});
    }
    return pairs;
}

QString formatIndex(const Pairs& pairs) {
    QString text;
    for (const Pair& p : pairs)
        text += p.name + u'=' + p.identifier + u"\r\n";
    return text;
}

// The [Desktop Entry] group of an exported entry, with the app's
// identifier, then its [Desktop Action ...] groups (the app's other ways to
// start, such as "New Window").
QByteArray shortcutText(const QString& entryFile, const QString& identifier) {
    QFile f(entryFile);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString entry, actions;
    // Before lasts until the first "[Desktop Entry]" header; lines ahead of it are dropped. After
    // that, each header switches to Action for "[Desktop Action ...]" and to Other for any other
    // group, whose lines are dropped too.
    enum class Group { Before, Entry, Action, Other } group = Group::Before;
    for (const QString& line : fileLines(f)) {
        if (line.startsWith(u'[')) {
            const QString name = line.trimmed();
            if (group == Group::Before)
                group = name == u"[Desktop Entry]" ? Group::Entry : Group::Before;
            else
                group = name.startsWith(u"[Desktop Action ") ? Group::Action : Group::Other;
        }
        if (group == Group::Entry && !line.startsWith(kAppIdKey))
            entry += line + u'\n';
        else if (group == Group::Action)
            actions += line + u'\n';
    }
    // A file without an entry group gives empty bytes. Callers treat that as failure: line() adds
    // no pair, and refresh() leaves the old copy in place.
    if (entry.isEmpty()) return {};
    // Collapses trailing blank lines to one line end, so "Name=X\n\n\n" becomes "Name=X\n". The
    // separator below then puts exactly one blank line between the groups.
    for (QString* text : {&entry, &actions})
        while (text->endsWith(u"\n\n"))
            text->chop(1);
    entry += kAppIdKey + identifier + u'\n';
    if (!actions.isEmpty()) entry += u'\n' + actions;
    return entry.toUtf8();
}

bool stopping(const StoreAppContext& ctx) {
    // Only a flag poll between CSV lines, so a relaxed load is enough.
    return ctx.stop != nullptr && ctx.stop->load(std::memory_order_relaxed);
}

// Deletes only a folder that lies below the data folder, so that a wrong
// path can never take anything else with it.
void removeInsideDataFolder(const QString& folder, const QString& dataFolder) {
    // canonicalFilePath resolves links and is empty for a missing path, so the function deletes
    // nothing when either folder is missing.
    const QString target = QFileInfo(folder).canonicalFilePath();
    QString data = QFileInfo(dataFolder).canonicalFilePath();
    if (target.isEmpty() || data.isEmpty()) return;
    // With the slash added, a sibling such as ".../data2" does not count as inside ".../data", and
    // the data folder itself never matches.
    if (!data.endsWith(u'/')) data += u'/';
    if (target.startsWith(data)) QDir(target).removeRecursively();
}

void deleteFiles(const QDir& dir) {
    // Only files, hidden ones included, are deleted. That takes "index.dat" and "uwp.csv" with
    // them, so a flush starts from an empty index.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(name));
}

// One run over "uwp.csv": keeps, replaces and adds pairs and shortcuts.
class Sync {
public:
    // entries_ maps each identifier to its exported entry file, for the shortcut text. Sync keeps
    // a reference to dir, so dir must outlive it.
    Sync(const QDir& dir, Pairs pairs, const std::vector<StoreApp>& apps)
        : dir_(dir), pairs_(std::move(pairs)) {
        for (const StoreApp& a : apps)
            entries_.insert(a.identifier, a.entryFile);
    }

    void line(const QString& csvLine) {
        const QStringList fields = splitQuotedFields(csvLine, u';');
        // Requires exactly one '!', the "source!file" form that listStoreApps builds. The CSV
        // header's "AppID" fails this test and is skipped.
        if (fields.size() < 2 || fields[1].count(u'!') != 1) return;
        // '=' is stripped because loadIndex splits at the first '='; "A=B" is stored as "AB".
        const QString name = fields[0].trimmed().remove(u'=');
        const QString& identifier = fields[1];
        if (name.isEmpty()) return;
        const auto old = std::find_if(pairs_.begin(), pairs_.end(), [&](const Pair& p) {
            return folded(p.name) == folded(name);
        });
        // Same name and same identifier: the pair stays, is marked seen, and its copy is brought
        // up to date.
        if (old != pairs_.end() && old->identifier == identifier) {
            present_.insert(folded(name));
            refresh(shortcutPath(name), identifier);
            return;
        }
        // A changed identifier drops the old pair and file. Two apps whose names fold alike share
        // one shortcut file, and the later CSV line replaces the earlier one.
        if (old != pairs_.end()) pairs_.erase(old);
        const QString file = shortcutPath(name);
        QFile::remove(file);
        // Only a shortcut that is there counts, so a failed one is tried again next time.
        const QByteArray text = shortcutText(entries_.value(identifier), identifier);
        if (text.isEmpty() || !writeFileAtomically(file, text).ok()) return;
        pairs_.push_back({name, identifier});
        present_.insert(folded(name));
    }

    // Drops the pairs not seen in this run, then the shortcuts of no pair.
    void prune() {
        // Files are matched by their derived file names, because storeShortcutFileName replaces
        // '/' and truncates. Any other "*.desktop" file, including one placed by hand, is deleted.
        std::erase_if(pairs_, [&](const Pair& p) { return !present_.contains(folded(p.name)); });
        QSet<QString> kept;
        for (const Pair& p : pairs_)
            kept.insert(folded(storeShortcutFileName(p.name)));
        for (const QString& file : dir_.entryList({QStringLiteral("*.desktop")}, QDir::Files))
            if (!kept.contains(folded(file))) QFile::remove(dir_.filePath(file));
    }

    const Pairs& pairs() const { return pairs_; }

private:
    // An update of the app may change its Exec or Icon lines: the copy
    // follows, or it would start what is no longer installed.
    void refresh(const QString& file, const QString& identifier) const {
        const QByteArray text = shortcutText(entries_.value(identifier), identifier);
        if (text.isEmpty()) return;
        QFile current(file);
        // An unchanged copy is left untouched; a missing or unreadable copy is rewritten.
        if (current.open(QIODevice::ReadOnly) && current.readAll() == text) return;
        writeFileAtomically(file, text);
    }

    QString shortcutPath(const QString& name) const {
        return dir_.filePath(storeShortcutFileName(name));
    }

    const QDir& dir_;
    Pairs pairs_;
    QHash<QString, QString> entries_; // identifier -> exported entry
    // Holds the names confirmed in this run; prune drops every pair whose name is not here.
    QSet<QString> present_;           // folded names
};

} // namespace

bool isStoreAppFolder(const QString& applicationsFolder) {
    return !storeSource(applicationsFolder).isEmpty();
}

// Only store folders are listed, but every folder in the list counts for shadowing. Entries come
// in folder order and, within each folder, sorted by file name.
std::vector<StoreApp> listStoreApps(const QStringList& applicationFolders,
                                    const AppDiscovery& discovery) {
    std::vector<StoreApp> apps;
    for (qsizetype i = 0; i < applicationFolders.size(); ++i) {
        const QString source = storeSource(applicationFolders[i]);
        if (source.isEmpty()) continue;
        const QDir dir(applicationFolders[i]);
        for (const QString& id :
             dir.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
            if (heldEarlier(applicationFolders, i, id)) continue;
            const std::optional<DesktopEntry> e = readDesktopEntry(dir.filePath(id));
            // Entries that fail to read, or that listedEntry rejects for this discovery, are
            // skipped.
            if (!e || !listedEntry(*e, discovery)) continue;
            const QString name = oneLine(localizedValue(e->translations, QStringLiteral("Name"),
                                                        e->name, discovery.locales()));
            if (!name.isEmpty()) apps.push_back({name, source + u'!' + id, dir.filePath(id)});
        }
    }
    return apps;
}

// The header row is "Name";"AppID", with CRLF line ends; toUtf8 adds no BOM.
QByteArray formatStoreAppsCsv(const std::vector<StoreApp>& apps) {
    QString text =
        quoted(QStringLiteral("Name")) + u';' + quoted(QStringLiteral("AppID")) + u"\r\n";
    for (const StoreApp& a : apps)
        text += quoted(a.name) + u';' + quoted(a.identifier) + u"\r\n";
    return text.toUtf8();
}

QStringList splitQuotedFields(const QString& line, QChar separator) {
    QStringList fields;
    QString field;
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // Inside quotes, a doubled quote becomes one literal quote. Any other quote toggles the
        // quoted state, even in the middle of a field.
        if (c == u'"' && inQuotes && i + 1 < line.size() && line[i + 1] == u'"') {
            field += c;
            ++i;
        } else if (c == u'"') {
            inQuotes = !inQuotes;
        } else if (c == separator && !inQuotes) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // Always at least one field; an empty line yields one empty field. Example: "a""b";"c" gives
    // a"b and c.
    fields << field;
    return fields;
}

QString storeShortcutFileName(const QString& name) {
    QString base = name;
    for (QChar& c : base)
        if (c == u'/' || c.category() == QChar::Other_Control) c = u'_';
    // Characters are cut until the UTF-8 form fits in 247 bytes, and a low surrogate is cut
    // together with its high half. A 300-letter ASCII name keeps 247 letters, for 255 bytes once
    // ".desktop" is added.
    while (base.toUtf8().size() > kMaxShortcutNameBytes)
        base.chop(base.size() >= 2 && base.back().isLowSurrogate() ? 2 : 1);
    return base + QStringLiteral(".desktop");
}

QString SyncStoreApps(const QString& appsFolder, bool flush, bool remove,
                      const StoreAppContext& ctx) {
    // Removal deletes the whole folder, only inside the data folder, and reports no pairs.
    if (remove) {
        removeInsideDataFolder(appsFolder, ctx.dataFolder);
        return QStringLiteral("0");
    }
    const QDir dir(appsFolder);
    if (flush) deleteFiles(dir);
    const QString indexFile = dir.filePath(QStringLiteral("index.dat"));
    std::optional<Pairs> loaded = loadIndex(indexFile);
    // An unreadable index stops the run before anything is created, written or deleted.
    if (!loaded) return QStringLiteral("0");
    const qsizetype loadedCount = qsizetype(loaded->size());
    // Only the last folder: a data folder that is missing (a home that does
    // not exist) is reported at start and never made here.
    QDir().mkdir(appsFolder);
    const QString csvFile = dir.filePath(QStringLiteral("uwp.csv"));
    // The old list goes first, so a failed write leaves no earlier CSV behind. On failure the
    // loaded count is returned and the index and shortcuts stay as they were.
    QFile::remove(csvFile);
    const std::vector<StoreApp> apps = listStoreApps(ctx.applicationFolders, ctx.discovery);
    QFile csv(csvFile);
    if (!writeFileAtomically(csvFile, formatStoreAppsCsv(apps)).ok() ||
        !csv.open(QIODevice::ReadOnly))
        return QString::number(loadedCount);

    Sync sync(dir, std::move(*loaded), apps);
    bool stopped = false;
    for (const QString& line : fileLines(csv)) {
        // A stop ends the loop and skips prune, so pairs on lines not yet reached are not dropped.
        // The index still records what was done up to that point.
        if ((stopped = stopping(ctx))) break;
        sync.line(line);
    }
    if (!stopped) sync.prune();
    writeFileAtomically(indexFile, encodeUtf8WithBom(formatIndex(sync.pairs())));
    return QString::number(sync.pairs().size());
}

} // namespace lorvanta
