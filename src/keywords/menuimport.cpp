/*
 * Turns the desktop entries found by the index's application discovery into candidate keywords for
 * the selection page. menuImportPlan reads the folders and filters from the environment.
 * collectMenuEntries then filters, de-duplicates, labels and sorts the entries without touching
 * the store. markExistingMenuEntries prefixes the entries a store keyword already launches, and
 * toSelectionEntry moves each entry's record into an unchecked page line, consuming the entry.
 */
#include "menuimport.h"

#include "core/keywords/keywordstore.h"
#include "core/text/desktopentry.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace lorvanta {

namespace {

// The freedesktop main categories under the names the desktops' menus give
// their folders.
QString categoryFolder(const QStringList& categories) {
    static const QList<std::pair<QString, QString>> names = {
        {QStringLiteral("AudioVideo"), QStringLiteral("Sound & Video")},
        {QStringLiteral("Audio"), QStringLiteral("Sound & Video")},
        {QStringLiteral("Video"), QStringLiteral("Sound & Video")},
        {QStringLiteral("Development"), QStringLiteral("Programming")},
        {QStringLiteral("Education"), QStringLiteral("Education")},
        {QStringLiteral("Game"), QStringLiteral("Games")},
        {QStringLiteral("Graphics"), QStringLiteral("Graphics")},
        {QStringLiteral("Network"), QStringLiteral("Internet")},
        {QStringLiteral("Office"), QStringLiteral("Office")},
        {QStringLiteral("Science"), QStringLiteral("Science")},
        {QStringLiteral("Settings"), QStringLiteral("Settings")},
        {QStringLiteral("System"), QStringLiteral("System Tools")},
        {QStringLiteral("Utility"), QStringLiteral("Accessories")},
    };
    // The entry's own category order decides, not the table's. For Categories
    // ["Utility","Network"] the result is "Accessories", because "Utility" is met first; no known
    // category gives an empty string.
    for (const QString& c : categories)
        for (const auto& [category, folder] : names)
            if (c == category) return folder;
    return {};
}

// The applications folder that holds `file`, and the file's path below it.
QString relativeToFolders(const QString& file, const QStringList& folders) {
    for (const QString& folder : folders) {
        // A slash is appended so that the folder "/usr/share/app" cannot match
        // "/usr/share/applications/x.desktop" by prefix alone.
        const QString root = folder.endsWith(u'/') ? folder : folder + u'/';
        if (file.startsWith(root)) return file.mid(root.size());
    }
    // A file under none of the folders keeps only its file name, which has no "/" and so gives no
    // folder hint.
    return QFileInfo(file).fileName();
}

QString asciiLower(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
    return out;
}

} // namespace

QString StartMenuKeywordName(const QString& name) {
    if (name.contains(u':') || name.contains(u'/') || name.contains(u'\\'))
        return QStringLiteral("new...");
    return QString(name).remove(u' ').toLower();
}

MenuImportPlan menuImportPlan(const QProcessEnvironment& env) {
    MenuImportPlan plan;
    plan.folders = applicationFolders(env, storeExportRoots(env));
    plan.discovery.locale = messagesLocale(env);
    plan.discovery.languages = preferredLanguages(env);
    plan.discovery.desktops = currentDesktops(env);
    plan.discovery.searchPath = env.value(QStringLiteral("PATH")).split(u':', Qt::SkipEmptyParts);
    return plan;
}

std::vector<MenuImportEntry> collectMenuEntries(const MenuImportPlan& plan) {
    std::vector<MenuImportEntry> entries;
    QSet<QString> seen; // name and Exec line of the entries listed
    for (const TMyShellItem& item : discoverApplications(plan.folders, plan.discovery)) {
        if (!desktopActionOf(item.ps).isEmpty()) continue; // an action row
        const auto entry = readDesktopEntry(item.path);
        if (!entry || entry->exec.trimmed().isEmpty()) continue;
        const QString lowerPath = item.path.toLower(), lowerName = item.name.toLower();
        if (lowerPath.contains(u"uninsta") || lowerPath.contains(u"readme") ||
            lowerName.contains(u"uninsta") || lowerName.contains(u"readme"))
            continue;
        // Two entries count as one when their lower-cased names and split Exec arguments match, so
        // a program listed in two folders shows once. The first one in discovery order is kept.
        const QString key = lowerName + u'\n' + execArguments(entry->exec).join(u'\n');
        if (seen.contains(key)) continue;
        seen.insert(key);

        MenuImportEntry e;
        const QString relative = relativeToFolders(item.path, plan.folders);
        e.entryFile = item.path;
        // The id is the path below the applications folder with "/" turned into "-":
        // "kde/kate.desktop" gives "kde-kate.desktop".
        e.entryId = QString(relative).replace(u'/', u'-');
        e.hint = categoryFolder(entry->categories);
        // Without a known category the subfolder path becomes the hint: "games/chess.desktop"
        // gives "games". An entry lying directly in the folder keeps an empty hint.
        if (e.hint.isEmpty() && relative.contains(u'/'))
            e.hint = relative.left(relative.lastIndexOf(u'/'));
        e.text = item.name;
        e.record = std::make_unique<TExeWord>();
        e.record->keywords = StartMenuKeywordName(item.name);
        e.record->comment = item.name;
        e.record->command = item.path;
        entries.push_back(std::move(e));
    }
    std::stable_sort(
        entries.begin(), entries.end(), [](const MenuImportEntry& a, const MenuImportEntry& b) {
            // Entries with a hint come before those without. After that the key is hint, "/",
            // name: hint "Games" with name "Chess" compares as "games/chess". The stable sort
            // keeps discovery order for equal keys.
            if (a.hint.isEmpty() != b.hint.isEmpty()) return b.hint.isEmpty();
            return asciiLower(a.hint + u'/' + a.text) < asciiLower(b.hint + u'/' + b.text);
        });
    return entries;
}

void markExistingMenuEntries(std::vector<MenuImportEntry>& entries, const KeywordStore& store) {
    QSet<QString> commands;
    for (const TExeWord* w : store.all())
        commands.insert(w->command);
    for (MenuImportEntry& e : entries) {
        const bool existing = commands.contains(e.entryFile) || commands.contains(e.entryId);
        // The "* " prefix is added or removed only when the mark changes, so calling again after
        // the store changed neither doubles nor loses it.
        if (existing && !e.existing) e.text = QStringLiteral("* ") + e.text;
        if (!existing && e.existing) e.text = e.text.mid(2);
        e.existing = existing;
    }
}

SelectionEntry toSelectionEntry(MenuImportEntry&& entry) {
    SelectionEntry s;
    s.text = std::move(entry.text);
    s.hint = std::move(entry.hint);
    // Only text, hint and record carry over. keywordUid stays 0, so checkedKeywords passes these
    // lines over.
    s.checked = false;
    s.record = std::move(entry.record);
    return s;
}

} // namespace lorvanta
