/*
 * Reads desktop entry files and derives launch details from them. readDesktopEntry decodes the
 * file and walks it line by line, tracking the current group. The [Desktop Entry] group fills the
 * DesktopEntry fields, and each [Desktop Action id] group fills one action. At the end, the
 * actions are filtered to those that the Actions= key names. Values are unescaped as they are
 * read, except "\;", which the list splitting resolves. The Exec helpers split a command into
 * arguments without field codes, find the program behind env and flatpak run wrappers, and map
 * action ids to and from "action:" identifiers.
 */
#include "desktopentry.h"

#include "core/ini/textcodec.h"

#include <QFile>
#include <algorithm>

namespace lorvanta {

namespace {

// The escapes of desktop entry values; "\\;" stays for list values to split.
QString unescapeValue(QStringView raw) {
    // For example, "a\sb" becomes "a b". A lone trailing backslash is kept, and an unknown escape
    // keeps both of its characters.
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != u'\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        switch (raw[++i].unicode()) {
        case u's':
            out += u' ';
            break;
        case u'n':
            out += u'\n';
            break;
        case u't':
            out += u'\t';
            break;
        case u'r':
            out += u'\r';
            break;
        case u'\\':
            out += u'\\';
            break;
        default:
            out += u'\\';
            out += raw[i];
        }
    }
    return out;
}

// "\;" gives a literal ';' and empty items are dropped; for example, "a;;b\;c;" gives [a, b;c].
QStringList splitList(const QString& value) {
    QStringList out;
    QString item;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size() && value[i + 1] == u';') {
            item += u';';
            ++i;
        } else if (value[i] == u';') {
            if (!item.isEmpty()) out << item;
            item.clear();
        } else {
            item += value[i];
        }
    }
    if (!item.isEmpty()) out << item;
    return out;
}

// Whether a "%" followed by `c` is a field code: any letter, as current,
// deprecated and unknown codes are all dropped alike. A "%" before anything
// else is text.
bool isFieldCode(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Only the exact texts "true" and "1" count as true, so "True" reads as false.
bool isTrue(const QString& value) {
    return value == u"true" || value == u"1";
}

// A translated key ("Name[de_DE]"): the key it translates, or empty.
QStringView translatedKey(QStringView key) {
    // open <= 0 rejects a key that starts with '['; for example, "Name[de_DE]" gives "Name".
    const qsizetype open = key.indexOf(u'[');
    if (open <= 0 || !key.endsWith(u']')) return {};
    return key.first(open);
}

void readEntryKey(DesktopEntry& e, QStringView key, const QString& value, QStringList& actionIds) {
    // A key that appears twice keeps its last value. The translated-key branch sits before the
    // plain keys, but it matches only bracketed keys, and keys not listed here are ignored.
    if (key == u"Type")
        e.type = value;
    else if (key == u"Name")
        e.name = value;
    else if (const QStringView base = translatedKey(key);
             base == u"Name" || base == u"GenericName" || base == u"Comment" || base == u"Keywords")
        e.translations.insert(key.toString(), value);
    else if (key == u"GenericName")
        e.genericName = value;
    else if (key == u"Comment")
        e.comment = value;
    else if (key == u"Keywords")
        e.keywords = splitList(value);
    else if (key == u"Exec")
        e.exec = value;
    else if (key == u"TryExec")
        e.tryExec = value;
    else if (key == u"Path")
        e.path = value;
    else if (key == u"Icon")
        e.icon = value;
    else if (key == u"URL")
        e.url = value;
    else if (key == u"MimeType")
        e.mimeTypes = splitList(value);
    else if (key == u"Terminal")
        e.terminal = isTrue(value);
    else if (key == u"NoDisplay")
        e.noDisplay = isTrue(value);
    else if (key == u"Hidden")
        e.hidden = isTrue(value);
    else if (key == u"OnlyShowIn")
        e.onlyShowIn = splitList(value);
    else if (key == u"NotShowIn")
        e.notShowIn = splitList(value);
    else if (key == u"Categories")
        e.categories = splitList(value);
    else if (key == u"Actions")
        actionIds = splitList(value);
}

void readActionKey(DesktopAction& a, QStringView key, const QString& value) {
    if (key == u"Name")
        a.name = value;
    else if (translatedKey(key) == u"Name")
        a.translations.insert(key.toString(), value);
    else if (key == u"Exec")
        a.exec = value;
    else if (key == u"Icon")
        a.icon = value;
}

// Keeps the action groups Actions= names, in its order, each once.
QVector<DesktopAction> namedActions(const QStringList& ids, const QVector<DesktopAction>& groups) {
    // Keeps the order of Actions=, skips repeated ids and ids without a group. For example, ids
    // [new, new, gone] with a group only for "new" give [new].
    QVector<DesktopAction> out;
    for (const QString& id : ids) {
        const bool taken =
            std::any_of(out.begin(), out.end(), [&](const DesktopAction& a) { return a.id == id; });
        const auto group = std::find_if(groups.begin(), groups.end(),
                                        [&](const DesktopAction& a) { return a.id == id; });
        if (!taken && group != groups.end()) out.append(*group);
    }
    return out;
}

} // namespace

