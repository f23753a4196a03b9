#pragma once

#include <QString>
#include <optional>

class QDialog;
class QWidget;

namespace lorvanta::platform {

// A window manager draws a dialog's caption in its title bar, between the
// window's icon and its buttons, and cuts what does not fit ("Lorvan...result").
// Qt sizes a dialog to its contents alone, so a short message or prompt got a
// title bar too narrow for its caption. These keep every dialog wide enough.

// The width a top-level window needs for `caption` to show whole in its
// title bar: the caption in a bold title font, and room for the icon and
// three buttons on either side of a centred title.
int captionRoom(const QString& caption);

// Keeps `dialog` at least captionRoom() of its window title wide. Call it once
// its caption, text and buttons are set; a message box, which fixes its own
// size whenever it is shown, is widened through its layout.
void keepCaptionWhole(QDialog& dialog);

// A text asked for in an input dialog that shows its caption whole; nothing
// when it was cancelled (or its parent went away meanwhile).
std::optional<QString> askText(QWidget* parent, const QString& caption, const QString& prompt,
                               const QString& value = QString());

} // namespace lorvanta::platform
