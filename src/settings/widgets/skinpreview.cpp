/*
 * Renders a skin file into a picture of the launcher for the settings and shows that picture.
 * renderSkinPreview first checks that the file reads as an ini file containing the skin section.
 * It then loads the skin, applies it to a copy of the setup as choosing it would, builds a design
 * and hands that design to paintLauncher. paintLauncher assembles the launcher's parts and a
 * sample list on a stage widget that is never shown, lays them out with applyDesign and renders
 * the stage into a transparent pixmap. SkinPreview stores that pixmap and paints it centred,
 * scaled down when it does not fit.
 */
#include "skinpreview.h"

#include "appearance/skins/colour.h"
#include "appearance/skins/design.h"
#include "appearance/skins/pictures.h"
#include "appearance/skins/skinfile.h"
#include "appearance/widgets/designwidgets.h"
#include "appearance/widgets/titlewidgets.h"
#include "core/ini/myinifiles.h"
#include "core/settings/setup.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>

namespace lorvanta {

namespace {

// What the sample launcher shows: a keyword being typed, its hint on the
// title line, and the list of matches with the first one selected.
const QString kSampleInput = QStringLiteral("notepad");
const QString kSampleHint = QStringLiteral("/usr/bin/gnome-text-editor");
struct SampleRow {
    const char16_t* text;
    const char16_t* detail;
};
// The first row is painted focused; its text equals kSampleInput, so it reads as the first match
// of the typed keyword.
constexpr SampleRow kSampleRows[] = {
    {u"notepad", u"/usr/bin/gnome-text-editor"},
    {u"notes", u"Notes"},
    {u"nautilus", u"/usr/bin/nautilus"},
};
// Used both for the list's height and for the paint loop, so adding a row resizes the sample.
constexpr int kSampleRowCount = int(std::size(kSampleRows));

// The icon the launcher falls back on when a skin names none.
const QString kDefaultIconName = QStringLiteral("scale_dark.ico");

// Why the file cannot be shown, or empty. The launcher reads skins
// leniently, but a file it cannot read, or one holding what no text file
// holds, or without the skin section would give a preview of the built-in
// look labelled with the skin's name.
QString skinProblem(const QString& file) {
    // CreateChecked reports whether the file is missing, unreadable, damaged or sound; only a
    // sound file goes on to the section test.
    IniFileCheck check;
    const TMemIniFile ini = TMemIniFile::CreateChecked(file, check);
    switch (check.state) {
    case IniFileCheck::State::Missing:
        return QStringLiteral("the file is gone");
    case IniFileCheck::State::Unreadable:
    case IniFileCheck::State::Damaged:
        return check.reason;
    case IniFileCheck::State::Sound:
        break;
    }
    const QString section = QString::fromUtf16(kSkinSection);
    if (!ini.SectionExists(section))
        return QStringLiteral("it has no [%1] section, so it is no skin file").arg(section);
    return {};
}

QString defaultIcon(const QString& designed, const QStringList& folders) {
    // Keeps the design's icon when it names an existing file; otherwise the folders are searched
    // from last to first, and the first kDefaultIconName found is returned as an absolute path,
    // else the designed value unchanged.
    if (QFileInfo(designed).isFile()) return designed;
    // The program folder may not be known: the shipped skins lie beside the icon.
    for (auto it = folders.crbegin(); it != folders.crend(); ++it)
        if (const QFileInfo icon(QDir(*it).filePath(kDefaultIconName)); icon.isFile())
            return icon.absoluteFilePath();
    return designed;
}

// Placement coordinates are relative to the area's top left, hence the translation; the clip keeps
// a picture inside the area. Stretch draws into at.target, and any other fill tiles the whole area
// from at.tileOffset. Save and restore stop the clip and translation from reaching the row
// painting.
void drawPlaced(QPainter& p, const QRect& area, const QImage& picture, const PicturePlacement& at) {
    if (!at.shown || picture.isNull()) return;
    p.save();
    p.setClipRect(area);
    p.translate(area.topLeft());
    if (at.fill == PictureFill::Stretch)
        p.drawImage(at.target, picture);
    else
        p.drawTiledPixmap(QRect(QPoint(0, 0), area.size()), QPixmap::fromImage(picture),
                          at.tileOffset);
    p.restore();
}

// The window's own painting, as the launcher paints it while its list shows.
class WindowSample final : public QWidget {
public:
    // Holds the design by reference, so the design must outlive the widget, as it does within
    // paintLauncher.
    WindowSample(const Design& design, QWidget* parent) : QWidget(parent), design_(design) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintWindowBorder(p, design_, true);
    }

private:
    const Design& design_;
};

// A few list rows in the skin's list colours, font, row height and picture.
class ListSample final : public QWidget {
public:
    // Rows taller than 32 count as large: 32-unit icons, and two text lines unless listrowmode is
    // 1. If px leaves lengths unchanged, a height of 20 with a 15-pixel font gives rowHeight_
    // max(20, 17) = 20 and line1_ (20 - 15) / 2 = 2; a height of 40 on two lines gives line1_ 1
    // and line2_ 17.
    ListSample(const Setup& s, const Design& d, QWidget* parent)
        : QWidget(parent), design_(d), font_(s.listfontname) {
        const auto px = [&](int length) { return scaledLength(length, d.scale); };
        // Clamped to 1 because setPointSize ignores sizes below 1.
        font_.setPointSize(std::max(1, s.listfontsize));
        font_.setBold(s.listbolditems);
        detailFont_ = font_;
        detailFont_.setBold(false);
        // The detail line uses a fixed 8-point, non-bold copy of the list font.
        detailFont_.setPointSize(8);
        const int textHeight = QFontMetrics(font_).height();
        const bool large = s.listrowheight > 32;
        twoLine_ = large && s.listrowmode != 1;
        rowHeight_ = px(s.listrowheight);
        if (twoLine_) {
            line2_ = textHeight + px(2);
            rowHeight_ = std::max(rowHeight_, line2_ + QFontMetrics(detailFont_).height());
        } else {
            rowHeight_ = std::max(rowHeight_, textHeight + px(2));
        }
        line1_ = twoLine_ ? px(1) : (rowHeight_ - textHeight) / 2;
        iconSize_ = large ? px(32) : px(16);
        iconLeft_ = large ? d.listLargeIconPaddingLeft : px(2);
        textLeft_ = large ? px(39) + d.listLargeIconPaddingRight : px(20);
        if (!d.pictures.list.isEmpty()) picture_ = loadSkinPicture(d.pictures.list);
        icon_ = loadSkinIcon(d.iconFile);
        // The height is exactly kSampleRowCount rows plus the border on both sides; the width is
        // the design's client width.
        resize(d.client.width(), kSampleRowCount * rowHeight_ + 2 * d.listBorder);
    }

