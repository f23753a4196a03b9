#pragma once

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

// "prefix hint" cut to `width`: a hint that is a path loses its start and
// keeps its file name ("/home/...ojects/report.txt"), any other hint loses
// its end ("Search the web wi..."). The prefix always stays.
QString fitTitle(const QString& prefix, const QString& hint, int width, const TextMeasure& measure);

// Whether a hint is shortened at its start: a path ("/", "~/", "./",
// "../", "//"), with enclosing quotes stripped.
bool titleHintIsPath(const QString& hint);

// Where a toast goes over the title line: as wide as its text plus a margin,
// at most as wide as the input box; a text wider than the box is cut to it,
// left-aligned after one blank.
struct ToastLayout {
    QString text;
    int width = 0;
    bool leftAligned = false;
};
ToastLayout layoutToast(const QString& message, int boxWidth, double scale,
                        const TextMeasure& measure);

// The state letters, in order: "H" hold text, "I" incognito, "g" gaming mode
// 1 or 2, "G" gaming mode 3; empty when no mode is on.
QString stateLetters(const Setup& setup);

} // namespace lorvanta
