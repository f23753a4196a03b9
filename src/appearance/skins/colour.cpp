/*
 * Converts colours between the settings' integer form, skin-file text and QColor, and adjusts
 * them. Text is read by storedFromColourText, or by roleFromName for a palette colour, and
 * parseSkinColour joins the two. SkinColour::resolved later turns a palette role into a stored
 * integer against the live palette. shiftedColour and the list-title helpers work on stored
 * integers only.
 */
#include "colour.h"

#include <QMetaEnum>
#include <algorithm>
#include <cmath>

namespace lorvanta {

namespace {

// Red sits in the lowest byte and blue in the third, as storedFromParts packs them: 0x3C2B1A has
// red 0x1A and blue 0x3C.
int redOf(int stored) {
    return stored & 0xFF;
}
int greenOf(int stored) {
    return (stored >> 8) & 0xFF;
}
int blueOf(int stored) {
    return (stored >> 16) & 0xFF;
}
int storedFromParts(int red, int green, int blue) {
    return red | (green << 8) | (blue << 16);
}

// One colour part moved by `delta`, clamped, then rounded with halves to even
// (lrint rounds in the default mode, which is to nearest-even).
int movedPart(int part, double delta) {
    // Clamping comes before rounding, so a part pushed past either end stays in range: 250 moved
    // by 54.1 gives 255.
    return int(std::lrint(std::clamp(part + delta, 0.0, 255.0)));
}

std::optional<QPalette::ColorRole> roleFromName(QStringView name) {
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    for (int i = 0; i < roles.keyCount(); ++i) {
        const QString key = QString::fromLatin1(roles.key(i));
        // NColorRoles counts the roles; it names none.
        if (key == u"NColorRoles") continue;
        if (name.compare(key, Qt::CaseInsensitive) == 0) return QPalette::ColorRole(roles.value(i));
    }
    return std::nullopt;
}

} // namespace

QColor colourFromStored(int stored) {
    return QColor(redOf(stored), greenOf(stored), blueOf(stored));
}

int storedFromColour(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return storedFromParts(rgb.red(), rgb.green(), rgb.blue());
}

std::optional<int> storedFromColourText(QStringView text) {
    QStringView digits = text.trimmed();
    if (digits.startsWith(u'#')) digits = digits.sliced(1);
    if (digits.isEmpty() || digits.size() > 6) return std::nullopt;
    bool ok = false;
    // Fewer than six digits are read as a number, so the leading parts come out zero: "FF" is blue
    // only, and "#1A2B3C" stores as 0x3C2B1A.
    const uint rgb = digits.toUInt(&ok, 16);
    // toUInt also takes a sign or a "0x" prefix; colour text has neither.
    if (!ok || digits.front() == u'+' || digits.contains(u'x', Qt::CaseInsensitive))
        return std::nullopt;
    return storedFromParts(int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF);
}

QString colourText(int stored) {
    const int rgb = (redOf(stored) << 16) | (greenOf(stored) << 8) | blueOf(stored);
    // Reorders to RRGGBB before formatting: stored 0xFF0000, pure blue, gives "#0000FF", the zeros
    // kept by the padding.
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

int SkinColour::resolved(const QPalette& palette) const {
    if (!role) return stored;
    const QColor colour = palette.color(QPalette::Active, *role);
    if (colour.alpha() == 255) return storedFromColour(colour);
    // Settings hold no alpha: a translucent role (placeholder text is one)
    // becomes the colour it shows over the input's background.
    const QColor under = palette.color(QPalette::Active, QPalette::Base);
    // Blends each channel linearly by the alpha: a half-transparent black over a white Base gives
    // a mid grey.
    const qreal a = colour.alphaF();
    return storedFromColour(QColor::fromRgbF(colour.redF() * a + under.redF() * (1 - a),
                                             colour.greenF() * a + under.greenF() * (1 - a),
                                             colour.blueF() * a + under.blueF() * (1 - a)));
}

std::optional<SkinColour> parseSkinColour(QStringView text) {
    const QStringView t = text.trimmed();
    constexpr QStringView prefix = u"palette:";
    if (t.startsWith(prefix, Qt::CaseInsensitive)) {
        const auto role = roleFromName(t.sliced(prefix.size()).trimmed());
        if (!role) return std::nullopt;
        return SkinColour{0, role};
    }
    const auto stored = storedFromColourText(t);
    if (!stored) return std::nullopt;
    return SkinColour{*stored, std::nullopt};
}

int shiftedColour(int stored, int amount) {
    // The amount is measured out of 255 and turned into a step out of 100. So 138 moves each part
    // by about 54.1 and -25 by about 9.8: a part of 100 darkened by 25 becomes 90.
    const double delta = amount / 255.0 * 100.0;
    return storedFromParts(movedPart(redOf(stored), delta), movedPart(greenOf(stored), delta),
                           movedPart(blueOf(stored), delta));
}

int derivedListTitleColour(int textbackcolor) {
    // One bright part is enough: 200,0,0 counts as light and is darkened, while 180,180,180 does
    // not and is lightened.
    const bool light =
        redOf(textbackcolor) > 180 || greenOf(textbackcolor) > 180 || blueOf(textbackcolor) > 180;
    return shiftedColour(textbackcolor, light ? -138 : 138);
}

int effectiveListTitleColour(int listtitlecolor, int textbackcolor) {
    return listtitlecolor == kDerivedListTitleColour ? derivedListTitleColour(textbackcolor)
                                                     : listtitlecolor;
}

} // namespace lorvanta
