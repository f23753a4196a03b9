#include "argsplit.h"

#include <algorithm>

namespace lorvanta {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Whether `c` follows a backslash inside double quotes as itself.
bool escapableInDouble(QChar c) {
    return c == u'"' || c == u'\\' || c == u'$' || c == u'`';
}

// Whether the quote at `at` opens a quoted part: it has a partner later, and
// a single quote right after a letter or digit is an apostrophe ("don't").
bool opensQuote(const QString& text, qsizetype at) {
    const QChar quote = text[at];
    if (quote == u'\'')
        return (at == 0 || !text[at - 1].isLetterOrNumber()) && text.indexOf(u'\'', at + 1) > 0;
    return closingDoubleQuote(text, at) > 0;
}

// Splits `text` up to index `end`; the words go to `out` when it is given.
// Returns where the splitting stands at `end`.
QuoteState scan(const QString& text, qsizetype end, QStringList* out) {
    QString arg;
    bool inArg = false; // "" is an argument, blanks are not
    QuoteState state = QuoteState::None;
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = text[i];
        if (state == QuoteState::Single) {
            if (c == u'\'')
                state = QuoteState::None;
            else
                arg += c;
        } else if (state == QuoteState::Double) {
            if (c == u'"') {
                state = QuoteState::None;
            } else if (c == u'\\' && i + 1 < text.size() && escapableInDouble(text[i + 1])) {
                arg += text[++i];
            } else {
                arg += c;
            }
        } else if (isBlank(c)) {
            if (inArg && out) *out << arg;
            arg.clear();
            inArg = false;
        } else {
            inArg = true;
            if ((c == u'\'' || c == u'"') && opensQuote(text, i))
                state = c == u'"' ? QuoteState::Double : QuoteState::Single;
            else if (c == u'\\' && i + 1 < text.size())
                arg += text[++i];
            else
                arg += c;
        }
    }
    if (inArg && out) *out << arg;
    return state;
}

// `data` for a place outside quotes: see quoteForCommandLine.
QString outsideQuotes(const QString& data) {
    QString out;
    out.reserve(data.size() + 2);
    QuoteState state = QuoteState::None;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const QChar c = data[i];
        if (state == QuoteState::Single) {
            if (c == u'\'') state = QuoteState::None;
        } else if (state == QuoteState::Double) {
            if (c == u'"')
                state = QuoteState::None;
            else if (c == u'\\' && i + 1 < data.size())
                out += data[i++];
        } else if (c == u'\\') {
            // Its partner is the next character, or, at the end, what would
            // follow in the command line.
            out += c;
            if (i + 1 == data.size()) {
                out += c;
                break;
            }
            ++i;
        } else if (c == u'"' || c == u'\'') {
            const bool apostrophe = c == u'\'' && i > 0 && data[i - 1].isLetterOrNumber();
            if (!apostrophe) {
                if (opensQuote(data, i))
                    state = c == u'"' ? QuoteState::Double : QuoteState::Single;
                else
                    out += u'\\';
            }
        }
        out += data[i];
    }
    return out;
}

} // namespace

QStringList splitCommandLine(const QString& text) {
    QStringList out;
    scan(text, text.size(), &out);
    return out;
}

QuoteState quoteStateAt(const QString& text, qsizetype at) {
    return scan(text, std::clamp<qsizetype>(at, 0, text.size()), nullptr);
}

QString quoteForCommandLine(const QString& data, QuoteState state) {
    QString out;
    switch (state) {
    case QuoteState::Double:
        for (const QChar c : data) {
            if (c == u'"' || c == u'\\') out += u'\\';
            out += c;
        }
        return out;
    case QuoteState::Single:
        // Out of the quotes, an escaped quote, and in again.
        for (const QChar c : data)
            out += c == u'\'' ? QStringLiteral("'\\''") : QString(c);
        return out;
    case QuoteState::None:
        break;
    }
    return outsideQuotes(data);
}

QString quoteWordForCommandLine(const QString& word, QuoteState state) {
    if (state != QuoteState::None) return quoteForCommandLine(word, state);
    const bool plain = std::none_of(word.begin(), word.end(), [](QChar c) {
        return isBlank(c) || c == u'"' || c == u'\'' || c == u'\\';
    });
    if (plain) return word;
    // Double quotes, since a single quote after a letter would be taken for
    // an apostrophe.
    return u'"' + quoteForCommandLine(word, QuoteState::Double) + u'"';
}

qsizetype closingDoubleQuote(const QString& text, qsizetype open) {
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        if (text[i] == u'\\')
            ++i;
        else if (text[i] == u'"')
            return i;
    }
    return -1;
}

QString unescapeDoubleQuoted(QStringView inner) {
    QString out;
    out.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == u'\\' && i + 1 < inner.size() && escapableInDouble(inner[i + 1])) ++i;
        out += inner[i];
    }
    return out;
}

} // namespace lorvanta
