#pragma once

#include <QString>
#include <QStringList>

namespace lorvanta {

// How the launcher splits a command line into arguments, without a shell and
// without expanding anything: blanks separate, single and double quotes
// group, a backslash takes the next character as it is (inside double
// quotes only before " \ $ and `). A quote without a partner, and a single
// quote right after a letter or digit ("don't"), is taken as written, since
// typed text passes through here too. Desktop entries quote their Exec
// values the same way.
QStringList splitCommandLine(const QString& text);

// Where the splitting stands just before index `at` of `text`.
enum class QuoteState { None, Double, Single };
QuoteState quoteStateAt(const QString& text, qsizetype at);

// `data` written for the place in a command line where the splitting stands
// in `state`, so that it stays data: inside quotes it reads back as exactly
// its characters and cannot close them; outside quotes it splits as typed
// (its own quotes group, its blanks separate), but a quote of it that has no
// partner within it, or a backslash at its end, is escaped, so that it can
// neither pair with a quote around it nor escape what follows. Outside quotes
// text without such a quote or backslash stays exactly as it is.
QString quoteForCommandLine(const QString& data, QuoteState state);

// One argument written for the place where the splitting stands in `state`:
// outside quotes it is put in double quotes when it holds a blank, a quote
// or a backslash; inside quotes as quoteForCommandLine. Empty stays empty.
QString quoteWordForCommandLine(const QString& word, QuoteState state);

// The index of the quote that closes the double-quoted part opening at
// `open` (a backslash escapes the next character); -1 when none does.
qsizetype closingDoubleQuote(const QString& text, qsizetype open);

// The characters a double-quoted part stands for: its escapes \" \\ \$ \`
// resolved, any other backslash kept.
QString unescapeDoubleQuoted(QStringView inner);

} // namespace lorvanta
