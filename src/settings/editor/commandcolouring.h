#pragma once

// Where the command fields of the keyword editor are coloured: the runs from
// one "$" to the next (the built-in commands and markers) and every command
// separator. Widgets paint the spans in the order given, so a separator
// inside a "$" run still shows as a separator.

#include <QList>
#include <QString>

namespace lorvanta {

struct CommandSpan {
    enum Kind { Dollar, Separator };
    Kind kind;
    int start;
    int length;
    bool operator==(const CommandSpan&) const = default;
};

inline constexpr char kDollarColour[] = "#9400D3";    // dark violet
inline constexpr char kSeparatorColour[] = "#32CD32"; // lime green, bold

// The "$" runs from the left (a "$" without a partner runs to the end), then
// every occurrence of `separator`; an empty separator marks nothing.
QList<CommandSpan> commandSpans(const QString& text, const QString& separator);

} // namespace lorvanta
