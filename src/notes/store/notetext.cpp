/*
 * Turns note titles into file-safe names, derives titles from text, splits "title: text" input,
 * splits and joins note lines, counts search hits and cuts excerpts around them, and reads and
 * writes the "|"-separated pinned list. Every function works on strings alone. TitleFromText
 * builds on SplitNoteLines and SanitizeNoteTitle, and the other functions stand alone.
 */
#include "notetext.h"

#include <QRegularExpression>

namespace lorvanta {

namespace {

bool isBlankOrControl(QChar c) {
    // Code points up to 32 count as blank: the space and every control character below it.
    return c.unicode() <= 32;
}

bool isForbidden(QChar c) {
    static const QString kForbidden = QStringLiteral("\"*/:<>?\\{|}");
    // The space is allowed inside a title, while control characters inside it are replaced, since
    // trimming only removed those at the ends.
    return c.unicode() < 32 || kForbidden.contains(c);
}

constexpr int kTitleLength = 40;
constexpr int kLastBlankFrom = 16; // 1-based position
constexpr int kExcerptLength = 80;
constexpr int kExcerptLead = 30;

} // namespace

QString SanitizeNoteTitle(const QString& title) {
    qsizetype from = 0, to = title.size();
    while (from < to && isBlankOrControl(title[from]))
        ++from;
    while (to > from && isBlankOrControl(title[to - 1]))
        --to;
    QString out = title.mid(from, to - from);
    for (QChar& c : out)
        if (isForbidden(c)) c = u'_';
    // Runs after the replacement, so ".." and ". ." both end up empty.
    while (!out.isEmpty() && (out.back() == u' ' || out.back() == u'.'))
        out.chop(1);
    return out;
}

QString TitleFromText(const QString& text, const QDateTime& now) {
    QString line;
    for (const QString& l : SplitNoteLines(text)) {
        if (!l.trimmed().isEmpty()) {
            line = l.trimmed();
            break;
        }
    }
    if (line.size() > kTitleLength) {
        line.truncate(kTitleLength);
        // No blank gives -1, so the full 40 characters stay. A blank at index 20 (position 21)
        // cuts the line to 20 characters. A blank at index 5 is before position 16 and is ignored.
        const qsizetype blank = line.lastIndexOf(u' ');
        if (blank + 1 >= kLastBlankFrom) line.truncate(blank);
    }
    QString title = SanitizeNoteTitle(line);
    if (title.isEmpty())
        title = QStringLiteral("Note ") + now.toString(QStringLiteral("yyyy-MM-dd HHmm"));
    return title;
}

TitledText SplitTitledText(const QString& input) {
    TitledText r;
    // The search starts at index 1, so a leading colon never splits. Only the first colon counts:
    // in "a:b c: d" it is not followed by a blank, so nothing is found.
    const qsizetype colon = input.indexOf(u':', 1);
    if (colon < 1 || colon + 1 >= input.size() || input[colon + 1] != u' ') return r;
    r.found = true;
    r.title = input.left(colon).trimmed();
    r.text = input.mid(colon + 1).trimmed();
    return r;
}

QStringList SplitNoteLines(const QString& text) {
    static const QRegularExpression kBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(kBreak);
    // "a\r\nb\r\n" splits into "a", "b" and "", and the empty tail is dropped. An empty text gives
    // no lines.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

QString JoinNoteLines(const QStringList& lines) {
    QString out;
    for (const QString& l : lines)
        out += l + QStringLiteral("\r\n");
    return out;
}

int CountHits(const QString& haystack, const QString& needle) {
    if (needle.isEmpty()) return 0;
    int count = 0;
    // The next search starts past the whole match, so "aa" is found twice in "aaaa", not three
    // times.
    for (qsizetype at = haystack.indexOf(needle); at >= 0;
         at = haystack.indexOf(needle, at + needle.size()))
        ++count;
    return count;
}

QString HitExcerpt(const QString& text, qsizetype at) {
    qsizetype start = at;
    while (start > 0 && text[start - 1] != u'\r' && text[start - 1] != u'\n')
        --start;
    qsizetype end = at;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    QString out;
    if (end - start <= kExcerptLength) {
        out = text.mid(start, end - start);
    } else {
        // For a 200-character line starting at 0 with a hit at 100, the window starts at 70 and
        // covers 70 to 149, so both sides get "…".
        qsizetype from = qMax(start, at - kExcerptLead);
        from = qMin(from, end - kExcerptLength);
        out = text.mid(from, kExcerptLength);
        if (from > start) out = QStringLiteral("…") + QStringView(out).trimmed().toString();
        if (from + kExcerptLength < end) {
            while (!out.isEmpty() && out.back().isSpace())
                out.chop(1);
            out += QStringLiteral("…");
        }
    }
    out.replace(u'\t', u' ');
    return out.trimmed();
}

QStringList ParsePinnedNotes(const QString& setting) {
    QStringList titles;
    for (const QString& part : setting.split(u'|')) {
        const QString t = part.trimmed();
        if (!t.isEmpty()) titles.append(t);
    }
    return titles;
}

QString JoinPinnedNotes(const QStringList& titles) {
    return titles.join(u'|');
}

} // namespace lorvanta
