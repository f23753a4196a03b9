#include "titleline.h"

#include "core/settings/setup.h"

#include <cmath>

namespace lorvanta {

namespace {

const QString kEllipsis = QStringLiteral("...");

QString unquoted(const QString& text) {
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        return text.mid(1, text.size() - 2);
    return text;
}

} // namespace

bool titleHintIsPath(const QString& hint) {
    const QString t = unquoted(hint.trimmed());
    return t.startsWith(u'/') || t == u"~" || t.startsWith(u"~/") || t.startsWith(u"./") ||
           t.startsWith(u"../");
}

QString fitTitle(const QString& prefix, const QString& hint, int width,
                 const TextMeasure& measure) {
    const QString whole = prefix + hint;
    // A hint no longer than the ellipsis gets no shorter by cutting.
    if (measure(whole) <= width || hint.size() <= kEllipsis.size()) return whole;
    const bool path = titleHintIsPath(hint);
    // The longest piece of the hint that fits beside the ellipsis: the end
    // of a path, the start of anything else. Fewer characters always fit
    // at least as well, so the first that fits is the longest.
    for (qsizetype keep = hint.size() - 1; keep > 0; --keep) {
        const QString text =
            path ? prefix + kEllipsis + hint.right(keep) : prefix + hint.left(keep) + kEllipsis;
        if (measure(text) <= width) return text;
    }
    return prefix + kEllipsis;
}

ToastLayout layoutToast(const QString& message, int boxWidth, double scale,
                        const TextMeasure& measure) {
    ToastLayout t;
    t.text = message;
    const int margin = int(std::lround(12 * scale));
    t.width = measure(message) + margin;
    if (t.width <= boxWidth) return t;
    // Wider than the box: cut to it, starting after one blank.
    t.width = std::max(0, boxWidth);
    t.leftAligned = true;
    t.text = u' ' + message;
    while (t.text.size() > 1 && measure(t.text) > t.width)
        t.text.chop(1);
    return t;
}

QString stateLetters(const Setup& setup) {
    QString letters;
    if (setup.holdtext) letters += u'H';
    if (setup.incognito) letters += u'I';
    if (setup.gamingmode == 1 || setup.gamingmode == 2) letters += u'g';
    if (setup.gamingmode == 3) letters += u'G';
    return letters;
}

} // namespace lorvanta
