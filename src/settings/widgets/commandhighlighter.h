#pragma once

// Colours a one-line command field in place: the "$" runs dark violet and
// the command separators lime green and bold, as commandSpans() finds them.
// The formats go in as an input-method event without text, so the field's
// text, caret, selection and undo history stay as they were and nothing is
// redrawn twice.

#include <QList>
#include <QString>
#include <QTextLayout>

class QLineEdit;

namespace lorvanta {

// The format ranges of `text`: empty when `on` is false (the plain colour).
QList<QTextLayout::FormatRange> commandFormats(const QString& text, const QString& separator,
                                               bool on);

// Applies commandFormats() of the field's text to `field`.
void colourCommandField(QLineEdit& field, const QString& separator, bool on);

} // namespace lorvanta
