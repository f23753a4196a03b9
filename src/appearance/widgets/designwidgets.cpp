/*
 * Puts a worked-out `Design` on the launcher window's skinned widgets and paints the parts the
 * skin draws itself. `applyDesign` sizes and places each child, passes fonts and colours on, and
 * hands the design to `ElementPanel`, which loads the window picture once per file and places it
 * through `Design::placePictures`. `InputIcon` and `ArrowButton` keep what their setters give them
 * and repaint only from that state. The window's own painting uses `paintWindowBorder`, and
 * `applyWindowShape` chooses between a translucent background and a mask cut to the design's
 * shape.
 */
#include "designwidgets.h"

#include "titlewidgets.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace lorvanta {

namespace {

// Stretch scales the picture into `at.target`; any other fill tiles it over the whole `area`,
// starting at `at.tileOffset`. A hidden placement or a picture that failed to load draws nothing.
void drawPlaced(QPainter& p, const QRect& area, const QImage& picture, const PicturePlacement& at) {
    if (!at.shown || picture.isNull()) return;
    if (at.fill == PictureFill::Stretch) {
        p.drawImage(at.target, picture);
        return;
    }
    p.drawTiledPixmap(area, QPixmap::fromImage(picture), at.tileOffset);
}

// Takes the colour by value, so the caller's colour keeps its alpha.
QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

} // namespace

// ------------------------------------------------------------ ElementPanel

ElementPanel::ElementPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ElementPanel"));
}

void ElementPanel::setDesign(const Design& design, QSize listSize) {
    back_ = design.inputBack;
    const DesignPictures& pictures = design.pictures;
    // When the window shares the list's picture, the list's file is loaded here, so one image
    // spans window and list.
    const QString file = pictures.windowSharesList ? pictures.list : pictures.window;
    // Read once per file: the design is applied again on every resize.
    if (file != pictureFile_) {
        pictureFile_ = file;
        picture_ = file.isEmpty() ? QImage() : loadSkinPicture(file);
    }
    QSize listPicture;
    // With no list picture, `listPicture` stays an empty size. Otherwise a shared picture passes
    // its real size, and a separate one passes only that it exists, as 1x1, because this panel
    // keeps only the `.window` placement.
    if (!pictures.list.isEmpty())
        listPicture = pictures.windowSharesList ? picture_.size() : QSize(1, 1);
    // A shared picture gives the window no picture of its own, so `placePictures` lays the list's
    // one over both.
    const QSize windowPicture = pictures.windowSharesList ? QSize() : picture_.size();
    placement_ = design.placePictures(windowPicture, listPicture, listSize).window;
    update();
}

void ElementPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The background colour goes down first, so any transparent parts of the picture show
    // `inputBack`.
    p.fillRect(rect(), back_);
    drawPlaced(p, rect(), picture_, placement_);
}

// ------------------------------------------------------------ InputIcon

InputIcon::InputIcon(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("InputIcon"));
}

void InputIcon::setIconFile(const QString& path) {
    // The same path returns early, so `applyDesign`, which runs on every resize, does not read the
    // file again.
    if (path == file_) return;
    file_ = path;
    image_ = path.isEmpty() ? QImage() : loadSkinIcon(path);
    update();
}

void InputIcon::setItemIcon(const QPixmap& icon) {
    // A pixmap with the same cache key as the current one changes nothing, so no repaint is
    // scheduled.
    if (icon.cacheKey() == item_.cacheKey()) return;
    item_ = icon;
    update();
}

void InputIcon::setBadges(const Badge& reminder, const Badge& browser) {
    reminder_ = reminder;
    browser_ = browser;
    update();
}

void InputIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The item's icon wins over the skin's; either one is stretched to the whole widget.
    if (!item_.isNull())
        p.drawPixmap(rect(), item_);
    else if (!image_.isNull())
        p.drawImage(rect(), image_);
    p.setRenderHint(QPainter::Antialiasing);
    // The running page's badge first: the reminder's lies over it.
    for (const Badge* b : {&browser_, &reminder_}) {
        if (!b->shown) continue;
        // A badge with a loaded picture draws that picture stretched into `place`; otherwise it is
        // a filled dot of colour `dot` with no outline.
        if (!b->picture.isNull()) {
            p.drawImage(b->place, b->picture);
            continue;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(b->dot);
        p.drawEllipse(b->place);
    }
}

// ------------------------------------------------------------ ArrowButton

ArrowButton::ArrowButton(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ArrowButton"));
}

