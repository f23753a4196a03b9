#pragma once

// The scan for invalid keywords: keywords whose command names a file or
// folder that is not there, so that running them can only fail. It must
// never offer a working keyword for deletion, so whatever the launcher can
// start without a file of that name (a program on $PATH, a desktop entry id,
// a built-in command, an address, several commands joined by the separator)
// counts as working.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace lorvanta {

class KeywordStore;
class TExeWord;

// What the scan knows of the user's system.
struct CommandLookup {
    QStringList searchPath;                   // the program search path ($PATH)
    QStringList applicationFolders;           // where desktop entry ids are found
    QString homeFolder;                       // what "~" stands for
    QString separator = QStringLiteral("||"); // the command separator setting; empty: none
    // The command as execution reads it as a path, without parameters
    // (Expander::CommandPath(command, {})). Unset: the command as it is.
    std::function<QString(const QString& command)> expand;

    // $PATH, $HOME and the application menu's folders (Flatpak and Snap
    // included) of `env`.
    static CommandLookup fromEnvironment(const QProcessEnvironment& env);
};

// Whether `word` can only fail: its expanded command names a file or folder
// ("/...", "~/...", "file:" addresses, a drive path of another system such
// as "C:\x.exe" or "\\server\x", a path relative to its working folder) that
// does not exist, neither whole nor as its first word with arguments after
// it (quoted or not); or it is a bare program or desktop entry name
// (".desktop", ".exe", ".bat", ".cmd", ".lnk") that is neither on $PATH, in
// its working folder nor an installed desktop entry id. Never invalid:
// commands holding the separator or a built-in command, addresses with a
// scheme, other bare names, empty commands.
bool isInvalidKeyword(const TExeWord& word, const CommandLookup& lookup);

// Every invalid keyword of the store, in the store's order.
std::vector<const TExeWord*> findInvalidKeywords(const KeywordStore& store,
                                                 const CommandLookup& lookup);

// The message when the scan finds nothing.
inline const QString kNoInvalidKeywords = QStringLiteral("No invalid keywords found.");

} // namespace lorvanta
