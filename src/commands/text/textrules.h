#pragma once

#include <QString>

namespace lorvanta {

// The result of a text rewrite: the text, or why there is none.
struct RewriteResult {
    bool ok = false;
    QString text;
    QString error; // for the user: which pattern, and what is wrong with it
};

// Bounds of one rewrite: PCRE2's match limit on every match, and a time
// budget for all rules together; beyond either the rewrite fails.
inline constexpr int kRegexMatchLimit = 1'000'000;
inline constexpr int kRegexBudgetMs = 2000;
// And of the text a rule may make: chained rules that each multiply it would
// otherwise run out of memory before the time budget is checked.
inline constexpr qsizetype kRegexMaxText = 8 * 1024 * 1024;

// RegexTransform: rules separated by "||", applied in order. "s/pattern/
// replacement/" replaces every match (escapes \n \r \t \f \\ and the group
// references \1 or $1 in the replacement); any other rule deletes its
// matches. Patterns are Perl-compatible in multi-line mode; CR LF line ends
// are matched as LF and written back. An invalid pattern fails the whole
// rewrite with its error.
RewriteResult RegexTransform(const QString& rules, const QString& text,
                             int budgetMs = kRegexBudgetMs);

// HtmlToText: the readable text of an HTML fragment, lines ending in CR LF,
// at most one empty line in a row, trimmed.
QString HtmlToText(const QString& html);

} // namespace lorvanta