void ArrowButton::setColours(const QColor& fill, const QColor& outline, const QColor& glyph) {
    fill_ = fill;
    outline_ = outline;
    glyph_ = glyph;
    update();
}

void ArrowButton::setUp(bool up) {
    if (up == up_) return;
    up_ = up;
    update();
}

void ArrowButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A fill with alpha 0 is skipped, so transparent controls show only the outline and the glyph.
    if (fill_.alpha() > 0) p.fillRect(rect(), fill_);
    p.setPen(outline_);
    // Shrunk by one pixel, because a 1-pixel pen's `drawRect` covers width+1 pixels; this keeps
    // the outline inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(glyph_);
    p.setBrush(glyph_);
    p.drawPolygon(ArrowButtonTriangle(size(), up_));
}

void ArrowButton::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to the base class, so the parent still sees them. The left button emits
    // `clicked` on press, not on release.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    Q_EMIT clicked();
}

// ------------------------------------------------------------ applying

void applyDesign(const Design& d, const DesignedParts& parts, QSize listSize) {
    // The window takes the design's client size and cannot be resized by the user.
    parts.window->setFixedSize(d.client);
    parts.panel->setGeometry(d.panel);
    parts.panel->setDesign(d, listSize);

    parts.icon->setGeometry(d.icon);
    parts.icon->setIconFile(d.iconFile);

    QLineEdit& input = *parts.input;
    input.setGeometry(d.input);
    input.setFont(fontFrom(d.inputFont));
    input.setFrame(false);
    QPalette p = input.palette();
    p.setColor(QPalette::Text, d.inputText);
    // Transparent controls let the window's picture show through the box.
    p.setColor(QPalette::Base, d.transparentControls ? QColor(Qt::transparent) : d.inputBack);
    p.setColor(QPalette::Window, d.inputBack);
    input.setPalette(p);

    // `arrow` may be null, as `DesignedParts` allows.
    if (parts.arrow) {
        parts.arrow->setVisible(d.arrowShown);
        parts.arrow->setGeometry(d.arrow);
        // Transparent controls keep the fill's RGB but set alpha 0, which
        // `ArrowButton::paintEvent` then skips.
        parts.arrow->setColours(d.transparentControls ? withAlpha(d.arrowFill, 0) : d.arrowFill,
                                d.arrowOutline, d.arrowGlyph);
    }

    const QFont titleFont = fontFrom(d.titleFont);
    TitleLine& title = *parts.title;
    title.setGeometry(d.title);
    title.setFont(titleFont);
    // Vertical centring is always added to the skin's horizontal alignment.
    title.setAlignment(d.titleAlign | Qt::AlignVCenter);
    QPalette tp = title.palette();
    tp.setColor(QPalette::WindowText, d.titleText);
    title.setPalette(tp);
    title.setPrefix(d.titlePrefix);
    title.setVisible(d.titleShown);

    // The toast and the badge use the title font, so their widths are measured the same way as the
    // title line's.
    parts.toast->setFont(titleFont);
    parts.toast->setColours(d.toastText, d.toastBack);
    parts.badge->setFont(titleFont);
    parts.badge->setColours(d.toastText, d.toastBack);
}

void paintWindowBorder(QPainter& p, const Design& d, bool listShown) {
    // A translucent window starts see-through: the left-out corners stay so.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(QPoint(0, 0), d.client), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const QRect& r : d.fills)
        p.fillRect(r, d.windowFill);
    p.setPen(d.frameColour);
    p.setBrush(Qt::NoBrush);
    // Shrunk by one pixel for the same reason as `ArrowButton`'s outline: the pen's edge stays
    // inside `r`.
    for (const QRect& r : d.frames)
        p.drawRect(r.adjusted(0, 0, -1, -1));
    if (d.onewindow && listShown) {
        // Clear mode makes the seam fully transparent over whatever the fills and frames drew
        // there.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(d.seam, Qt::transparent);
    }
}

void applyWindowShape(QWidget& window, const Design& d, bool listShown, QPoint offset,
                      const QRect& extra) {
    // A translucent window is shaped by what it paints, so any earlier mask is removed.
    if (d.translucent) {
        window.setAttribute(Qt::WA_TranslucentBackground, true);
        window.clearMask();
    } else if (const QRegion shape = d.shape(listShown).translated(offset) + QRegion(extra);
               window.mask() != shape) {
        window.setMask(shape);
    }
    // Always repaints, so the border follows a change of `listShown`.
    window.update();
}

} // namespace lorvanta
