/*
 * Turns a command text, and the list item behind it, into a one-line description and an IconRef.
 * ItemDescription picks the command segment, builds a cache key and, on a miss, unwraps fuzzy
 * suggestions and finds the keyword. describe then tries, in order, a plugin keyword, the item's
 * own kind, a tag, a keyword, and finally the path, URL, program and application forms of the
 * plain text. All disk questions go through FileIcons. Results are cached by key, and the whole
 * cache is dropped when settingsStamp changes.
 */
#include "itemdescription.h"

#include "core/exec/calculator.h"
#include "core/expand/expansion.h"
#include "core/keywords/keywordstore.h"
#include "core/list/listitems.h"
#include "core/list/minuslist.h"
#include "core/settings/setup.h"
#include "core/text/textkinds.h"
#include "describekey.h"
#include "fileicons.h"
#include "platform/environment.h"

namespace lorvanta {

using namespace Qt::StringLiterals;

namespace {

constexpr auto CI = Qt::CaseInsensitive;
// Rows of a long session, small enough to forget: a few hundred kilobytes.
constexpr int kCacheSize = 4096;

// Only a matching outer pair is removed; a lone quote of size 1 comes back unchanged.
QString unquoted(const QString& text) {
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        return text.mid(1, text.size() - 2);
    return text;
}

// Pictures the list can draw; any other icon file gives the default icon.
bool isPictureFile(const QString& path) {
    // Compared case-insensitively with the path's end, so "ICON.PNG" counts.
    static const QStringList kPictures = {u".png"_s, u".svg"_s, u".svgz"_s, u".ico"_s,
                                          u".xpm"_s, u".bmp"_s, u".jpg"_s,  u".jpeg"_s};
    for (const QString& ext : kPictures)
        if (path.endsWith(ext, CI)) return true;
    return false;
}

// "//" and "///" read as one "/", except the two that open a network path;
// an address with a scheme ("smb://host") keeps its own.
QString reducedSlashes(const QString& path) {
    // A "://" anywhere leaves the whole text untouched.
    if (path.contains(u"://")) return path;
    const qsizetype start = path.startsWith(u"//") ? 2 : 0;
    QString out = path.left(start);
    // A slash is dropped when out already ends in one, e.g. "//host//share///f" becomes
    // "//host/share/f", because the leading pair was copied first.
    for (qsizetype i = start; i < path.size(); ++i)
        if (path[i] != u'/' || !out.endsWith(u'/')) out += path[i];
    return out;
}

} // namespace

struct ItemDescriber::Request {
    QString text; // the command segment described
    DescribePlace place = DescribePlace::List;
    bool allowNetwork = false;
    const TListObject* item = nullptr; // after a suggestion's object took its place
    const TExeWord* keyword = nullptr; // the keyword the text or suggestion names
    QString fuzzyPrefix;               // "[name] - " for a fuzzy suggestion
};

ItemDescriber::ItemDescriber(const Setup& setup, const KeywordStore& store, Expander& expander,
                             const platform::Environment& env, FileIcons& icons)
    : setup_(setup), store_(store), expander_(expander), env_(env), icons_(icons),
      cache_(kCacheSize) {}

ItemDescriber::~ItemDescriber() = default;

void ItemDescriber::clear() {
    cache_.clear();
}

// Joins every setting that changes an answer, split by \x1f, with the flags packed as bits:
// fullpathlist 1, fullpathmain 2, ignorenetwork 4, fuzzy or short 8, autocalc 16; only
// fullpathmain and autocalc on give "18".
QString ItemDescriber::settingsStamp() const {
    return setup_.separator + u'\x1f' + setup_.calcchar + u'\x1f' +
           QString::number(int(setup_.fullpathlist) | int(setup_.fullpathmain) << 1 |
                           int(setup_.ignorenetwork) << 2 |
                           int(setup_.autofuzz > 0 || setup_.autoshort > 0) << 3 |
                           int(setup_.autocalc) << 4);
}

ItemDescriptionResult ItemDescriber::ItemDescription(const QString& text, int caret,
                                                     bool skipDisabled, DescribePlace place,
                                                     const TListObject* item,
                                                     bool allowNetworkIcons) {
    // Nothing is described or cached here: the result is an empty text and no icon.
    if (closing_ || text.startsWith(u"->")) return {};

    // Of several commands only the last, unless the caret stands in an
    // earlier one; blanks after the separator are not part of it, as when
    // the commands run.
    Request r;
    r.text = text;
    const QString& separator = setup_.separator;
    if (!separator.isEmpty() && text.contains(separator)) {
        // A caret outside the text counts as standing at its end.
        const int at = caret < 0 || caret > text.size() ? int(text.size()) : caret;
        // Only when no separator follows the caret is the last segment taken. With separator "&&",
        // text "a && b" and the caret at 1, one follows, so the whole text stays; with the caret
        // at the end it becomes "b".
        if (text.indexOf(separator, at) < 0)
            r.text = leftTrimmed(text.mid(text.lastIndexOf(separator) + separator.size()));
    }
    r.place = place;
    r.allowNetwork = allowNetworkIcons && !setup_.ignorenetwork;

    // The stamp is compared on every call, so a settings change empties the cache before any
    // lookup.
    if (const QString stamp = settingsStamp(); stamp != stamp_) {
        cache_.clear();
        stamp_ = stamp;
    }
    const bool fuzzyOn = setup_.autofuzz > 0 || setup_.autoshort > 0;
    // Built from the segment, not the full text, together with the flags and item passed in.
    const QString key =
        describeKey(r.text, skipDisabled, int(place), r.allowNetwork, item, fuzzyOn);
    if (const ItemDescriptionResult* known = cache_.object(key)) return *known;

    // A fuzzy suggestion stands for the keyword or item it suggests.
    r.item = item;
    // Unwrapped only while fuzzy or short matching is on; otherwise the fuzzy item stays and
    // describeItem does not claim it.
    if (const auto* fuzzy = dynamic_cast<const TMyFuzzyItem*>(item); fuzzy && fuzzyOn) {
        r.item = fuzzy->obj.get();
        r.fuzzyPrefix = u'[' + fuzzy->name + u"] - "_s;
    }
    // A keyword carried by a row (a suggestion) is that keyword; plain text
    // wrapped as an item is the text.
    if ((r.keyword = dynamic_cast<const TExeWord*>(r.item))) r.item = nullptr;
    if (dynamic_cast<const TMySimpleItem*>(r.item)) r.item = nullptr;
    // The store is searched by the first word only when no item or keyword came with the row.
    if (!r.item && !r.keyword) r.keyword = store_.FindKeyword(firstWord(r.text), skipDisabled);

    const ItemDescriptionResult result = describe(r);
    // The cache owns the new copy and may drop it, so the local result is returned.
    cache_.insert(key, new ItemDescriptionResult(result));
    return result;
}

ItemDescriptionResult ItemDescriber::describe(const Request& r) {
    ItemDescriptionResult out;
    // Plugins are checked only for bare text with no item or keyword; a found plugin ends the
    // search.
    if (!r.item && !r.keyword && plugins_)
        if (const auto plugin = plugins_->FindPluginForWord(firstWord(r.text))) {
            // The plugin's file is used only if it is a drawable picture and exists; otherwise the
            // default icon.
            out.icon = isPictureFile(plugin->iconFile) && icons_.exists(plugin->iconFile)
                           ? IconRef::fromFile(plugin->iconFile)
                           : IconRef::defaultIcon();
            out.description = plugin->name + u" plugin"_s;
            if (!plugin->description.isEmpty()) out.description += u" - "_s + plugin->description;
            return out;
        }
    // Unknown item kinds return false and fall through to the tag, keyword and text checks.
    if (r.item && describeItem(r, out)) return out;
    // The whole segment, not its first word, is matched as a tag name.
    if (store_.isTagName(r.text)) return {u"Tag"_s, IconRef::defaultIcon()};
    if (r.keyword) {
        describeKeyword(r, *r.keyword, out);
        return out;
    }
    // describeOther runs only when the text is no network path, file path or URL.
    if (!describeText(r, out)) describeOther(r, out);
    return out;
}

bool ItemDescriber::describeItem(const Request& r, ItemDescriptionResult& out) {
    if (const auto* w = dynamic_cast<const TMyWindowItem*>(r.item)) {
        describeWindow(*w, out);
    } else if (const auto* s = dynamic_cast<const TMyShellItem*>(r.item)) {
        describeShellItem(r, *s, out);
    } else if (const auto* n = dynamic_cast<const TMyNoteItem*>(r.item)) {
        out = {n->Description(), IconRef::defaultIcon()};
    } else if (const auto* p = dynamic_cast<const TMyScriptItem*>(r.item)) {
        // Without plugins the file stays empty, fails isPictureFile and gives the default icon.
        const QString file =
            plugins_ ? plugins_->resultIconFile(p->pluginid, p->item.Icon) : QString();
        out.icon = isPictureFile(file) && icons_.exists(file) ? IconRef::fromFile(file)
                                                              : IconRef::defaultIcon();
        out.description = p->item.Subtitle;
    } else {
        return false;
    }
    return true;
}

void ItemDescriber::describeWindow(const TMyWindowItem& w, ItemDescriptionResult& out) {
    // The program's icon where an application entry names it, which is
    // sharper than most windows' own; else what the window publishes.
    bool known = false;
    if (const QString program = windowProgram(w); !program.isEmpty())
        out.icon = icons_.programIcon(program, &known);
    // known is set only when a desktop entry gave the icon; then the window id rides along as a
    // fallback, otherwise the window's published icon replaces any generic program icon.
    if (known)
        out.icon.window = w.hand;
    else
        out.icon = IconRef::fromWindow(w.hand);
    out.description = u"Application"_s;
}

void ItemDescriber::describeShellItem(const Request& r, const TMyShellItem& s,
                                      ItemDescriptionResult& out) {
    // An item with no path is looked up by its root.
    const QString path = expandPath(s.path.isEmpty() ? s.root : s.path);
    if (shownGenerically(path, r)) {
        out.icon = icons_.FileIconAndType(u"*.nette"_s).icon;
    } else if (s.siconid == -1 || (s.siconid < 0 && s.siconid != -2)) {
        out.icon = {}; // the index knows it has none
    } else if (isNetworkPath(path)) {
        out.icon = icons_.networkIcon(path).icon;
    } else if (looksLikeFilePath(path)) {
        out.icon = icons_.FileIconAndType(path).icon;
    } else if (const QString program = icons_.findProgram(firstWord(path)); !program.isEmpty()) {
        out.icon = icons_.programIcon(program); // a settings page run as a command
    }
    // The input and the list each have their own setting for the full path instead of the title.
    const bool fullPath =
        r.place == DescribePlace::Input ? setup_.fullpathmain : setup_.fullpathlist;
    out.description = r.fuzzyPrefix + (fullPath ? s.path : s.title);
}

void ItemDescriber::describeKeyword(const Request& r, const TExeWord& w,
                                    ItemDescriptionResult& out) {
    bool found = false;
    // Network icon paths are never probed; a missing icon path falls back to the command's icon.
    if (const QString iconPath = expandPath(w.iconpath);
        !iconPath.isEmpty() && !isNetworkPath(iconPath) && icons_.exists(iconPath)) {
        // 0 asks for the first picture in the file; a desktop entry gives its Icon.
        const int index = iconPath.endsWith(u".desktop", CI) ? 0
                          : w.iconidx == 0                   ? -100
                                                             : w.iconidx;
        found = fileIcon(iconPath, out, index);
    }
    if (!found) found = keywordCommandIcon(r, w, out);
    if (!found) out.icon = IconRef::defaultIcon();
    // The comment replaces whatever type name fileIcon put into the description.
    out.description = r.fuzzyPrefix + w.comment;
}

bool ItemDescriber::keywordCommandIcon(const Request& r, const TExeWord& w,
                                       ItemDescriptionResult& out) {
    const QString p = expander_.CommandPath(w.command, parameterText(r.text));
    const QString bare = unquoted(p);
    // Checked on the unquoted form, so a quoted network path still counts.
    if (isNetworkPath(bare)) {
        out.icon = shownGenerically(bare, r) ? icons_.FileIconAndType(u"*.nette"_s).icon
                                             : icons_.networkIcon(bare).icon;
        return true;
    }
    if (looksLikeFilePath(bare)) {
        const QString path = expandTilde(bare, env_.homeFolder());
        if (icons_.exists(path)) return fileIcon(path, out);
        // A program written with its arguments, as Linux commands are.
        if (const QString program = firstWord(path);
            program != path && icons_.exists(program) && fileIcon(program, out))
            return true;
    }
    // These tests use p, quotes included, and show the web-page or mail-message type icon.
    if (isUrl(p)) return fileIcon(u"*.htm"_s, out);
    if (p.startsWith(u"mailto:", CI)) return fileIcon(u"*.eml"_s, out);
    // Here a trimmed path is taken only if it is a folder.
    if (const QString trimmed = expandTilde(p.trimmed(), env_.homeFolder());
        looksLikeFilePath(trimmed) && icons_.isDir(trimmed))
        return fileIcon(trimmed, out);
    // First the whole command as a program name, then its first word when it holds a space.
    QString program = icons_.findProgram(p);
    if (program.isEmpty() && p.contains(u' ')) program = icons_.findProgram(firstWord(p));
    if (!program.isEmpty()) {
        // fileIcon supplies the program file's type name as description; the icon is then replaced
        // by the entry's or the generic program icon.
        fileIcon(program, out);
        out.icon = icons_.programIcon(program);
        return true;
    }
    // Linux registers applications as desktop entries, not App Paths.
    if (const FileIcon app = icons_.applicationIcon(p); !app.icon.isNull()) {
        out.icon = app.icon;
        return true;
    }
    return false;
}

bool ItemDescriber::describeText(const Request& r, ItemDescriptionResult& out) {
    const QString bare = unquoted(r.text);
    if (isNetworkPath(bare)) {
        // Only the name-based lookup gets reducedSlashes; the generic icon needs no path.
        const FileIcon icon = shownGenerically(bare, r) ? icons_.FileIconAndType(u"*.nette"_s)
                                                        : icons_.networkIcon(reducedSlashes(bare));
        // The type name becomes the description, even when empty.
        out = {icon.typeName, icon.icon};
        return true;
    }
    if (looksLikeFilePath(bare)) {
        const QString path = expandTilde(reducedSlashes(bare), env_.homeFolder());
        // A path with no icon is retried by its first word; the text counts as handled either way,
        // so describeOther never sees file-like text.
        if (!fileIcon(path, out)) {
            // A program with its arguments.
            if (const QString program = firstWord(path); program != path) fileIcon(program, out);
        }
        return true;
    }
    if (isUrl(r.text)) {
        // The description is set after fileIcon, so "Web address" replaces the type name.
        fileIcon(u"*.htm"_s, out);
        out.description = u"Web address"_s;
        return true;
    }
    // Drive letters have no Linux form.
    return false;
}

void ItemDescriber::describeOther(const Request& r, ItemDescriptionResult& out) {
    const QString& t = r.text;
    if (const QString program = icons_.findProgram(firstWord(t)); !program.isEmpty()) {
        fileIcon(program, out);
        out.icon = icons_.programIcon(program);
    }
    // "ms-settings:" and "ms-taskswitcher:" name nothing here; settings
    // panels are desktop entries, found as applications below.
    if (out.icon.isNull())
        if (const FileIcon app = icons_.applicationIcon(t.trimmed()); !app.icon.isNull())
            out = {app.typeName, app.icon};
    if (out.icon.isNull() && t.startsWith(u"mailto:", CI)) {
        fileIcon(u"*.eml"_s, out);
        out.description = u"Email"_s;
    }
    // A bare domain that the calculator reads as a calculation is not taken as a web address.
    if (out.icon.isNull() && isBareDomain(t) && !(calculator_ && calculator_->IsCalculation(t))) {
        fileIcon(u"*.htm"_s, out);
        out.description = u"Web address"_s;
    }
    // Text starting with the calculator prefix gets the default icon and an empty description.
    if (out.icon.isNull() && t.startsWith(calcPrefix(setup_)))
        out = {QString(), IconRef::defaultIcon()};
    // Minus commands have their description rebuilt from the one found so far, whatever icon was
    // chosen.
    if (t.startsWith(u'-')) out.description = MinusDescription(t, out.description);
}

bool ItemDescriber::fileIcon(const QString& path, ItemDescriptionResult& out, int index) {
    const FileIcon found = icons_.FileIconAndType(path, index);
    // A null icon leaves out untouched; an empty type name keeps the earlier description.
    if (found.icon.isNull()) return false;
    out.icon = found.icon;
    if (!found.typeName.isEmpty()) out.description = found.typeName;
    return true;
}

bool ItemDescriber::shownGenerically(const QString& path, const Request& r) const {
    return isNetworkPath(path) && !r.allowNetwork;
}

QString ItemDescriber::expandPath(const QString& text) const {
    if (text.isEmpty()) return text;
    // Basic expansion runs first and tilde expansion after it, so an expanded value that starts
    // with "~" is resolved against the home folder too.
    return expandTilde(expander_.ExpandBasic(text, true), env_.homeFolder());
}

} // namespace lorvanta
