#pragma once

#include "core/list/listitems.h"
#include "core/text/desktopentry.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <vector>

namespace lorvanta {

// Installed applications for the index: the desktop entries of the XDG
// application menu folders, filtered and named the way a desktop's own menu
// shows them. Flatpak and Snap applications come in through their export
// folders, named in XDG_DATA_DIRS or not.

// The root of every application item. One name stands for the user's and
// the system's menus alike (the counterparts of rfStartMenu and
// rfCommonStartMenu), since desktop-file ids merge the two into one menu.
inline constexpr char16_t kApplicationsRoot[] = u"rfApplications";

// The "applications" folders of $XDG_DATA_HOME (default ~/.local/share),
// then of every $XDG_DATA_DIRS entry (default /usr/local/share:/usr/share),
// in that order. Relative entries are ignored; repeats are given once.
QStringList applicationFolders(const QProcessEnvironment& env);

// The export folders of Flatpak (the user's installation in $XDG_DATA_HOME,
// then the system's) and of Snap, where their applications' entries are
// whether or not the session names them in XDG_DATA_DIRS.
QStringList storeExportRoots(const QProcessEnvironment& env);

// The folders of applicationFolders(env), then the "applications" folder of
// each of `exportRoots` that exists and is not among them yet (the same
// folder written another way, or through a link, counts as among them).
QStringList applicationFolders(const QProcessEnvironment& env, const QStringList& exportRoots);

// The desktops named by $XDG_CURRENT_DESKTOP (colon-separated).
QStringList currentDesktops(const QProcessEnvironment& env);

// The locale that picks translated names: $LC_ALL, $LC_MESSAGES, then $LANG
// (the first one set and not empty); "C" and "POSIX" give none.
QString messagesLocale(const QProcessEnvironment& env);

// The languages the user prefers before that locale: the entries of
// $LANGUAGE (colon-separated), in order.
QStringList preferredLanguages(const QProcessEnvironment& env);

// The value of a translatable key ("Name", "Comment"...) for the first of
// `locales` that has one ("de_DE.UTF-8@euro" and the like try
// Key[ll_CC@mod], Key[ll_CC], Key[ll@mod], Key[ll] in turn), else `plain`.
QString localizedValue(const QHash<QString, QString>& translations, const QString& key,
                       const QString& plain, const QStringList& locales);

// The name of an entry for `locale`: Name[ll_CC@mod], Name[ll_CC],
// Name[ll@mod], Name[ll], then Name.
QString localizedName(const DesktopEntry& entry, const QString& locale);

struct AppDiscovery {
    QString locale;         // as messagesLocale gives it
    QStringList desktops;   // as currentDesktops gives them
    QStringList searchPath; // folders where a TryExec program is looked for
    // The menu's applications, or the desktop's settings panels: entries in
    // the "Settings" category that the menu shows, and GNOME panels and KDE
    // modules (X-GNOME-Settings-Panel, X-KDE-settings-*, kcm_*) even when
    // hidden from the menu; root "rfSettings", title "System settings".
    enum class Pick { Menu, SettingsPanels } pick = Pick::Menu;
    QStringList languages = {}; // as preferredLanguages gives them, tried before `locale`

    // The locales translations are looked for in, most wanted first.
    QStringList locales() const {
        QStringList all = languages;
        if (!locale.isEmpty()) all.append(locale);
        return all;
    }
};

// Fills in what an application's entry says beyond its name: the title
// becomes its Comment, else its GenericName (when it has either), and its
// other words are its Keywords, its GenericName and the name of the program
// its Exec starts, translated for `locales`.
void describeApplication(const DesktopEntry& entry, const QStringList& locales, TMyShellItem& item);

// The rows of an application's desktop actions, after `app` (the
// application's own item): "Name: Action" each, with the application's
// path, root and title, the action kept in the identifier, and the program
// of the action's Exec as its other word. Actions without an Exec, without
// a name, or with an id that cannot be kept, give none.
std::vector<TMyShellItem> applicationActions(const DesktopEntry& entry, const TMyShellItem& app,
                                             const QStringList& locales);

// Whether the user's menu shows the entry: Type is Application, neither
// NoDisplay nor Hidden, OnlyShowIn/NotShowIn let the current desktops in,
// and a TryExec program, if any, is there. With Pick::SettingsPanels:
// whether it is one of the settings panels instead.
bool listedEntry(const DesktopEntry& entry, const AppDiscovery& context);

// Walks each folder recursively (sub-folders in name order, files in name
// order) and makes an item of every desktop entry the user's menu would
// show. A desktop-file id (the path below its folder, "/" read as "-") is
// taken from the first folder that holds it, shown or not, so an entry in
// $XDG_DATA_HOME hides or overrides the same id further down. Left out:
// Type other than Application, NoDisplay, Hidden, OnlyShowIn/NotShowIn that
// exclude the current desktops, a TryExec program that is not there.
// Item: localized name; path: the .desktop file; root: kApplicationsRoot;
// title: the entry's comment or generic name, else the sub-folder below the
// applications folder, else "Applications"; its other words as
// describeApplication gives them; then a row for each desktop action.
// Settings panels get the other words too, but keep their title and have
// no action rows.
// Folders reached twice on one path (a symbolic-link loop) are not entered
// again, and the walk goes no deeper than a fixed limit.
std::vector<TMyShellItem> discoverApplications(const QStringList& folders,
                                               const AppDiscovery& context);

} // namespace lorvanta
