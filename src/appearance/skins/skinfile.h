#pragma once

#include "colour.h"
#include "core/ini/myinifiles.h"

#include <QList>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace lorvanta {

struct Setup;

// Skin files: ini files with one section, "skinvalues". Block A (colours,
// fonts, list sizes) is copied into the settings when the user chooses a
// skin; block B (pictures, borders, list colours, title values) is read at
// every application of the design. Files written for the older designs
// ("mini", "small", "medium", "alpha") are accepted and laid out in the
// scale design; the three small ones give only their colours.
//
// Text that a key cannot use (a colour that is no hexadecimal number, a
// number that is none) leaves that key as if it were absent; the rest of the
// file is still read.

enum class SkinType { Mini = 0, Small = 1, Medium = 2, Alpha = 3, Scale = 4 };

inline constexpr char16_t kSkinSection[] = u"skinvalues";
// The message box captions and texts of choosing a skin.
inline constexpr char16_t kSkinInfoCaption[] = u"Info";
inline constexpr char16_t kOldDesignNotice[] =
    u"This skin type is not really supported by the high DPI version of Lorvanta, only using "
    u"some properties.";

// "mini", "small", "medium", "alpha", "scale", ignoring case.
std::optional<SkinType> skinTypeFromText(QStringView text);

// The file a `skinname` names: "$h$"/"$H$" become the program folder
// (without its trailing "/"), "$d$"/"$D$" become nothing (there are no
// drives). When no file has that path, the file of that name in the program
// folder's "skins"; empty when there is none either (the built-in look).
QString resolveSkinPath(const QString& skinname, const QString& programFolder);

// The program folder's "skins" folder, where shipped skins live.
QString skinsFolder(const QString& programFolder);

struct SkinEntry {
    QString name; // the file name without ".skn"
    QString path;
};
// The skin files (".skn", ignoring case) of `folders`, sorted by name
// ignoring case; of two files with one name, the earlier folder's wins.
QList<SkinEntry> listSkins(const QStringList& folders);

// What choosing a skin did beyond the settings.
struct SkinChoice {
    SkinType type = SkinType::Medium;
    // For a file of an older design: kOldDesignNotice, for the settings
    // dialog to show.
    QString designNotice;
    // The skin's "message": " Skin note:", two line breaks and the message,
    // shown once in a box with the caption kSkinInfoCaption. Empty for none.
    QString skinNote;
    int iconPixelsOffset = 0;
    // Keys whose text was not understood and left alone.
    QStringList ignoredKeys;
};

// Block B, and the colours of block A that follow the desktop palette.
struct SkinLook {
    QString listPicture;         // an existing picture file, else empty
    QString listPicturePosition; // as written
    QString windowPicture;       // an existing picture file, else empty
    QString windowPicturePosition;
    QString titleAlign = QStringLiteral("left"); // "left", "center" or "right"
    bool transparentControls = false;
    int listWidth = 0, listLeft = 0, listTop = 0;
    int iconLeft = 0, iconTop = 0;
    bool iconSmall = false;
    int titleLeft = 0, titleTop = 0, titleWidth = 100;
    bool titleEnabled = true;
    int titleFontSize = 8;
    QString titleFontName;
    QString titlePrefix;
    int listFocusTextColour = 0xFFFFFF; // #FFFFFF
    int listFocusBackColour = 0x5E3822; // #22385E
    std::optional<int> listTextColour;  // absent: `textcolor`
    int listLargeIconPaddingLeft = 0, listLargeIconPaddingRight = 0;
    QString iconFile; // "icondefault", an existing file, else empty
    int borderSizeWindow = 2, borderSizeList = 2;
    bool borderTweaks = true;
    int minimumWidth = 0; // 0 until a skin is read: the design takes 477
    QString listFillMode = QStringLiteral("tile");

    // Block A colours written as palette roles, resolved against the palette
    // of this application: the design writes them into the settings again,
    // so that the skin follows a change of the desktop's theme.
    struct PaletteColour {
        int Setup::*setting;
        int stored;
    };
    std::vector<PaletteColour> paletteColours;
    QStringList ignoredKeys;
};

class SkinFile {
public:
    // Nothing when no file has that path.
    static std::optional<SkinFile> load(const QString& path);

    const QString& path() const { return path_; }
    QString folder() const;
    // The type the file declares: "medium" when it names none; `current` for
    // text that names no type.
    SkinType type(SkinType current) const;

    // Choosing the skin: block A into `setup` in the file's order; `skintype`
    // becomes the file's type and `skinname` the file's path. For the types
    // "mini", "small" and "medium" only the colours are taken.
    SkinChoice chooseInto(Setup& setup, const QPalette& palette) const;
    // Block B as the design reads it at every application (nothing from the
    // three small older types). `setup` decides the type of a file whose
    // type text is unknown.
    SkinLook look(const Setup& setup, const QPalette& palette) const;

private:
    explicit SkinFile(const QString& path);

    QString path_;
    TMemIniFile ini_;
};

// Writes the look's palette colours into the settings.
void followPalette(Setup& setup, const SkinLook& look);

// The skin loader: finds the file `skinname` names; when `chosen`, copies
// block A into the settings; then reads block B and writes the palette
// colours into the settings. Without a file the settings stay as they are
// and the look is the built-in one (no pictures).
struct LoadedSkin {
    bool found = false;
    std::optional<SkinChoice> choice; // when chosen and found
    SkinLook look;
};
LoadedSkin LoadSkinFile(Setup& setup, const QString& skinname, bool chosen,
                        const QString& programFolder, const QPalette& palette);

} // namespace lorvanta