    // The list's client area, where its picture is laid out.
    QSize innerSize() const { return inner().size(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The window fill shows only in the border ring, because the inner area is filled again
        // with the input background.
        p.fillRect(rect(), design_.windowFill);
        const QRect area = inner();
        p.fillRect(area, design_.inputBack);
        if (!picture_.isNull())
            drawPlaced(p, area, picture_,
                       design_.placePictures(QSize(), picture_.size(), area.size()).list);
        for (int i = 0; i < kSampleRowCount; ++i)
            paintRow(p, QRect(area.left(), area.top() + i * rowHeight_, area.width(), rowHeight_),
                     kSampleRows[i], i == 0);
    }

private:
    QRect inner() const {
        const int b = design_.listBorder;
        // Shrinks the widget's rect by listBorder on every side; rows are stacked from this rect's
        // top.
        return rect().adjusted(b, b, -b, -b);
    }

    void paintRow(QPainter& p, const QRect& row, const SampleRow& sample, bool focused) {
        if (focused) p.fillRect(row, design_.listFocusBack);
        if (!icon_.isNull())
            p.drawImage(QRect(row.left() + iconLeft_, row.top() + (row.height() - iconSize_) / 2,
                              iconSize_, iconSize_),
                        icon_);
        const QColor text = focused ? design_.listFocusText : design_.listText;
        const int left = row.left() + textLeft_;
        // Text stops four pixels before the row's right edge; the width is clamped to zero on
        // narrow rows.
        const int width = std::max(0, row.right() - left - 4);
        p.setFont(font_);
        p.setPen(text);
        const QString name = QString::fromUtf16(sample.text);
        QRect first(left, row.top() + line1_, width, QFontMetrics(font_).height());
        p.drawText(first, Qt::AlignLeft | Qt::AlignTop, name);
        p.setFont(detailFont_);
        p.setPen(focused ? design_.listFocusText : design_.listTitle);
        const QFontMetrics detailMetrics(detailFont_);
        const QString detail = QString::fromUtf16(sample.detail);
        // On two lines, the detail sits at line2_ under the name and is elided in the middle to
        // the text width.
        if (twoLine_) {
            const QRect second(left, row.top() + line2_, width, detailMetrics.height());
            p.drawText(second, Qt::AlignLeft | Qt::AlignTop,
                       detailMetrics.elidedText(detail, Qt::ElideMiddle, width));
            return;
        }
        // One line: the detail at the right, after the name.
        const int nameWidth = QFontMetrics(font_).horizontalAdvance(name) + 12;
        // The detail gets what the name and a 12-pixel gap leave: with a text width of 150 and a
        // 60-pixel name, 150 - 72 = 78 pixels, right-aligned and elided in the middle.
        const QRect right(left + nameWidth, row.top(), std::max(0, width - nameWidth),
                          row.height());
        p.drawText(right, Qt::AlignRight | Qt::AlignVCenter,
                   detailMetrics.elidedText(detail, Qt::ElideMiddle, right.width()));
    }

    const Design& design_;
    QFont font_, detailFont_;
    QImage picture_, icon_;
    bool twoLine_ = false;
    int rowHeight_ = 0, line1_ = 0, line2_ = 0;
    int iconSize_ = 16, iconLeft_ = 0, textLeft_ = 0;
};

// The launcher's parts with the design applied, painted into a picture.
// None of them is ever shown: rendering lays them out where they are.
QPixmap paintLauncher(const Setup& s, const Design& d, qreal pixelRatio) {
    // The stage is a local widget without a parent, so every part created under it is deleted when
    // it goes out of scope at return.
    QWidget stage;
    auto* window = new WindowSample(d, &stage);
    auto* panel = new ElementPanel(window);
    auto* icon = new InputIcon(panel);
    auto* input = new QLineEdit(panel);
    auto* arrow = new ArrowButton(panel);
    auto* title = new TitleLine(panel);
    auto* toast = new ToastPanel(panel, *title);
    auto* badge = new StateBadge(panel);
    // Hidden so the render leaves it out.
    badge->hide();
    auto* list = new ListSample(s, d, &stage);

    // The list is built before this call because its inner size is passed in.
    applyDesign(d, {window, panel, icon, input, arrow, title, toast, badge}, list->innerSize());
    input->setText(kSampleInput);
    title->setHint(kSampleHint);
    list->move(d.listPosition);
    const QRect all = window->geometry() | list->geometry();
    // QRect's right and bottom are inclusive: a window at x 0 with width 300 has right 299, so the
    // stage needs 300.
    stage.resize(all.right() + 1, all.bottom() + 1);

    // Sized in device pixels: a 400×200 stage at ratio 1.5 gives 600×300, and setDevicePixelRatio
    // lets rendering use stage coordinates.
    QPixmap picture(stage.size() * pixelRatio);
    picture.setDevicePixelRatio(pixelRatio);
    // Transparent, so any area the window and list do not cover shows the preview's own
    // background.
    picture.fill(Qt::transparent);
    // DrawChildren only: the stage's own background is not painted.
    stage.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

} // namespace

SkinRendering renderSkinPreview(const QString& skinFile, const Setup& setup,
                                const QPalette& palette, const QString& programFolder,
                                const QStringList& skinFolders, qreal pixelRatio) {
    SkinRendering r;
    // Returns the rendering with the problem set and the picture still null, which the picker
    // treats as unusable.
    const auto cannot = [&](const QString& why) {
        r.problem = QStringLiteral("Cannot use the skin file %1: %2.")
                        .arg(QDir::toNativeSeparators(skinFile), why);
        return r;
    };
    if (const QString problem = skinProblem(skinFile); !problem.isEmpty()) return cannot(problem);
    const std::optional<SkinFile> skin = SkinFile::load(skinFile);
    // A load that yields nothing is reported as the file being gone.
    if (!skin) return cannot(QStringLiteral("the file is gone"));

    // As choosing the skin and applying the design would do, on a copy.
    Setup s = setup;
    // Choice, look and palette are applied in this order to the copy, and the preview then always
    // paints with SkinType::Scale.
    const SkinChoice choice = skin->chooseInto(s, palette);
    const SkinLook look = skin->look(s, palette);
    followPalette(s, look);
    s.skintype = int(SkinType::Scale);
    r.designNotice = choice.designNotice;
    r.ignoredKeys = choice.ignoredKeys + look.ignoredKeys;
    // Keys that both the choice and the look ignored are listed once.
    r.ignoredKeys.removeDuplicates();

    DesignContext context;
    context.programFolder = programFolder;
    context.palette = palette;
    Design design = makeDesign(s, look, context);
    design.iconFile = defaultIcon(design.iconFile, skinFolders);
    // Ratios below 1 are raised to 1.
    r.picture = paintLauncher(s, design, std::max<qreal>(1.0, pixelRatio));
    return r;
}

// ------------------------------------------------------------ SkinPreview

SkinPreview::SkinPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SkinPreview"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void SkinPreview::setPicture(const QPixmap& picture) {
    picture_ = picture;
    // updateGeometry makes layouts reread sizeHint for the new picture; update repaints.
    updateGeometry();
    update();
}

QSize SkinPreview::sizeHint() const {
    // The picture's size in device-independent pixels, or 480×180 while there is none.
    return picture_.isNull() ? QSize(480, 180) : picture_.deviceIndependentSize().toSize();
}

QSize SkinPreview::minimumSizeHint() const {
    return QSize(160, 60);
}

void SkinPreview::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QSize size = picture_.deviceIndependentSize().toSize();
    // Scales only down, keeping the aspect ratio: 600×200 in a 300×300 widget becomes 300×100,
    // centred at (0, 100).
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    p.drawPixmap(target, picture_);
}

} // namespace lorvanta
