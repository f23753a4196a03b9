#pragma once

#include "appearance/skins/design.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

class QLineEdit;
class QPainter;

namespace lorvanta {

class TitleLine;
class ToastPanel;
class StateBadge;

// The launcher window's skinned parts and how a worked-out `Design` is put on
// them. The window itself paints its border with `paintWindowBorder` and
// sets its outline with `applyWindowShape`; the children below take their
// places, fonts and colours from `applyDesign`.

// The panel that holds the icon, the input box, the arrow button and the
// title line: the input's background colour and the window's picture.
class ElementPanel final : public QWidget {
    Q_OBJECT
public:
    explicit ElementPanel(QWidget* parent);
    // `listSize` is the list's client size, which a picture spanning window
    // and list is laid out over.
    void setDesign(const Design& design, QSize listSize);
    // The picture as placed on the panel; not shown when none loaded.
    const PicturePlacement& placement() const { return placement_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor back_;
    QString pictureFile_;
    QImage picture_;
    PicturePlacement placement_;
};

// The input window's icon with its badges at the top-right corner.
class InputIcon final : public QWidget {
    Q_OBJECT
public:
    explicit InputIcon(QWidget* parent);
    // The skin's icon, shown while no item icon is set.
    void setIconFile(const QString& path);
    const QImage& image() const { return image_; }
    // The icon of what is being typed; a null pixmap shows the skin's again.
    void setItemIcon(const QPixmap& icon);
    const QPixmap& itemIcon() const { return item_; }
    // The badges' places in the icon's coordinates, and whether each shows;
    // `picture` is drawn stretched into a badge when it loaded, a dot
    // otherwise.
    struct Badge {
        bool shown = false;
        QRect place;
        QImage picture;
        QColor dot;
    };
    void setBadges(const Badge& reminder, const Badge& browser);
    bool reminderShown() const { return reminder_.shown; }
    bool browserShown() const { return browser_.shown; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString file_;
    QImage image_;
    QPixmap item_;
    Badge reminder_, browser_;
};

// The drop-down arrow button beside the input box; it points up while the
// list is open.
class ArrowButton final : public QWidget {
    Q_OBJECT
public:
    explicit ArrowButton(QWidget* parent);
    void setColours(const QColor& fill, const QColor& outline, const QColor& glyph);
    void setUp(bool up);
    bool up() const { return up_; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor fill_, outline_, glyph_;
    bool up_ = false;
};

// The parts a design is applied to; `arrow` may be missing.
struct DesignedParts {
    QWidget* window = nullptr;
    ElementPanel* panel = nullptr;
    InputIcon* icon = nullptr;
    QLineEdit* input = nullptr;
    ArrowButton* arrow = nullptr;
    TitleLine* title = nullptr;
    ToastPanel* toast = nullptr;
    StateBadge* badge = nullptr;
};
// Sizes, places, fonts and colours of every part. The window's size is
// fixed to the design's client size.
void applyDesign(const Design& design, const DesignedParts& parts, QSize listSize);

// The window's own painting: the border fills (the corners left out), the
// frames, and the see-through seam of `onewindow` while the list shows.
void paintWindowBorder(QPainter& painter, const Design& design, bool listShown);
// A translucent window paints its own outline; any other is cut to it. The
// design's parts lie at `offset` in the window; `extra` (the list's pane
// in the same window) is kept whole.
void applyWindowShape(QWidget& window, const Design& design, bool listShown, QPoint offset = {},
                      const QRect& extra = {});

} // namespace lorvanta
