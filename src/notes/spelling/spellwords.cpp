/*
 * Splits text into the words a spell checker should judge. checkableWords cuts the text at
 * whitespace into tokens, drops every token isProse rejects, then wordsOfToken cuts each kept
 * token into runs of letters and marks joined by inner apostrophes, leaving out abbreviations and
 * mixed-case words. Spans are UTF-16 offsets into the text passed in. plainApostrophes maps the
 * typographic apostrophe to the ASCII one for dictionary lookup.
 */
#include "spellwords.h"

#include <QString>

namespace lorvanta {

namespace {

constexpr QChar kTypographicApostrophe(0x2019);

bool isApostrophe(QChar c) {
    return c == QLatin1Char('\'') || c == kTypographicApostrophe;
}

bool isWordChar(QChar c) {
    return c.isLetter() || c.isMark();
}

// Tokens that are not prose: "-v", "x2", "a/b", "user@host", "www.example.org".
bool isProse(QStringView token) {
    if (token.startsWith(QLatin1Char('-'))) return false;
    static const QString kMarks = QStringLiteral("#$%&*+/:<=>@[\\]^_{|}~");
    for (qsizetype i = 0; i < token.size(); ++i) {
        const QChar c = token[i];
        if (c.isDigit() || kMarks.contains(c)) return false;
        if (c == QLatin1Char('.') && i + 1 < token.size() && token[i + 1].isLetter()) return false;
    }
    return true;
}

bool isAbbreviationOrMixedCase(QStringView word) {
    int letters = 0;
    int upper = 0;
    bool capitalInside = false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word[i];
        if (!c.isLetter()) continue;
        ++letters;
        if (c.isUpper()) {
            ++upper;
            // letters > 1 means this capital is not the word's first letter: "McDonald" sets it at
            // 'D', where letters is 3.
            if (letters > 1) capitalInside = true;
        }
    }
    // A single capital such as "I" has letters = 1 and is still checked; "NASA" has upper =
    // letters = 4 and is left out.
    return capitalInside || (letters >= 2 && upper == letters);
}

void wordsOfToken(QStringView text, int from, int to, QList<TextSpan>& out) {
    int i = from;
    while (i < to) {
        if (!isWordChar(text[i])) {
            ++i;
            continue;
        }
        const int start = i;
        int end = i;
        while (i < to) {
            if (isWordChar(text[i])) {
                end = ++i;
            } else if (isApostrophe(text[i]) && i + 1 < to && isWordChar(text[i + 1])) {
                ++i; // an apostrophe inside the word
            } else {
                break;
            }
        }
        const QStringView word = text.mid(start, end - start);
        if (!isAbbreviationOrMixedCase(word)) out.append(TextSpan{start, end - start});
    }
}

} // namespace

QList<TextSpan> checkableWords(QStringView text) {
    QList<TextSpan> words;
    const int size = int(text.size());
    int i = 0;
    while (i < size) {
        while (i < size && text[i].isSpace())
            ++i;
        const int start = i;
        while (i < size && !text[i].isSpace())
            ++i;
        // A rejected token gives no words at all: "x2" hides its letter along with its digit.
        if (i > start && isProse(text.mid(start, i - start))) wordsOfToken(text, start, i, words);
    }
    return words;
}

QString plainApostrophes(QStringView word) {
    QString plain = word.toString();
    plain.replace(kTypographicApostrophe, QLatin1Char('\''));
    return plain;
}

} // namespace lorvanta
