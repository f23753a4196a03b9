/*
 * Reads skin ini files from their one section and applies them to the settings. Reader wraps the
 * loaded file: it supplies fallbacks for absent keys and appends to a shared list each present key
 * whose text fails to parse. LoadSkinFile resolves the skin name to a file, then runs chooseInto
 * when the skin is being chosen to copy block A into Setup. It then runs look to read block B, and
 * followPalette to write palette-role colours back into Setup. look reads the skin type from
 * Setup, so it must follow chooseInto.
 */
#include "skinfile.h"

#include "core/settings/setup.h"
#include "pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace lorvanta {

namespace {

const QString kSection = QString::fromUtf16(kSkinSection);

// Reads keys of "skinvalues", noting every key whose text it cannot use.
class Reader {
public:
    // Holds references only, so the ini file and the ignored list must both outlive the Reader.
    Reader(const TMemIniFile& ini, QStringList& ignored) : ini_(ini), ignored_(ignored) {}

    bool has(const QString& key) const { return ini_.ValueExists(kSection, key); }

    QString text(const QString& key, const QString& fallback) const {
        return ini_.ReadString(kSection, key, fallback);
    }

    // An absent key returns the fallback without being reported. A present key whose text
    // parseIniInteger rejects is appended to the ignored list and also yields the fallback.
    int integer(const QString& key, int fallback) const {
        if (!has(key)) return fallback;
        int value = 0;
        if (parseIniInteger(text(key, {}), value)) return value;
        ignored_.append(key);
        return fallback;
    }

    // Any nonzero integer counts as true, so "2" is true; unparsable text is reported through
    // integer.
    bool boolean(const QString& key, bool fallback) const {
        return integer(key, fallback ? 1 : 0) != 0;
    }

    // The colour of `key`: nothing when absent or not understood.
    std::optional<SkinColour> colour(const QString& key) const {
        if (!has(key)) return std::nullopt;
        const auto parsed = parseSkinColour(text(key, {}));
        if (!parsed) ignored_.append(key);
        return parsed;
    }

