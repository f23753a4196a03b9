/*
 * Implements TextClipboard over the running Qt application's clipboard, which is reached only when
 * the application object is a QGuiApplication; without one every method does nothing or returns
 * empty. save copies the bytes of each offered format into a snapshot, and restore builds a new
 * QMimeData from them. A caller can therefore save, overwrite the clipboard with setText or
 * setRich, and restore it afterwards.
 */
#include "textclipboard.h"

#include "clipboard/richclipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace lorvanta {

namespace {

using namespace Qt::Literals::StringLiterals;

// A plain QCoreApplication, or no application at all, gives nullptr here, and every method checks
// for that before touching the clipboard.
QClipboard* clipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

} // namespace

bool QtTextClipboard::hasText() {
    QClipboard* c = clipboard();
    const QMimeData* data = c ? c->mimeData() : nullptr;
    return data && data->hasText();
}

QString QtTextClipboard::text() {
    QClipboard* c = clipboard();
    return c ? c->text() : QString();
}

void QtTextClipboard::setText(const QString& text) {
    if (QClipboard* c = clipboard()) c->setText(text);
}

void QtTextClipboard::setRich(const QString& plain, const QByteArray& rtf, const QString& html) {
    if (clipboard()) setRichClipboard(plain, rtf, html);
}

ClipboardSnapshot QtTextClipboard::save() {
    ClipboardSnapshot snapshot;
    QClipboard* c = clipboard();
    const QMimeData* data = c ? c->mimeData() : nullptr;
    if (!data) return snapshot;
    bool hasPng = false;
    for (const QString& format : data->formats()) {
        // Qt's own image type is a stand-in, not data: the PNG below is.
        if (format.startsWith(u"application/x-qt-image"_s)) continue;
        // This records whether PNG bytes are already among the copied formats, so the encoding
        // below does not add a second image/png entry.
        hasPng = hasPng || format == u"image/png"_s;
        snapshot.formats.append({format, data->data(format)});
    }
    // An image offered only as Qt's image type is encoded to PNG so the snapshot holds bytes that
    // restore can set again. If encoding fails, the image is left out.
    if (data->hasImage() && !hasPng) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (qvariant_cast<QImage>(data->imageData()).save(&buffer, "PNG"))
            snapshot.formats.append({u"image/png"_s, png});
    }
    return snapshot;
}

void QtTextClipboard::restore(const ClipboardSnapshot& snapshot) {
    QClipboard* c = clipboard();
    if (!c) return;
    // An empty snapshot clears the clipboard instead of offering an empty QMimeData.
    if (snapshot.isEmpty()) return c->clear();
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : snapshot.formats)
        data->setData(format, bytes);
    // The clipboard takes ownership of `data`.
    c->setMimeData(data);
}

} // namespace lorvanta
