// Every shipped skin's text reads against what it is drawn on: the WCAG 2
// contrast ratio, at least 4.5:1, of each pair of text and background the
// list, the input box and the title line (the hint) use, selected rows
// included, worked out from the skin files through the design.

#include "skinfolder.h"

#include <cmath>

namespace {

constexpr double kLeast = 4.5;

double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) +
           0.0722 * channel(rgb.blue());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `over` laid on `under` with `alpha` (0..255), as a translucent selection is.
QColor blended(const QColor& over, const QColor& under, int alpha) {
    const auto mix = [alpha](int o, int u) { return (o * alpha + u * (255 - alpha) + 127) / 255; };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()),
                  mix(over.blue(), under.blue()));
}

// Text drawn straight on a picture must read over nearly all of it: a few
// stars may be brighter.
constexpr double kPictureShare = 0.99;

struct Pair {
    const char* what;
    QColor text;
    QColor back;
    std::optional<int> selectionAlpha; // drawn on `back` laid over the picture
};

// The share of the picture's pixels the text reads on.
double readableShare(const QImage& picture, const Pair& pair) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    qint64 good = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor under = image.pixelColor(x, y);
            if (pair.selectionAlpha) under = blended(pair.back, under, *pair.selectionAlpha);
            if (contrast(pair.text, under) >= kLeast) ++good;
        }
    return double(good) / double(qint64(image.width()) * image.height());
}

class SkinContrast : public SkinFolder {
protected:
    void expectReadable(const QString& skin, const QPalette& desktop, const char* paletteName) {
        palette = desktop;
        lorvanta::Setup setup;
        const Design d = choose(setup, program + s("skins/") + skin).design;
        const QString where = skin + u' ' + s(paletteName);
        const QImage windowPicture =
            d.pictures.window.isEmpty() ? QImage() : loadSkinPicture(d.pictures.window);
        const QImage listPicture =
            d.pictures.list.isEmpty() ? QImage() : loadSkinPicture(d.pictures.list);
        // The input box and the title line lie on the element panel, or on
        // the window's picture when the skin has one.
        const Pair panel[] = {{"input text", d.inputText, d.inputBack, {}},
                              {"hint", d.titleText, d.inputBack, {}}};
        // Rows lie on the list's background, or on its picture; a selected
        // row's fill is laid over the picture with `listselectopacity`.
        const int alpha = setup.listselectopacity;
        const Pair list[] = {
            {"row text", d.listText, d.inputBack, {}},
            {"row description", d.listTitle, d.inputBack, {}},
            {"selected row text", d.listFocusText, d.listFocusBack, alpha},
            {"selected row description", d.listTitle, d.listFocusBack, alpha},
        };
        for (const Pair& p : panel) {
            if (windowPicture.isNull())
                EXPECT_GE(contrast(p.text, p.back), kLeast)
                    << where.toStdString() << ": " << p.what << ' ' << p.text.name().toStdString()
                    << " on " << p.back.name().toStdString();
            else
                EXPECT_GE(readableShare(windowPicture, p), kPictureShare)
                    << where.toStdString() << ": " << p.what << " on the window's picture";
        }
        for (const Pair& p : list) {
            if (listPicture.isNull()) {
                EXPECT_GE(contrast(p.text, p.back), kLeast)
                    << where.toStdString() << ": " << p.what << ' ' << p.text.name().toStdString()
                    << " on " << p.back.name().toStdString();
            } else {
                Pair onPicture = p;
                if (!p.selectionAlpha) onPicture.back = QColor();
                EXPECT_GE(readableShare(listPicture, onPicture), kPictureShare)
                    << where.toStdString() << ": " << p.what << " on the list's picture";
            }
        }
    }
};

} // namespace

TEST_F(SkinContrast, EveryShippedSkinsTextReadsOnItsBackgroundSelectedRowsIncluded) {
    const QStringList skins = QDir(kShipped).entryList({s("*.skn")}, QDir::Files);
    ASSERT_EQ(skins.size(), 3) << "a new skin is checked here too";
    // Skins that follow the desktop are read on a light and a dark desktop.
    const struct {
        const char* name;
        QPalette palette;
    } desktops[] = {{"light desktop", QPalette(QColor(0xEF, 0xEF, 0xEF))},
                    {"dark desktop", QPalette(QColor(0x31, 0x36, 0x3B))}};
    for (const QString& skin : skins)
        for (const auto& desktop : desktops)
            expectReadable(skin, desktop.palette, desktop.name);
}
