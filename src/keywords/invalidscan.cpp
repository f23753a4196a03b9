#include "invalidscan.h"

#include "commands/commandtable.h"
#include "core/keywords/keywordstore.h"
#include "core/text/argsplit.h"
#include "core/text/programsearch.h"
#include "index/apps.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace lorvanta {

namespace {

// Handled by the command table, not by starting a file.
bool holdsBuiltinCommand(const QString& text) {
    const QString upper = text.toUpper();
    for (const CommandRow& row : commandTable())
        if (upper.contains(QStringView(row.name))) return true;
    return false;
}

// "https:", "mailto:", "ms-settings:" ... but not a drive letter.
bool hasScheme(const QString& text) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]+:"));
    return scheme.match(text).hasMatch() && !text.startsWith(u"file:", Qt::CaseInsensitive);
}

// "C:\...", "C:/...", "C:" and "\\server\share": a path of another system,
// which no file here can answer.
bool isForeignPath(const QString& text) {
    if (text.startsWith(u'\\')) return true;
    return text.size() >= 2 && text[0].isLetter() && text[0].unicode() < 0x80 && text[1] == u':' &&
           (text.size() == 2 || text[2] == u'\\' || text[2] == u'/');
}

// A desktop entry id ("vendor-tool.desktop") installed in one of the
// folders; a "-" of the id may stand for a sub-folder.
bool isDesktopEntryId(const QString& id, const QStringList& folders) {
    for (const QString& folder : folders) {
        if (QFileInfo::exists(folder + u'/' + id)) return true;
        for (qsizetype dash = id.indexOf(u'-'); dash > 0; dash = id.indexOf(u'-', dash + 1)) {
            QString nested = id;
            for (qsizetype i = 0; i <= dash; ++i)
                if (nested[i] == u'-') nested[i] = u'/';
            if (QFileInfo::exists(folder + u'/' + nested)) return true;
        }
    }
    return false;
}

// What the launcher would make of a path-like word: nothing (not a path),
// or whether a file or folder answers it.
enum class PathState { NotAPath, Exists, Missing };

PathState pathState(const QString& word, const TExeWord& keyword, const CommandLookup& lookup) {
    if (word.isEmpty()) return PathState::NotAPath;
    if (isForeignPath(word)) return PathState::Missing;
    QString path = word;
    if (path.startsWith(u"file:", Qt::CaseInsensitive)) {
        path = QUrl(word).toLocalFile();
        if (path.isEmpty()) return PathState::NotAPath;
    } else if (path == u"~" || path.startsWith(u"~/")) {
        if (lookup.homeFolder.isEmpty()) return PathState::NotAPath;
        path = lookup.homeFolder + path.sliced(1);
    } else if (!path.startsWith(u'/')) {
        if (!path.contains(u'/')) return PathState::NotAPath; // a bare name, see below
        // Relative to the working folder; without one nothing can be told.
        if (keyword.path.isEmpty() || !QDir::isAbsolutePath(keyword.path))
            return PathState::NotAPath;
        path = QDir(keyword.path).filePath(path);
    }
    return QFileInfo::exists(path) ? PathState::Exists : PathState::Missing;
}

// Bare names that can only be files: programs and shortcuts of other
// systems, desktop entries. Other bare names may be addresses ("google.com"),
// words a plugin takes, or documents the working folder holds later.
bool isFileLikeName(const QString& name) {
    static const QStringList endings{QStringLiteral(".desktop"), QStringLiteral(".exe"),
                                     QStringLiteral(".bat"), QStringLiteral(".cmd"),
                                     QStringLiteral(".lnk")};
    for (const QString& e : endings)
        if (name.endsWith(e, Qt::CaseInsensitive) && name.size() > e.size()) return true;
    return false;
}

bool bareNameMissing(const QString& name, const TExeWord& keyword, const CommandLookup& lookup) {
    if (name.contains(u'/') || !isFileLikeName(name)) return false;
    if (!findProgram(name, lookup.searchPath).isEmpty()) return false;
    if (!keyword.path.isEmpty() && QFileInfo::exists(QDir(keyword.path).filePath(name)))
        return false;
    if (name.endsWith(u".desktop") && isDesktopEntryId(name, lookup.applicationFolders))
        return false;
    return true;
}

// Whether `word` (a path or a bare name) cannot be started.
bool wordMissing(const QString& word, const TExeWord& keyword, const CommandLookup& lookup) {
    switch (pathState(word, keyword, lookup)) {
    case PathState::Exists:
        return false;
    case PathState::Missing:
        return true;
    case PathState::NotAPath:
        break;
    }
    return bareNameMissing(word, keyword, lookup);
}

} // namespace

CommandLookup CommandLookup::fromEnvironment(const QProcessEnvironment& env) {
    CommandLookup lookup;
    lookup.searchPath = env.value(QStringLiteral("PATH")).split(u':', Qt::SkipEmptyParts);
    lookup.homeFolder = env.value(QStringLiteral("HOME"), QDir::homePath());
    lookup.applicationFolders = lorvanta::applicationFolders(env, storeExportRoots(env));
    return lookup;
}

bool isInvalidKeyword(const TExeWord& word, const CommandLookup& lookup) {
    if (!lookup.separator.isEmpty() && word.command.contains(lookup.separator)) return false;
    const QString text = (lookup.expand ? lookup.expand(word.command) : word.command).trimmed();
    if (text.isEmpty() || holdsBuiltinCommand(word.command) || holdsBuiltinCommand(text))
        return false;

    if (text.startsWith(u'"')) {
        // A quoted program with its arguments after the closing quote: only
        // the quoted part is the file.
        const qsizetype close = text.indexOf(u'"', 1);
        const QString inner = (close < 0 ? text.sliced(1) : text.sliced(1, close - 1)).trimmed();
        return !hasScheme(inner) && wordMissing(inner, word, lookup);
    }
    if (isForeignPath(text)) return true;
    if (hasScheme(text)) return false;
    // The whole text first: a path may hold blanks without quotes.
    if (pathState(text, word, lookup) == PathState::Exists) return false;
    // Else "program arguments": the first word is what runs (a path written
    // with escaped blanks is one word).
    const QStringList words = splitCommandLine(text);
    return !words.isEmpty() && wordMissing(words.first(), word, lookup);
}

std::vector<const TExeWord*> findInvalidKeywords(const KeywordStore& store,
                                                 const CommandLookup& lookup) {
    std::vector<const TExeWord*> out;
    for (const TExeWord* w : store.all())
        if (isInvalidKeyword(*w, lookup)) out.push_back(w);
    return out;
}

} // namespace lorvanta
