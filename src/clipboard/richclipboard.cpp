/*
 * Builds one clipboard offer from plain text, plus RTF and HTML when they are given, and hands it
 * to the system clipboard.
 */
#include "richclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace lorvanta {

void setRichClipboard(const QString& plain, const QByteArray& rtf, const QString& html) {
    auto* data = new QMimeData;
    data->setText(plain);
    if (!rtf.isEmpty()) data->setData(QStringLiteral("text/rtf"), rtf);
    if (!html.isEmpty()) data->setHtml(html);
    // The clipboard takes ownership of the offer.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

} // namespace lorvanta