std::optional<DesktopEntry> readDesktopEntry(const QString& file) {
    QFile f(file);
    // An unreadable file and a file without a [Desktop Entry] group both give nullopt.
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString text = decodeText(f.readAll());
    DesktopEntry e;
    e.file = file;
    enum class Group { Other, Entry, Action } group = Group::Other;
    bool found = false;
    QStringList actionIds;
    QVector<DesktopAction> actionGroups;
    for (QStringView raw : QStringView(text).tokenize(u'\n')) {
        const QStringView line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            group = Group::Other;
            // Once the entry is found, a second [Desktop Entry] header matches neither branch,
            // leaves the group Other, and its keys are ignored.
            if (!found) {
                // Groups before the entry's own do not count.
                found = line == u"[Desktop Entry]";
                if (found) group = Group::Entry;
            } else if (line.startsWith(u"[Desktop Action ") && line.endsWith(u']')) {
                // sliced(16) drops the 16 characters of "[Desktop Action ", and chopped(1) drops
                // the closing ']'.
                const QString id = line.sliced(16).chopped(1).toString();
                const bool seen = std::any_of(actionGroups.begin(), actionGroups.end(),
                                              [&](const DesktopAction& a) { return a.id == id; });
                // An empty or repeated id leaves the group Other, so only the first group of a
                // given id is read.
                if (!id.isEmpty() && !seen) {
                    actionGroups.append(DesktopAction{id, {}, {}, {}, {}});
                    group = Group::Action;
                }
            }
            continue;
        }
        if (group == Group::Other) continue;
        const qsizetype eq = line.indexOf(u'=');
        // Lines without '=', or with nothing before it, are skipped.
        if (eq <= 0) continue;
        const QStringView key = line.first(eq).trimmed();
        const QString value = unescapeValue(line.sliced(eq + 1).trimmed());
        if (group == Group::Entry)
            readEntryKey(e, key, value, actionIds);
        else
            readActionKey(actionGroups.last(), key, value);
    }
    if (!found) return std::nullopt;
    e.actions = namedActions(actionIds, actionGroups);
    return e;
}

const DesktopAction* findDesktopAction(const DesktopEntry& entry, const QString& id) {
    for (const DesktopAction& a : entry.actions)
        if (a.id == id) return &a;
    return nullptr;
}

QStringList desktopListValue(const QString& value) {
    return splitList(value);
}

// For example, prog "a b" %f 100%% gives [prog, a b, 100%]. The field code is dropped, and the
// blank after it adds nothing because no argument is pending.
QStringList execArguments(const QString& exec) {
    QStringList args;
    QString cur;
    bool inQuotes = false, have = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        const QChar next = i + 1 < exec.size() ? exec[i + 1] : QChar();
        if (c == u'%' && next == u'%') {
            // A literal percent sign, inside quotes as well as outside.
            cur += u'%';
            have = true;
            ++i;
        } else if (inQuotes) {
            if (c == u'"')
                inQuotes = false;
            else if (c == u'\\' && !next.isNull() && QStringView(u"\"`$\\").contains(next))
                cur += exec[++i];
            else
                cur += c; // a field code inside quotes is not one: kept as written
        } else if (c == u'"') {
            // Setting have here means an empty pair of quotes ("") still yields an empty argument.
            inQuotes = have = true;
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            if (have) args.append(cur);
            cur.clear();
            have = false;
        } else if (c == u'%' && isFieldCode(next)) {
            // A '%' before anything other than a letter falls through and is kept as text.
            ++i; // %f %u %i %c %k ... stand for nothing here
        } else {
            cur += c;
            have = true;
        }
    }
    if (have) args.append(cur);
    return args;
}

namespace {

QString baseName(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// Only ASCII letters, digits, '-', '_' and '.' are allowed, so toLatin1 in desktopActionIdentifier
// loses nothing.
bool isActionId(const QString& id) {
    return !id.isEmpty() && std::all_of(id.begin(), id.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'-' || c == u'_' || c == u'.';
    });
}

constexpr char kActionPrefix[] = "action:";

} // namespace

// For example, "env FOO=1 flatpak run --branch=x a.b.Tool" gives "Tool", and "flatpak run
// --command=/x/y a.b.Tool" gives "y". A command holding only env and its assignments gives an
// empty name.
QString execProgramName(const QString& exec) {
    const QStringList args = execArguments(exec);
    qsizetype i = 0;
    // "env NAME=VALUE ... program": the program is what runs.
    if (i < args.size() && baseName(args[i]) == u"env") {
        ++i;
        while (i < args.size() && (args[i].startsWith(u'-') || args[i].contains(u'=')))
            ++i;
    }
    if (i >= args.size()) return {};
    const QString program = baseName(args[i]);
    if (program != u"flatpak" || i + 1 >= args.size() || args[i + 1] != u"run") return program;
    for (qsizetype j = i + 2; j < args.size(); ++j) {
        if (args[j].startsWith(u"--command=")) return baseName(args[j].mid(10));
        if (!args[j].startsWith(u'-')) return args[j].section(u'.', -1);
    }
    // When every argument after "run" is an option, the answer is "flatpak" itself.
    return program;
}

// An id with any other character gives an empty identifier.
QByteArray desktopActionIdentifier(const QString& id) {
    return isActionId(id) ? QByteArray(kActionPrefix) + id.toLatin1() : QByteArray();
}

QString desktopActionOf(const QByteArray& identifier) {
    if (!identifier.startsWith(kActionPrefix)) return {};
    // sizeof counts the terminating NUL, so minus one is the length of "action:".
    const QString id = QString::fromLatin1(identifier.mid(qsizetype(sizeof kActionPrefix) - 1));
    return isActionId(id) ? id : QString();
}

} // namespace lorvanta
