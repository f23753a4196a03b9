#include "commandcolouring.h"

namespace lorvanta {

// Scans "$" pairs from the left, then separator hits. E.g. "a $x$ b $y" gives Dollar spans (2,3)
// and (8,2), and the unpaired one runs to the end.
QList<CommandSpan> commandSpans(const QString& text, const QString& separator) {
    QList<CommandSpan> spans;
    for (qsizetype i = text.indexOf(u'$'); i >= 0; i = text.indexOf(u'$', i)) {
        const qsizetype close = text.indexOf(u'$', i + 1);
        const qsizetype end = close < 0 ? text.size() : close + 1;
        spans.append({CommandSpan::Dollar, int(i), int(end - i)});
        i = end;
    }
    if (separator.isEmpty()) return spans;
    // Searching on from past each hit keeps separator spans from overlapping.
    for (qsizetype i = text.indexOf(separator); i >= 0;
         i = text.indexOf(separator, i + separator.size()))
        spans.append({CommandSpan::Separator, int(i), int(separator.size())});
    return spans;
}

} // namespace lorvanta
