/*
 * Describes minus commands and holds the commands offered as candidates. kMinusCommands is the
 * offered list; descriptions() builds a lookup table once on first use; MinusDescription reduces
 * an input row to its command word and looks it up there. The table also has keys, such as "add",
 * "q" and "sk", that kMinusCommands does not offer, so those typed forms are still described.
 */
#include "minuslist.h"

#include <QHash>

namespace lorvanta {

// Entries keep their leading minus, while the description keys below drop it.
const QStringList kMinusCommands = {
    QStringLiteral("-s"),         QStringLiteral("-k"),      QStringLiteral("-a"),
    QStringLiteral("-x"),         QStringLiteral("-?"),      QStringLiteral("-n"),
    QStringLiteral("-an"),        QStringLiteral("-i"),      QStringLiteral("-if"),
    QStringLiteral("-is"),        QStringLiteral("-export"), QStringLiteral("-v"),
    QStringLiteral("-m"),         QStringLiteral("-p"),      QStringLiteral("-pf"),
    QStringLiteral("-ab"),        QStringLiteral("-edit"),   QStringLiteral("-folder"),
    QStringLiteral("-exefolder"), QStringLiteral("-report"), QStringLiteral("-skin"),
    QStringLiteral("-c")};

namespace {

const QHash<QString, QString>& descriptions() {
    // A function-local static built by an immediately called lambda, so the table is filled once,
    // on the first call, and shared afterwards.
    static const QHash<QString, QString> table = [] {
        const char* const pairs[][2] = {
            {"s", "Open settings"},
            {"k", "Open keyword editor"},
            {"v", "Show version info"},
            {"a", "Add a keyword [name] [command]. Alt: -add"},
            {"add", "Add a keyword [name] [command]. Alt: -a"},
            {"x", "Close Lorvanta. Alt: -q"},
            {"q", "Close Lorvanta. Alt: -x"},
            {"n", "Open notes. Add text: -n [text] or -n [note name]: [text]"},
            {"an", "Add a note: -an [note name] or -an [note name]: [text]"},
            {"p", "List plugins (reloads the plugins folder)"},
            {"pf", "Open the plugins folder (offers to create it)"},
            {"report", "Generate report for bug reporting etc"},
            {"edit", "Open and edit lorvanta.ini (closing Lorvanta)"},
            {"folder", "Open Lorvantas data folder. Alt: -f"},
            {"f", "Open Lorvantas data folder. Alt: -folder"},
            {"exefolder", "Open Lorvantas program folder. Alt: -ef"},
            {"ef", "Open Lorvantas program folder. Alt: -exefolder"},
            {"i", "Import keywords form a URL (URL as optional parameter)"},
            {"is", "Open start-menu importer"},
            {"if", "Import keywords from file"},
            {"export", "Open the keywords exporter"},
            {"m", "Open context menu. Alt: -menu"},
            {"skin", "Open skin settings"},
            {"ski", "Open skin settings"},
            {"sk", "Open skin settings"},
            {"ab", "Show about"},
            {"?", "Show help"},
            {"c", "Check for new version"},
        };
        QHash<QString, QString> t;
        // QHash::insert replaces an existing value, so a repeated key would keep its last
        // description.
        for (const auto& p : pairs)
            t.insert(QString::fromLatin1(p[0]), QString::fromLatin1(p[1]));
        return t;
    }();
    return table;
}

} // namespace

QString MinusDescription(const QString& entrytext, const QString& fallback) {
    // Plain text and a lone "-" both get the fallback.
    if (!entrytext.startsWith(u'-') || entrytext.size() < 2) return fallback;
    // For "-Add x y", mid(1) gives "Add x y", the first blank-separated section is "Add", and
    // lowering it gives the key "add".
    const QString word = entrytext.mid(1).section(u' ', 0, 0).toLower();
    return descriptions().value(word, fallback);
}

} // namespace lorvanta
