#pragma once

#include <QByteArray>
#include <QString>

namespace lorvanta {

// Puts text on the CLIPBOARD selection as text/plain, and also as text/rtf
// and text/html when those are not empty.
//
// All formats go into one offer, so a pasting program picks the richest it
// understands. The HTML is the fragment as UTF-8 (no Windows CF_HTML
// header: X11 programs read text/html as a document). Needs a
// QGuiApplication; the clipboard is owned by this process until another
// program takes it.
void setRichClipboard(const QString& plain, const QByteArray& rtf, const QString& html);

} // namespace lorvanta
