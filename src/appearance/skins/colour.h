#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringView>
#include <optional>

namespace lorvanta {

// The one place where colours change form. Settings store colours as
// integers in the order 0x00BBGGRR; skin files write them as text, "#RRGGBB";
// widgets want QColor.

QColor colourFromStored(int stored);
int storedFromColour(const QColor& colour);

// Colour text: an optional "#" and one to six hexadecimal digits RRGGBB
// (blanks around it ignored). Nothing for any other text.
std::optional<int> storedFromColourText(QStringView text);
// "#RRGGBB", the form skin files use.
QString colourText(int stored);

// A colour in a skin file: fixed, or a role of the desktop palette written
// "palette:" and the role's name ("palette:Base", "palette:Highlight"; the
// names of QPalette::ColorRole, ignoring case), which follows the desktop's
// theme. A translucent palette colour is taken as it shows over Base.
struct SkinColour {
    int stored = 0;
    std::optional<QPalette::ColorRole> role;

    int resolved(const QPalette& palette) const;
};
std::optional<SkinColour> parseSkinColour(QStringView text);

// Every part (red, green, blue) moved by amount / 255 x 100, clamped to
// 0..255 and rounded to the nearest integer, halves to even. A negative
// amount darkens. The window frame is "darkened by 25", a panel line
// "lightened by 40".
int shiftedColour(int stored, int amount);

// The value of `listtitlecolor` that stands for "derived from the input's
// background".
inline constexpr int kDerivedListTitleColour = 1234;
// The list subtitle colour worked out from the input's background: moved by
// 138 away from the nearer end (down when any part is above 180).
int derivedListTitleColour(int textbackcolor);
// `listtitlecolor` as drawn: its own value, or derived when it holds 1234.
int effectiveListTitleColour(int listtitlecolor, int textbackcolor);

} // namespace lorvanta
