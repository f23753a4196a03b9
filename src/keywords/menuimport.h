#pragma once

#include "core/keywords/exeword.h"
#include "index/apps.h"
#include "selectionpage.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace lorvanta {

class KeywordStore;

// Keywords made from the application menu: the desktop entries the index's
// application discovery finds (the menu folders of $XDG_DATA_HOME and
// $XDG_DATA_DIRS, then the Flatpak and Snap export folders), as entries of
// the selection page in "Import from Start-Menu" mode.

inline const QString kMenuImportLegend = QStringLiteral("* = are already found as a keyword");

// StartMenuKeywordName: "new..." for a name holding ":", "/" or "\" (the
// user names it in the editor), otherwise the name without blanks, lower-cased.
QString StartMenuKeywordName(const QString& name);

struct MenuImportEntry {
    // "* " + the entry's name when a keyword already runs it, else its name.
    QString text;
    // Its menu category ("Accessories", "Internet"...; the main category of
    // its Categories), else the folder below its applications folder, else
    // empty (the menu's top level).
    QString hint;
    bool existing = false;
    QString entryFile; // the desktop entry
    QString entryId;   // its desktop-file id ("org.gnome.Calculator.desktop")
    // The keyword it becomes: the name rule applied to the entry's localized
    // Name, that Name as comment, the entry as command: the launcher starts
    // a desktop entry as the menu does (its Exec with the field codes, its
    // folder, a terminal for Terminal=true, Flatpak and Snap through their
    // own Exec lines), like an application found by the index.
    std::unique_ptr<TExeWord> record;
};

struct MenuImportPlan {
    QStringList folders; // applications folders, the store export folders after the others
    AppDiscovery discovery;
};

// The folders and filters for the user's menu, from the environment.
MenuImportPlan menuImportPlan(const QProcessEnvironment& env);

// The candidates, without looking at the store (so it may run on a worker):
// every application the menu shows (Hidden, NoDisplay, other desktops'
// entries and missing TryExec programs left out, as in the index; desktop
// actions are no entries of their own), except entries without an Exec line
// and uninstallers and read-me entries ("uninsta" or "readme" in the file's
// path or name); an entry with the same name and Exec line as one listed
// already is dropped. Sorted as the menu shows folders before loose items:
// entries with a hint first, then by hint and name, ignoring ASCII case.
std::vector<MenuImportEntry> collectMenuEntries(const MenuImportPlan& plan);

// Marks the entries whose command a keyword of the store already has, as the
// path or as the desktop-file id the launcher also starts: their text gets
// "* " in front.
void markExistingMenuEntries(std::vector<MenuImportEntry>& entries, const KeywordStore& store);

// The entry as a line of the selection page, unchecked: the user picks what
// becomes a keyword. Takes the record.
SelectionEntry toSelectionEntry(MenuImportEntry&& entry);

} // namespace lorvanta
