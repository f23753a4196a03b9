#include "clipwatcher.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace lorvanta {

ClipboardChange readClipboardChange(const QMimeData* data) {
    ClipboardChange change;
    if (!data) return change;
    static const QString hint = QStringLiteral("x-kde-passwordManagerHint");
    change.secret = data->hasFormat(hint) && data->data(hint).trimmed() == "secret";
    change.hasText = data->hasText();
    if (change.hasText) change.text = data->text();
    return change;
}

ClipboardWatcher::ClipboardWatcher(ClipboardHistory& history, QObject* parent)
    : QObject(parent), history_(history) {
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &ClipboardWatcher::changed);
}

void ClipboardWatcher::changed() {
    history_.clipboardChanged(
        readClipboardChange(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard)));
}

} // namespace lorvanta
