#include "textrules.h"

#include "core/text/richtext.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>

namespace lorvanta {

namespace {

using namespace Qt::Literals::StringLiterals;

struct Rule {
    QString pattern;
    QString replacement;
};

// "s/pattern/replacement/": backslashes escape the next character; each
// unescaped "/" from the third character on ends a part.
Rule substitution(const QString& rule) {
    QList<qsizetype> slashes;
    for (qsizetype i = 2; i < rule.size(); ++i) {
        if (rule[i] == u'\\')
            ++i;
        else if (rule[i] == u'/')
            slashes.append(i);
    }
    if (slashes.isEmpty()) return {rule.mid(2), {}};
    Rule r{rule.mid(2, slashes[0] - 2), {}};
    if (slashes.size() == 1) {
        r.replacement = rule.mid(slashes[0] + 1);
        if (r.replacement.endsWith(u'/')) r.replacement.chop(1);
    } else {
        r.replacement = rule.mid(slashes[0] + 1, slashes[1] - slashes[0] - 1);
    }
    return r;
}

// The replacement for one match: escapes and group references.
QString replacementFor(const QString& tmpl, const QRegularExpressionMatch& m) {
    QString out;
    for (qsizetype i = 0; i < tmpl.size(); ++i) {
        const QChar c = tmpl[i];
        const bool escape = c == u'\\' && i + 1 < tmpl.size();
        if ((escape || c == u'$') && i + 1 < tmpl.size() && tmpl[i + 1].isDigit()) {
            qsizetype j = i + 1;
            int group = 0;
            while (j < tmpl.size() && tmpl[j].isDigit() && group < 10)
                group = group * 10 + tmpl[j++].digitValue();
            out += m.captured(group);
            i = j - 1;
            continue;
        }
        if (!escape) {
            out += c;
            continue;
        }
        const QChar n = tmpl[++i];
        switch (n.unicode()) {
        case 'n':
            out += u'\n';
            break;
        case 'r':
            out += u'\r';
            break;
        case 't':
            out += u'\t';
            break;
        case 'f':
            out += u'\f';
            break;
        case '\\':
        case '$':
            out += n;
            break;
        default:
            out += c;
            out += n;
        }
    }
    return out;
}

// Applies one rule; false with `error` set on an invalid pattern, a match
// that hit the limit, or an exhausted budget.
bool apply(const Rule& rule, bool deleting, QString& text, const QElapsedTimer& clock, int budgetMs,
           QString& error) {
    // PCRE2 takes the lower of two limits, so a pattern's own cannot raise it.
    const QRegularExpression re(u"(*LIMIT_MATCH=%1)"_s.arg(kRegexMatchLimit) + rule.pattern,
                                QRegularExpression::MultilineOption);
    if (!re.isValid()) {
        error = u"Invalid regular expression \"%1\": %2"_s.arg(rule.pattern, re.errorString());
        return false;
    }
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (!m.isValid()) break;
        if (clock.elapsed() > budgetMs) {
            error = u"The regular expression \"%1\" took too long"_s.arg(rule.pattern);
            return false;
        }
        out += QStringView(text).mid(last, m.capturedStart() - last);
        if (!deleting) out += replacementFor(rule.replacement, m);
        last = m.capturedEnd();
        if (out.size() > kRegexMaxText) {
            error = u"The regular expression \"%1\" made the text too long"_s.arg(rule.pattern);
            return false;
        }
    }
    // A match that hit the limit ends the iteration as if nothing matched;
    // one more plain match tells the two apart.
    if (!re.match(text, last).isValid() || clock.elapsed() > budgetMs) {
        error = u"The regular expression \"%1\" took too long"_s.arg(rule.pattern);
        return false;
    }
    out += QStringView(text).mid(last);
    text = out;
    return true;
}

} // namespace

RewriteResult RegexTransform(const QString& rules, const QString& text, int budgetMs) {
    RewriteResult result;
    QElapsedTimer clock;
    clock.start();
    QString work = text;
    const bool crlf = work.contains(u"\r\n"_s);
    if (crlf) work.replace(u"\r\n"_s, u"\n"_s);
    for (const QString& raw : rules.split(u"||"_s)) {
        const QString rule = raw.trimmed();
        if (rule.isEmpty()) continue;
        const bool substitute = rule.startsWith(u"s/"_s);
        const Rule r = substitute ? substitution(rule) : Rule{rule, {}};
        if (!apply(r, !substitute, work, clock, budgetMs, result.error)) return result;
    }
    if (crlf) work.replace(u"\n"_s, u"\r\n"_s);
    result.ok = true;
    result.text = work;
    return result;
}

QString HtmlToText(const QString& html) {
    // The project's HTML reader does the tag and entity work without
    // backtracking patterns; here only the line ends take the CR LF form.
    QString text = htmlToPlain(html);
    // A non-breaking space is a blank in text that is typed or pasted.
    text.replace(QChar(0x00A0), u' ');
    static const QRegularExpression blankRuns(u"\n{3,}"_s);
    text.replace(blankRuns, u"\n\n"_s);
    text.replace(u"\n"_s, u"\r\n"_s);
    return text.trimmed();
}

} // namespace lorvanta
