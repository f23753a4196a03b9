#include "rowsubtitle.h"

#include "core/exec/calculator.h"
#include "core/expand/expansion.h"
#include "listitems.h"
#include "minuslist.h"
#include "rowlist.h"

#include <QLocale>

namespace lorvanta {

QString rowSubtitle(const Setup& setup, const Calculator* calculator, const ListRow& row) {
    if (row.isHeader() || dynamic_cast<const TMyScriptItem*>(row.object.get())) return {};
    // Later rules win: a copied "-w" is dated as a clip, a copied "#2+3"
    // still shows its result.
    QString subtitle;
    if (row.text.startsWith(u'-')) subtitle = MinusDescription(row.text, {});
    if (const auto* clip = dynamic_cast<const TMyClipItem*>(row.object.get()))
        if (clip->ts.isValid())
            subtitle = formatDateTime(clip->ts, QStringLiteral("tt - ddddd"), QLocale());
    if (calculator)
        if (const auto result = calculationSubtitle(*calculator, setup, row.text))
            subtitle = *result;
    return subtitle;
}

} // namespace lorvanta
