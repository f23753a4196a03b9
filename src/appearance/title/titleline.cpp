#include "titleline.h"

#include "appearance/skins/design.h"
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

QString elideAtWord(const QString& text, int width, const TextMeasure& measure) {
    if (measure(text) <= width) return text;
    // The most characters that fit before the ellipsis; fewer always fit at
    // least as well, so halving finds them in a long message too.
    qsizetype longest = 0, tooMany = text.size();
    while (tooMany - longest > 1) {
        const qsizetype middle = (longest + tooMany) / 2;
        if (measure(text.left(middle) + kEllipsis) <= width)
            longest = middle;
        else
            tooMany = middle;
    }
    // Back to the end of the last word whole within them, unless that leaves
    // less than half of the room used.
    for (qsizetype end = longest; end > 0 && end * 2 >= longest; --end)
        if (text[end].isSpace() && !text[end - 1].isSpace()) return text.left(end) + kEllipsis;
    return text.left(longest) + kEllipsis;
}

QString fitTitle(const QString& prefix, const QString& hint, int width,
                 const TextMeasure& measure) {
    const QString whole = prefix + hint;
    // A hint no longer than the ellipsis gets no shorter by cutting.
    if (measure(whole) <= width || hint.size() <= kEllipsis.size()) return whole;
    if (!titleHintIsPath(hint)) {
        const int prefixWidth = measure(prefix);
        return prefix + elideAtWord(hint, width - prefixWidth, [&](const QString& text) {
                   return measure(prefix + text) - prefixWidth;
               });
    }
    // A path keeps its end, the file name: the longest end that fits after
    // the ellipsis.
    for (qsizetype keep = hint.size() - 1; keep > 0; --keep) {
        const QString text = prefix + kEllipsis + hint.right(keep);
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
    // Wider than the box: cut to it at a word, starting after one blank.
    t.width = std::max(0, boxWidth);
    t.leftAligned = true;
    t.text = elideAtWord(u' ' + message, t.width, measure);
    return t;
}

QRect placeHint(QSize hint, const QRect& window, const QRect& screen) {
    const bool below = window.top() - screen.top() <= kHintBelowWithin;
    return QRect(QPoint(window.left(), below ? window.bottom() + 1 : window.top() - hint.height()),
                 hint);
}

QRect placeStateBadge(int lettersWidth, const QRect& title, int panelWidth, double scale) {
    const int width = lettersWidth + scaledLength(12, scale);
    return QRect(panelWidth - scaledLength(8, scale) - width, title.top(), width, title.height());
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
