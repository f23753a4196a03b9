#include "dialogcaption.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QPointer>
#include <QScreen>
#include <QSpacerItem>

namespace lorvanta::platform {

namespace {

// Marks the spacer a message box was widened by, so that a second call
// replaces it instead of adding another.
class CaptionSpacer final : public QSpacerItem {
public:
    explicit CaptionSpacer(int width)
        : QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum) {}
};

int availableWidth(const QWidget& widget) {
    const QScreen* screen = widget.screen();
    return screen ? screen->availableGeometry().width() : 0;
}

} // namespace

int captionRoom(const QString& caption) {
    // Title bars mostly use the desktop's font in bold, often a little larger.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.1);
    const QFontMetrics fm(font);
    // Buttons and the icon are about a line high and square; the title sits
    // in the middle, so both sides keep room for three of them and padding.
    const int side = 3 * (fm.height() + 8) + 12;
    return fm.horizontalAdvance(caption) + 2 * side;
}

void keepCaptionWhole(QDialog& dialog) {
    int room = captionRoom(dialog.windowTitle());
    if (const int most = availableWidth(dialog); most > 0) room = std::min(room, most);
    // Some dialogs build their layout only when first measured.
    (void)dialog.sizeHint();
    QLayout* layout = dialog.layout();
    if (!layout) {
        dialog.setMinimumWidth(std::max(dialog.minimumWidth(), room));
        return;
    }
    // Message and input dialogs work out their own size from their layout
    // each time they show, whatever minimum width they were given: the room
    // goes into the layout.
    for (int i = layout->count() - 1; i >= 0; --i)
        if (dynamic_cast<CaptionSpacer*>(layout->itemAt(i))) delete layout->takeAt(i);
    const QMargins m = layout->contentsMargins();
    auto* spacer = new CaptionSpacer(std::max(0, room - m.left() - m.right()));
    if (auto* grid = qobject_cast<QGridLayout*>(layout))
        grid->addItem(spacer, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    else
        layout->addItem(spacer);
}

std::optional<QString> askText(QWidget* parent, const QString& caption, const QString& prompt,
                               const QString& value) {
    // On the heap behind a guard: the parent may go while the dialog runs.
    QPointer<QInputDialog> dialog = new QInputDialog(parent);
    dialog->setWindowTitle(caption);
    dialog->setLabelText(prompt);
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setTextValue(value);
    keepCaptionWhole(*dialog);
    const int answer = dialog->exec();
    if (!dialog) return std::nullopt;
    std::optional<QString> text;
    if (answer == QDialog::Accepted) text = dialog->textValue();
    delete dialog.data();
    return text;
}

} // namespace lorvanta::platform
