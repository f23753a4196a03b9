#pragma once

#include <QPalette>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace lorvanta {

struct Setup;

// The launcher drawn in a skin for the settings: the window's border, icon,
// input box with sample text, arrow button and title line, and a few list
// rows under it. It is built from the skin's design with the same widgets
// the launcher uses, on widgets of its own that are never shown, so the
// running launcher is not touched.

struct SkinRendering {
    QPixmap picture;      // null when the file cannot be used
    QString problem;      // why not, as one line for the user
    QString designNotice; // a skin of an older design: only some properties count
    QStringList ignoredKeys;
};

// `setup` is copied: the skin's values go into the copy as choosing the skin
// would put them. `skinFolders` are searched for the default icon when the
// skin names none. The picture has `pixelRatio` device pixels per pixel.
SkinRendering renderSkinPreview(const QString& skinFile, const Setup& setup,
                                const QPalette& palette, const QString& programFolder,
                                const QStringList& skinFolders, qreal pixelRatio = 1.0);

// Shows a rendering, scaled down to fit (never up), centred.
class SkinPreview final : public QWidget {
    Q_OBJECT
public:
    explicit SkinPreview(QWidget* parent = nullptr);
    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};

} // namespace lorvanta
