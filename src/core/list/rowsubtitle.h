#pragma once

#include <QString>

namespace lorvanta {

struct Setup;
struct ListRow;
class Calculator;

// The description a list row shows beside its text, as far as rows are
// described yet: a minus command says what it does, a clip when it was
// copied (long time " - " short date), a calculation its result
// ("Calculator result: 84"). Plugin rows keep their own; other rows have none.
QString rowSubtitle(const Setup& setup, const Calculator* calculator, const ListRow& row);

} // namespace lorvanta
