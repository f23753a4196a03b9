/*
 * Orders keywords in two ways, both comparing cell text without case. sortStoreByColumn reorders
 * the store itself through sortBy with a comparator built from cell texts. sortRowsByColumn stably
 * reorders a vector of row pointers and returns the permutation it applied.
 */
#include "keywordsort.h"

#include "core/keywords/keywordstore.h"

#include <algorithm>
#include <numeric>

namespace lorvanta {

namespace {

int compareCi(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive);
}

bool namesLess(const TExeWord& a, const TExeWord& b) {
    const bool qa = a.keywords.startsWith(u'?'), qb = b.keywords.startsWith(u'?');
    // Example: "?temp" against "notes" gives qa true and qb false, so "?temp" is not less and goes
    // last. Two "?" names fall through to the text comparison.
    if (qa != qb) return qb;
    return compareCi(a.keywords, b.keywords) < 0;
}

} // namespace

void sortStoreByColumn(KeywordStore& store, KeywordColumn column, const HotkeyTextFn& hotkeyText) {
    if (column == KeywordColumn::Keywords) {
        store.sortBy(namesLess);
        return;
    }
    const auto value = [&](const TExeWord& w) {
        QString v = keywordCellText(w, column, hotkeyText);
        if (column == KeywordColumn::Hotkey && v.compare(u"none", Qt::CaseInsensitive) == 0)
            v.clear();
        return v;
    };
    // Hotkey ties compare as equal, so their relative order is whatever sortBy does with equal
    // elements.
    const bool byNamesOnTie = column != KeywordColumn::Hotkey;
    store.sortBy([&](const TExeWord& a, const TExeWord& b) {
        const QString va = value(a), vb = value(b);
        if (va.isEmpty() != vb.isEmpty()) return vb.isEmpty();
        if (const int c = compareCi(va, vb); c != 0) return c < 0;
        return byNamesOnTie && namesLess(a, b);
    });
}

std::vector<int> sortRowsByColumn(std::vector<TExeWord*>& rows, KeywordColumn column,
                                  bool ascending, const HotkeyTextFn& hotkeyText) {
    std::vector<QString> texts;
    texts.reserve(rows.size());
    for (const TExeWord* w : rows)
        texts.push_back(keywordCellText(*w, column, hotkeyText));
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    // Texts are computed once per row. Descending order flips the test rather than the result, so
    // equal cells keep their original order in both directions.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = compareCi(texts[size_t(a)], texts[size_t(b)]);
        return ascending ? c < 0 : c > 0;
    });
    std::vector<TExeWord*> sorted;
    sorted.reserve(rows.size());
    for (int i : order)
        sorted.push_back(rows[size_t(i)]);
    rows = std::move(sorted);
    return order;
}

} // namespace lorvanta
