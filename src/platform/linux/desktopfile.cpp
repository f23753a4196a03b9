/*
 * Turns a desktop entry's Exec line into the argument vectors that start it with given files or
 * URLs, and resolves program names and home-relative paths. execCommands splits Exec by the core's
 * quoting rules. It then scans every token for file or URL codes, choosing whether items go in as
 * a list, one per command, or appended. Finally it expands each token.
 */
#include "desktopfile.h"

#include "core/text/argsplit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace lorvanta::platform {

namespace {

// Only an ASCII letter after "%" makes a field code; "%" before anything else stays literal text.
bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

QStringList splitCommandLine(const QString& text) {
    return lorvanta::splitCommandLine(text);
}

QList<QStringList> execCommands(const DesktopFile& entry, const QStringList& items) {
    const QStringList tokens = splitCommandLine(entry.exec);
    if (tokens.isEmpty()) return {};

    // In the scan, t[++i] skips the code letter, so "%%F" sets neither flag.
    bool takesList = false, takesOne = false;
    for (const QString& t : tokens) {
        for (qsizetype i = 0; i + 1 < t.size(); ++i) {
            if (t[i] != u'%') continue;
            const QChar code = t[++i];
            takesList = takesList || code == u'F' || code == u'U';
            takesOne = takesOne || code == u'f' || code == u'u';
        }
    }

    const auto expand = [&](const QStringList& given) {
        QStringList argv;
        for (const QString& t : tokens) {
            // A whole-token list code spreads every item as its own argument: "app %F" with items
            // a and b gives app a b.
            if (t == u"%F" || t == u"%U") {
                argv += given;
            } else if (t == u"%f" || t == u"%u") {
                if (!given.isEmpty()) argv << given.first();
            } else if (t == u"%i") {
                if (!entry.icon.isEmpty()) argv << QStringLiteral("--icon") << entry.icon;
            } else {
                QString arg;
                for (qsizetype i = 0; i < t.size(); ++i) {
                    // Only "%%" and a "%" with a letter are codes; any other "%" is text.
                    const QChar next = i + 1 < t.size() ? t[i + 1] : QChar();
                    // "50%" passes through unchanged because nothing follows the "%"; "a%cb"
                    // becomes a, the entry's name, then b.
                    if (t[i] != u'%' || (next != u'%' && !isAsciiLetter(next))) {
                        arg += t[i];
                        continue;
                    }
                    switch (t[++i].unicode()) {
                    case u'f':
                    case u'u':
                    case u'F':
                    case u'U':
                        // An embedded file code takes only the first item; value(0) is empty when
                        // there are none.
                        arg += given.value(0);
                        break;
                    case u'i':
                        arg += entry.icon;
                        break;
                    case u'c':
                        arg += entry.name;
                        break;
                    case u'k':
                        arg += entry.file;
                        break;
                    case u'%':
                        arg += u'%';
                        break;
                    default:
                        break; // deprecated or unknown codes are dropped
                    }
                }
                argv << arg;
            }
        }
        // An Exec line with no file or URL code gets every item appended after its own arguments.
        if (!takesList && !takesOne) argv += given;
        return argv;
    };

    QList<QStringList> commands;
    // "viewer %f" with items x and y gives two commands, viewer x and viewer y; one item, or any
    // %F or %U, gives one command.
    if (takesOne && !takesList && items.size() > 1) {
        for (const QString& item : items)
            commands << expand({item});
    } else {
        commands << expand(items);
    }
    return commands;
}

QString expandTilde(const QString& path) {
    if (path == u"~") return QDir::homePath();
    // sliced(1) keeps the slash, so "~/bin" becomes the home folder plus "/bin"; "~user" is left
    // as written.
    if (path.startsWith(u"~/")) return QDir::homePath() + path.sliced(1);
    return path;
}

QString findProgram(const QString& name) {
    if (name.isEmpty()) return {};
    const QString path = expandTilde(name);
    if (!path.contains(u'/')) return QStandardPaths::findExecutable(path);
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

} // namespace lorvanta::platform
