#pragma once

#include <QString>
#include <QStringList>

namespace lorvanta {

// The minus commands ("-s", "-n", ...) as the candidate list offers them
// while the input begins with "-", in order.
extern const QStringList kMinusCommands;

// The one-line description of a list row that is a minus command: the word
// after the minus, up to the first blank, looked up ignoring case ("-add x"
// is described as "-add"); `fallback` for any other row.
QString MinusDescription(const QString& entrytext, const QString& fallback);

} // namespace lorvanta
