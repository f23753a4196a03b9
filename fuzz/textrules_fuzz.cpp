// "$REGEXTRANSFORM$" rules and the text they rewrite, and the HTML that
// pastes and the text commands turn into plain text: the bytes are the rules,
// a NUL, and the text (without a NUL, both are the same bytes). A rewrite
// ends within its budget with a text or an error, never both; line ends of a
// CR LF text stay CR LF.

#include "commands/text/textrules.h"
#include "fuzzsupport.h"

using namespace lorvanta;

namespace {

// Well below the program's own budget, so that hostile patterns cost a
// fraction of a second each; the limits are checked the same way.
constexpr int kBudgetMs = 100;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    const QString input = lorvanta::fuzz::text(data, size);
    const qsizetype nul = input.indexOf(QChar(0));
    const QString rules = nul < 0 ? input : input.left(nul);
    const QString text = nul < 0 ? input : input.mid(nul + 1);

    const RewriteResult result = RegexTransform(rules, text, kBudgetMs);
    if (result.ok != result.error.isEmpty()) std::abort();
    if (!result.ok && !result.text.isEmpty()) std::abort();

    const QString plain = HtmlToText(text);
    if (plain != plain.trimmed()) std::abort();
    if (plain.contains(QStringLiteral("\r\n\r\n\r\n"))) std::abort();
    return 0;
}
