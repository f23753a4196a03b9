/*
 * Implements the system clipboard interface over Qt's CLIPBOARD selection.
 */
#include "clipservices.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace lorvanta {

std::optional<QString> QtSystemClipboard::text() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // Missing mime data and non-text content both give nothing.
    if (!data || !data->hasText()) return std::nullopt;
    return data->text();
}

QImage QtSystemClipboard::image() const {
    return QGuiApplication::clipboard()->image(QClipboard::Clipboard);
}

void QtSystemClipboard::setText(const QString& text) {
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

} // namespace lorvanta
