#pragma once

#include <QRect>
#include <QString>
#include <functional>

namespace lorvanta {

struct Setup;

// The texts of the title line under the input box, worked out without a
// window: the title (a hint for what is typed) fitted to its width, the
// toast that replaces it for a moment, and the state letters at its right
// end. Widths come from `measure`, the width of a text in the title font.
using TextMeasure = std::function<int(const QString&)>;

// The toast timer and the hint timer of the title line.
inline constexpr int kToastMs = 2750;
inline constexpr int kHintMs = 2000;

// `text` as it fits in `width`: whole, or its start up to the last whole
// word that fits followed by "..." ("Search the web..."); a first word too
// long for the width is cut inside it. Never shorter than "...".
QString elideAtWord(const QString& text, int width, const TextMeasure& measure);

// "prefix hint" cut to `width`: a hint that is a path loses its start and
// keeps its file name ("/home/...ojects/report.txt"), any other hint loses
// its end at a word ("Search the web..."). The prefix always stays.
QString fitTitle(const QString& prefix, const QString& hint, int width, const TextMeasure& measure);

// Whether a hint is shortened at its start: a path ("/", "~/", "./",
// "../", "//"), with enclosing quotes stripped.
bool titleHintIsPath(const QString& hint);

// Where a toast goes over the title line: as wide as its text plus a margin,
// at most as wide as the input box; a text wider than the box is cut to it
// at a word with "...", left-aligned after one blank.
struct ToastLayout {
    QString text;
    int width = 0;
    bool leftAligned = false;
};
ToastLayout layoutToast(const QString& message, int boxWidth, double scale,
                        const TextMeasure& measure);

// The hint's own small window, used when the skin shows no title line:
// directly above the launcher's window, or directly below it when the
// window's top is within kHintBelowWithin pixels of its screen's top.
inline constexpr int kHintBelowWithin = 20;
QRect placeHint(QSize hint, const QRect& window, const QRect& screen);

// Where the state letters go: `letters` wide plus a margin of 12, their
// right edge 8 before the element panel's right edge (`panelWidth`), on the
// title line; lengths are scaled.
QRect placeStateBadge(int lettersWidth, const QRect& title, int panelWidth, double scale);

// The state letters, in order: "H" hold text, "I" incognito, "g" gaming mode
// 1 or 2, "G" gaming mode 3; empty when no mode is on.
QString stateLetters(const Setup& setup);

} // namespace lorvanta