    // A picture file relative to `folder` that exists; empty otherwise.
    QString picture(const QString& key, const QString& folder, bool allowIcon) const {
        const QString name = text(key, {});
        // A name with another extension, or one naming no regular file, yields empty without being
        // reported. Absolute names pass through absoluteFilePath unchanged, and relative ones
        // resolve against the skin's folder.
        if (name.isEmpty() || !isSkinPictureName(name, allowIcon)) return {};
        const QString path = QDir(folder).absoluteFilePath(name);
        return QFileInfo(path).isFile() ? path : QString();
    }

private:
    const TMemIniFile& ini_;
    QStringList& ignored_;
};

// The colour keys of block A, in the file's order, and the settings they set.
struct ColourKey {
    const char16_t* key;
    int Setup::*setting;
};
// The order matters: windowcolor and textbackcolor come before the two keys whose defaults follow
// them, so readColourKeys has already set them when those defaults are taken.
const ColourKey kColourKeys[] = {
    {u"windowcolor", &Setup::windowcolor},
    {u"inputwindowcolor", &Setup::inputwindowcolor},
    {u"textcolor", &Setup::textcolor},
    {u"textbackcolor", &Setup::textbackcolor},
    {u"buttonfillcolor", &Setup::fillcolor},
    {u"buttonarrowcolor", &Setup::arrowcolor},
    {u"buttonoutlinecolor", &Setup::outlinecolor},
    {u"listtitlecolor", &Setup::listtitlecolor},
    {u"titletextcolor", &Setup::titlecolor},
};

QString keyText(const char16_t* key) {
    return QString::fromUtf16(key);
}

enum class Taken { Absent, Set, Ignored };

// Only Absent lets a key take its derived default. An unreadable inputwindowcolor returns Ignored
// and keeps its earlier setting instead of following windowcolor.
Taken takeColour(const Reader& r, const char16_t* key, int& target, const QPalette& palette) {
    const QString name = keyText(key);
    if (!r.has(name)) return Taken::Absent;
    const auto colour = r.colour(name);
    if (!colour) return Taken::Ignored;
    target = colour->resolved(palette);
    return Taken::Set;
}

void readColourKeys(const Reader& r, Setup& s, const QPalette& palette) {
    for (const ColourKey& c : kColourKeys) {
        const Taken taken = takeColour(r, c.key, s.*c.setting, palette);
        if (taken != Taken::Absent) continue;
        // Two keys have a default that follows another.
        if (c.setting == &Setup::inputwindowcolor) s.inputwindowcolor = s.windowcolor;
        if (c.setting == &Setup::listtitlecolor)
            s.listtitlecolor = derivedListTitleColour(s.textbackcolor);
    }
}

// Block A's palette colours as this palette gives them; a key whose default
// follows a palette colour follows it too.
std::vector<SkinLook::PaletteColour> paletteColours(const TMemIniFile& ini,
                                                    const QPalette& palette) {
    // Block A's unreadable keys are reported when the skin is chosen.
    QStringList unreported;
    const Reader r(ini, unreported);
    QHash<QString, SkinColour> linked;
    for (const ColourKey& c : kColourKeys) {
        const QString name = keyText(c.key);
        const auto colour = r.colour(name);
        // Only colours naming a palette role are collected. Fixed colours are already in Setup and
        // are left out, so followPalette never overwrites them.
        if (colour && colour->role) linked.insert(name, *colour);
    }
    std::vector<SkinLook::PaletteColour> out;
    for (const ColourKey& c : kColourKeys) {
        const QString name = keyText(c.key);
        // Example: windowcolor names a role and inputwindowcolor is absent, so both get entries
        // resolved from windowcolor's role. An inputwindowcolor written as a fixed colour would
        // get none.
        if (linked.contains(name)) {
            out.push_back({c.setting, linked.value(name).resolved(palette)});
        } else if (!r.has(name) && c.setting == &Setup::inputwindowcolor &&
                   linked.contains(QStringLiteral("windowcolor"))) {
            out.push_back(
                {c.setting, linked.value(QStringLiteral("windowcolor")).resolved(palette)});
        } else if (!r.has(name) && c.setting == &Setup::listtitlecolor &&
                   linked.contains(QStringLiteral("textbackcolor"))) {
            const int back = linked.value(QStringLiteral("textbackcolor")).resolved(palette);
            out.push_back({c.setting, derivedListTitleColour(back)});
        }
    }
    return out;
}

// The rest of block A, read only for the types that use more than colours.
void readFullBlockA(const Reader& r, Setup& s, SkinChoice& choice) {
    s.showwordicon = r.boolean(QStringLiteral("showicon"), false);
    s.autoshowhint = r.boolean(QStringLiteral("showtitle"), false);
    // iconpixelsoffset is read only when showicon is true; otherwise the choice keeps 0.
    if (s.showwordicon) choice.iconPixelsOffset = r.integer(QStringLiteral("iconpixelsoffset"), 0);
    s.showcombo = r.boolean(QStringLiteral("showcombo"), true);
    s.fontname = r.text(QStringLiteral("fontname"), QStringLiteral("Tahoma"));
    s.fontsize = r.integer(QStringLiteral("fontsize"), 8);
    s.fontbold = r.boolean(QStringLiteral("fontbold"), false);
    s.transactive = r.integer(QStringLiteral("transactive"), 255);
    s.transinactive = r.integer(QStringLiteral("transinactive"), 255);
    s.maxvisible = r.integer(QStringLiteral("listitems"), 20);
    s.listfontname = r.text(QStringLiteral("listfontname"), QStringLiteral("Tahoma"));
    s.listfontsize = r.integer(QStringLiteral("listfontsize"), 8);
    s.listrowheight = r.integer(QStringLiteral("listrowheight"), 17);
    // Not read from the file: choosing a skin always resets listrowmode to 0.
    s.listrowmode = 0;
    s.failcolor = r.integer(QStringLiteral("failcolor"), 255);
    const QString message = r.text(QStringLiteral("message"), {});
    if (!message.isEmpty()) choice.skinNote = QStringLiteral(" Skin note:\n\n") + message;
}

void readLookColours(const Reader& r, SkinLook& look, const QPalette& palette) {
    const auto take = [&](const char* key, int& target) {
        // A present but unreadable colour is reported by r.colour and leaves the look's default in
        // place.
        if (const auto c = r.colour(QString::fromLatin1(key))) target = c->resolved(palette);
    };
    take("listfocustextcolor", look.listFocusTextColour);
    take("listfocusbgcolor", look.listFocusBackColour);
    if (const auto c = r.colour(QStringLiteral("listtextcolor")))
        look.listTextColour = c->resolved(palette);
}

void readLookTitle(const Reader& r, SkinLook& look) {
    const QString align = r.text(QStringLiteral("titlealign"), QStringLiteral("left")).toLower();
    // Lower-cased first, so "Right" becomes "right"; any other text becomes "left" without being
    // reported.
    look.titleAlign = align == u"center" || align == u"right" ? align : QStringLiteral("left");
    look.titleLeft = r.integer(QStringLiteral("titleleft"), 0);
    look.titleTop = r.integer(QStringLiteral("titletop"), 0);
    look.titleWidth = r.integer(QStringLiteral("titlewidth"), 100);
    look.titleEnabled = r.boolean(QStringLiteral("titleenabled"), true);
    look.titleFontSize = r.integer(QStringLiteral("titlefontsize"), 8);
    look.titleFontName = r.text(QStringLiteral("titlefontname"), {});
    look.titlePrefix = r.text(QStringLiteral("titleprefix"), {});
}

void readLookLayout(const Reader& r, SkinLook& look) {
    look.transparentControls = r.boolean(QStringLiteral("transparentcontrols"), false);
    look.listWidth = r.integer(QStringLiteral("listwidth"), 0);
    look.listLeft = r.integer(QStringLiteral("listleft"), 0);
    look.listTop = r.integer(QStringLiteral("listtop"), 0);
    look.iconLeft = r.integer(QStringLiteral("iconleft"), 0);
    look.iconTop = r.integer(QStringLiteral("icontop"), 0);
    look.iconSmall = r.boolean(QStringLiteral("iconsmall"), false);
    look.listLargeIconPaddingLeft = r.integer(QStringLiteral("listlargeiconpaddingleft"), 0);
    look.listLargeIconPaddingRight = r.integer(QStringLiteral("listlargeiconpaddingright"), 0);
    look.borderSizeWindow = r.integer(QStringLiteral("bordersizewindow"), 2);
    look.borderSizeList = r.integer(QStringLiteral("bordersizelist"), 2);
    look.borderTweaks = r.boolean(QStringLiteral("bordertweaks"), true);
    look.minimumWidth = r.integer(QStringLiteral("minimumwidth"), 477);
    // Lower-cased but not checked, so unknown text reaches the design as written.
    look.listFillMode = r.text(QStringLiteral("listfillmode"), QStringLiteral("tile")).toLower();
}

QString withoutTrailingSlash(QString folder) {
    // Requiring a size above 1 keeps a lone "/" as the root; "/opt/app//" becomes "/opt/app".
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

} // namespace

std::optional<SkinType> skinTypeFromText(QStringView text) {
    static const std::pair<const char16_t*, SkinType> kNames[] = {
        {u"mini", SkinType::Mini},   {u"small", SkinType::Small}, {u"medium", SkinType::Medium},
        {u"alpha", SkinType::Alpha}, {u"scale", SkinType::Scale},
    };
    for (const auto& [name, type] : kNames)
        if (text.trimmed().compare(QStringView(name), Qt::CaseInsensitive) == 0) return type;
    return std::nullopt;
}

QString skinsFolder(const QString& programFolder) {
    return withoutTrailingSlash(programFolder) + QStringLiteral("/skins");
}

QString resolveSkinPath(const QString& skinname, const QString& programFolder) {
    QString path = skinname.trimmed();
    // Lower-case markers are first turned to upper case so that one replacement handles both
    // spellings. With program folder "/opt/app/", "$h$/blue.skn" becomes "/opt/app/blue.skn".
    path.replace(QStringLiteral("$d$"), QStringLiteral("$D$"));
    path.replace(QStringLiteral("$D$"), QString());
    path.replace(QStringLiteral("$h$"), QStringLiteral("$H$"));
    path.replace(QStringLiteral("$H$"), withoutTrailingSlash(programFolder));
    if (path.isEmpty()) return {};
    // A relative name means the program's folder, never the working folder
    // the launcher happened to be started in.
    const QFileInfo direct(QDir(programFolder).absoluteFilePath(path));
    if (direct.isFile()) return direct.absoluteFilePath();
    // Only the file name is kept for the fallback, so "old/blue.skn" is looked for as
    // skins/blue.skn.
    const QFileInfo shipped(skinsFolder(programFolder) + u'/' + QFileInfo(path).fileName());
    if (shipped.isFile()) return shipped.absoluteFilePath();
    return {};
}

QList<SkinEntry> listSkins(const QStringList& folders) {
    QList<SkinEntry> skins;
    QStringList seen;
    for (const QString& folder : folders) {
        const QFileInfoList files =
            QDir(folder).entryInfoList({QStringLiteral("*.skn")}, QDir::Files | QDir::Readable);
        for (const QFileInfo& file : files) {
            const QString name = file.completeBaseName();
            // Names compare ignoring case, so "Blue" in a later folder is dropped, as is a second
            // match in the same listing. completeBaseName keeps inner dots: "blue.v2.skn" gives
            // "blue.v2".
            if (seen.contains(name, Qt::CaseInsensitive)) continue;
            seen.append(name);
            skins.append({name, file.absoluteFilePath()});
        }
    }
    // Names are unique ignoring case after the check above, so the unstable sort still gives a
    // single order.
    std::sort(skins.begin(), skins.end(), [](const SkinEntry& a, const SkinEntry& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return skins;
}

SkinFile::SkinFile(const QString& path) : path_(path), ini_(TMemIniFile::Create(path)) {}

std::optional<SkinFile> SkinFile::load(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return std::nullopt;
    // The stored path is absolute, so folder() and the picture paths do not depend on the working
    // folder.
    return SkinFile(QFileInfo(path).absoluteFilePath());
}

QString SkinFile::folder() const {
    return QFileInfo(path_).absolutePath();
}

SkinType SkinFile::type(SkinType current) const {
    const QString key = QStringLiteral("skintype");
    // An absent key means Medium whatever `current` is. Only present but unknown text falls back
    // to current, so "ultra" with setup type 4 stays Scale.
    if (!ini_.ValueExists(kSection, key)) return SkinType::Medium;
    return skinTypeFromText(ini_.ReadString(kSection, key, {})).value_or(current);
}

SkinChoice SkinFile::chooseInto(Setup& s, const QPalette& palette) const {
    SkinChoice choice;
    const Reader r(ini_, choice.ignoredKeys);
    choice.type = type(SkinType(s.skintype));
    // type() has already dealt with unknown text; here it is only reported.
    if (r.has(QStringLiteral("skintype")) &&
        !skinTypeFromText(r.text(QStringLiteral("skintype"), {})))
        choice.ignoredKeys.append(QStringLiteral("skintype"));
    // Written back so that look(), which takes the type from Setup, sees the same type.
    s.skintype = int(choice.type);
    // Read ahead of the colours it stands between in the file; the result is the same.
    s.onewindow = r.boolean(QStringLiteral("onewindow"), false);
    readColourKeys(r, s, palette);
    s.skinname = path_;
    // For Alpha, readFullBlockA overwrites these forced values just below with the file's showicon
    // and showcombo. Mini, Small and Medium keep them.
    if (choice.type != SkinType::Scale) {
        s.showwordicon = true;
        s.showcombo = false;
        choice.designNotice = QString::fromUtf16(kOldDesignNotice);
    }
    if (choice.type == SkinType::Alpha || choice.type == SkinType::Scale)
        readFullBlockA(r, s, choice);
    return choice;
}

SkinLook SkinFile::look(const Setup& s, const QPalette& palette) const {
    SkinLook look;
    const SkinType t = type(SkinType(s.skintype));
    // Mini, Small and Medium get the default look, whose pictures are empty and whose minimumWidth
    // is 0.
    if (t != SkinType::Alpha && t != SkinType::Scale) return look;
    const Reader r(ini_, look.ignoredKeys);
    // paletteColours reads with its own discarded list, so only the reads below fill
    // look.ignoredKeys.
    look.paletteColours = paletteColours(ini_, palette);
    look.listPicturePosition = r.text(QStringLiteral("listtilepictureposition"), {});
    look.listPicture = r.picture(QStringLiteral("listtilepicture"), folder(), false);
    look.windowPicture = r.picture(QStringLiteral("skintilepicture"), folder(), false);
    look.windowPicturePosition = r.text(QStringLiteral("skintilepictureposition"), {});
    // Only the icon may be an ".ico"; the two background pictures may not.
    look.iconFile = r.picture(QStringLiteral("icondefault"), folder(), true);
    readLookTitle(r, look);
    readLookLayout(r, look);
    readLookColours(r, look, palette);
    return look;
}

void followPalette(Setup& setup, const SkinLook& look) {
    for (const SkinLook::PaletteColour& c : look.paletteColours)
        setup.*c.setting = c.stored;
}

LoadedSkin LoadSkinFile(Setup& setup, const QString& skinname, bool chosen,
                        const QString& programFolder, const QPalette& palette) {
    LoadedSkin loaded;
    const auto skin = SkinFile::load(resolveSkinPath(skinname, programFolder));
    // Without a file, found stays false, setup is untouched and the look is the default one.
    if (!skin) return loaded;
    loaded.found = true;
    // Must run before look(), which takes the type from setup.skintype as chooseInto sets it.
    if (chosen) loaded.choice = skin->chooseInto(setup, palette);
    loaded.look = skin->look(setup, palette);
    // Runs whether or not the skin was chosen, so palette-role colours are resolved again against
    // the current palette at every load.
    followPalette(setup, loaded.look);
    return loaded;
}

} // namespace lorvanta
