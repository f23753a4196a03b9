#pragma once

#include <QList>
#include <QStringView>

namespace lorvanta {

// A stretch of a text, in UTF-16 units.
struct TextSpan {
    int start = 0;
    int length = 0;
    int end() const { return start + length; }
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// The words of `text` worth asking the dictionary about, in order. A word is
// a run of letters (with their combining marks) and apostrophes inside it
// ("don't", "rock'n'roll"); a hyphen separates words. Left out, because no
// dictionary judges them fairly:
// - every word of a blank-separated token that begins with "-", holds a digit
//   or one of # $ % & * + / : < = > @ [ \ ] ^ _ { | } ~, or a "." followed by
//   a letter: options, numbers, paths, URLs, e-mail addresses, code;
// - words of two or more letters in capitals only (abbreviations: "NASA"),
//   and words with a capital after their first letter ("iPhone", "McDonald").
QList<TextSpan> checkableWords(QStringView text);

// The apostrophe a dictionary knows: the typographic one (U+2019) as "'".
QString plainApostrophes(QStringView word);

} // namespace lorvanta
