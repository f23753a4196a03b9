#pragma once

// The filter language of the keyword list. A filter text selects keywords by
// name (plain text, "*" for contains), by one field ("command:", "tag:",
// "hotkey:", "perm:", "open:" ...), by a state ("disabled:", "admin:") or by
// names used twice ("duplicates:"); "enabled:" and "disabled:" in front
// narrow any of them.

#include "keywordcolumns.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace lorvanta {

class KeywordStore;
class TExeWord;

// Names seen once and names seen again, compared without case. Empty names
// are never counted: they name nothing.
class DuplicateNameSets {
public:
    // Goes through the store in order; disabled keywords count only with
    // `includeDisabled`, and `leaveOut` (the keyword being edited) never.
    void build(const KeywordStore& store, bool includeDisabled, const TExeWord* leaveOut = nullptr);
    void clear();
    // Seen at least twice.
    bool isDuplicate(const QString& name) const;
    // Seen at all.
    bool contains(const QString& name) const;

private:
    QSet<QString> once_;
    QSet<QString> again_;
};

// The ready-made filters the filter field offers, in menu order.
const QStringList& readyMadeFilters();

// The rows the filter `text` gives, in store order. `text` is trimmed; an
// empty text gives no rows (the caller shows the whole list instead). A
// quoted text ("\"name\"") lists a keyword once for every name and tag that
// matches; every other filter lists a keyword at most once. `sets` is
// rebuilt by the duplicate filters and left alone by the others.
std::vector<TExeWord*> filterKeywords(const KeywordStore& store, const QString& text,
                                      const HotkeyTextFn& hotkeyText, DuplicateNameSets& sets);

} // namespace lorvanta
