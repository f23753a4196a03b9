#include "commandhighlighter.h"

#include "settings/editor/commandcolouring.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>

namespace lorvanta {

QList<QTextLayout::FormatRange> commandFormats(const QString& text, const QString& separator,
                                               bool on) {
    QList<QTextLayout::FormatRange> out;
    if (!on) return out;
    for (const CommandSpan& span : commandSpans(text, separator)) {
        QTextCharFormat format;
        if (span.kind == CommandSpan::Dollar) {
            format.setForeground(QColor(QString::fromLatin1(kDollarColour)));
        } else {
            format.setForeground(QColor(QString::fromLatin1(kSeparatorColour)));
            format.setFontWeight(QFont::Bold);
        }
        out.append({span.start, span.length, format});
    }
    return out;
}

void colourCommandField(QLineEdit& field, const QString& separator, bool on) {
    // A line edit takes the formats of an input-method event relative to
    // its caret; an event without preedit or commit text changes nothing
    // else, and an empty list takes every format away.
    QList<QInputMethodEvent::Attribute> attributes;
    const int caret = field.cursorPosition();
    for (const QTextLayout::FormatRange& r : commandFormats(field.text(), separator, on))
        attributes.append({QInputMethodEvent::TextFormat, r.start - caret, r.length, r.format});
    QInputMethodEvent event(QString(), attributes);
    QCoreApplication::sendEvent(&field, &event);
}

} // namespace lorvanta
