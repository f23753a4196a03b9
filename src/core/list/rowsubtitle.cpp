#include "rowsubtitle.h"

#include "core/exec/calculator.h"
#include "listitems.h"
#include "minuslist.h"
#include "rowlist.h"

namespace lorvanta {

QString rowSubtitle(const Setup& setup, const Calculator* calculator, const ListRow& row) {
    if (row.isHeader() || dynamic_cast<const TMyScriptItem*>(row.object.get())) return {};
    if (row.text.startsWith(u'-')) return MinusDescription(row.text, {});
    if (calculator)
        if (const auto subtitle = calculationSubtitle(*calculator, setup, row.text))
            return *subtitle;
    return {};
}

} // namespace lorvanta
