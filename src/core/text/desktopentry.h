#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace lorvanta {

// One [Desktop Action ID] group: another way to start the application
// ("New Private Window"), with an Exec line of its own.
struct DesktopAction {
    QString id;
    QString name;
    QHash<QString, QString> translations; // "Name[de]" -> value
    QString icon;
    QString exec;
};

// The [Desktop Entry] group of a freedesktop .desktop file: what the
// launcher needs to list, describe and start it.
struct DesktopEntry {
    QString file; // where it was read from (%k)
    QString type;
    QString name;
    // Translations of Name, GenericName, Comment and Keywords by their key as
    // written: "Name[de_DE]", "Keywords[fr]".
    QHash<QString, QString> translations;
    QString genericName;
    QString comment;
    QStringList keywords;
    QString exec;
    QString tryExec;
    QString path; // working folder
    QString icon;
    QString url; // Type=Link
    QStringList mimeTypes;
    bool terminal = false;
    bool noDisplay = false;
    bool hidden = false;
    QStringList onlyShowIn;
    QStringList notShowIn;
    QStringList categories;
    // The actions that Actions= names and a group describes, in its order.
    QVector<DesktopAction> actions;
};

// Reads the file; nothing when it cannot be read or has no [Desktop Entry]
// group. Of the groups after it only the [Desktop Action ID] groups that
// Actions= names count (the first of each); "\;" in lists is a literal ";".
std::optional<DesktopEntry> readDesktopEntry(const QString& file);

// The action `id` of the entry; null when it has none of that id.
const DesktopAction* findDesktopAction(const DesktopEntry& entry, const QString& id);

// A list value ("Text;Editor;") as its items; "\;" is a literal ";".
QStringList desktopListValue(const QString& value);

// The argument vector of an Exec value as readDesktopEntry gives it (the
// key-file escapes such as "\s" and "\\" already undone): blanks separate,
// double quotes group, with \" \` \$ and \\ escaped inside them; "%%" is "%"
// anywhere, and the field codes (a "%" and a letter outside quotes) are left
// out. Any other "%" is text.
QStringList execArguments(const QString& exec);

// The name of the program an Exec value starts, without its folder: the
// first word, past "env" and its settings; for "flatpak run" the command it
// names (--command=), else the last part of the application id.
QString execProgramName(const QString& exec);

// An index item of a desktop action keeps the action in its persisted
// identifier: "action:" + ID. Ids are ASCII letters, digits, "-", "_" and
// "."; any other id gives an empty identifier.
QByteArray desktopActionIdentifier(const QString& id);
// The action an identifier names; empty for any other identifier.
QString desktopActionOf(const QByteArray& identifier);

} // namespace lorvanta
