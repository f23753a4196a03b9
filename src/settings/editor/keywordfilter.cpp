/*
 * Picks the keywords a filter text selects by walking the store once, in order, and testing each
 * keyword against the one rule the text's prefix chooses. filterKeywords first strips an
 * "enabled:"/"disabled:" narrowing and a leading "*", then passes field filters to fieldRule and
 * plain text to plainMatch. The duplicate filters first rebuild the caller's DuplicateNameSets
 * from the whole store, then list every keyword that owns a name seen twice. build can also leave
 * one keyword out of the count.
 */
#include "keywordfilter.h"

#include "core/keywords/keywordstore.h"

#include <algorithm>

namespace lorvanta {

namespace {

constexpr auto CI = Qt::CaseInsensitive;

bool startsWith(const QString& s, QLatin1String prefix) {
    return s.startsWith(prefix, CI);
}

bool equals(const QString& s, QLatin1String text) {
    return s.compare(text, CI) == 0;
}

enum class Mode { StartsWith, Contains };

// Matches `v` against `r` in `mode`, without case.
bool matches(const QString& v, const QString& r, Mode mode) {
    return mode == Mode::Contains ? v.contains(r, CI) : v.startsWith(r, CI);
}

// The rule for one field: `f` must begin with `field` + ":"; what follows is
// "" (ask for an empty field), nothing (any non-empty value), a quoted text
// (the whole value), "*text" (contains) or a text matched in `mode`.
// Returns whether it matched; not beginning with the field is no match.
bool fieldRule(QLatin1String field, const QString& f, const QString& v, Mode mode) {
    // Example: f "command:*note" against v "notepad.exe" gives r "*note", which matches by
    // containment. "command:" alone matches any non-empty command.
    const QString head = field + u':';
    if (!f.startsWith(head, CI)) return false;
    QString r = f.mid(head.size());
    // A blank value (spaces only) matches nothing but the explicit empty rule, so both "command:"
    // and "command:x" skip keywords without a command.
    if (v.trimmed().isEmpty()) return r == u"\"\"";
    if (r.isEmpty()) return true;
    // Quoted means the whole value, ignoring case. A missing closing quote is tolerated, so
    // "keyword:\"note" still needs a name that is exactly note.
    if (r.startsWith(u'"')) {
        r.remove(0, 1);
        if (r.endsWith(u'"')) r.chop(1);
        return r.compare(v, CI) == 0;
    }
    if (r.startsWith(u'*')) return v.contains(r.mid(1), CI);
    return matches(v, r, mode);
}

// The plain-text rule: a name equal to the text; for texts of three
// characters or more also the text inside a field or a name and a tag
// beginning with it; a tag equal to it; a name beginning with it. In
// contains-mode "beginning with" becomes "containing".
bool plainMatch(const TExeWord& k, const QStringList& names, const QStringList& tags,
                const QString& f, Mode mode) {
    // Name containment is tested for texts of three or more characters in either mode, so in
    // starts-with mode "pad" still finds "notepad". Only texts of one or two characters are held
    // to name and tag beginnings: "no" finds "notepad", but "ep" does not.
    for (const QString& n : names)
        if (n.compare(f, CI) == 0) return true;
    if (f.size() > 2) {
        if (k.command.contains(f, CI) || k.parameters.contains(f, CI) ||
            k.comment.contains(f, CI) || k.path.contains(f, CI))
            return true;
        for (const QString& n : names)
            if (n.contains(f, CI)) return true;
        for (const QString& t : tags)
            if (matches(t, f, mode)) return true;
    }
    for (const QString& t : tags)
        if (t.compare(f, CI) == 0) return true;
    for (const QString& n : names)
        if (matches(n, f, mode)) return true;
    return false;
}

} // namespace

void DuplicateNameSets::build(const KeywordStore& store, bool includeDisabled,
                              const TExeWord* leaveOut) {
    // Cleared first, so names counted by an earlier filter or check never carry over.
    clear();
    for (int i = 0; i < store.size(); ++i) {
        const TExeWord& k = store.at(i);
        // leaveOut is compared by address, so only that very record is skipped.
        if (&k == leaveOut || (k.disabled && !includeDisabled)) continue;
        for (const QString& name : keywordNames(k)) {
            if (name.isEmpty()) continue;
            // Lower-casing makes "Notes" and "notes" one name. The first sighting goes into once_
            // and every later one into again_, including a second sighting from the same keyword
            // if keywordNames lists it twice.
            const QString key = name.toLower();
            if (!once_.contains(key))
                once_.insert(key);
            else
                again_.insert(key);
        }
    }
}

void DuplicateNameSets::clear() {
    once_.clear();
    again_.clear();
}

bool DuplicateNameSets::isDuplicate(const QString& name) const {
    return again_.contains(name.toLower());
}

bool DuplicateNameSets::contains(const QString& name) const {
    const QString key = name.toLower();
    return once_.contains(key) || again_.contains(key);
}

const QStringList& readyMadeFilters() {
    // Built on the first call and shared afterwards; ready-made filters are chosen by index into
    // this list, so its order is the menu's.
    static const QStringList filters = {
        QStringLiteral("keyword:"),      QStringLiteral("command:"),
        QStringLiteral("parameters:"),   QStringLiteral("comment:"),
        QStringLiteral("start:"),        QStringLiteral("tag:"),
        QStringLiteral("hotkey:"),       QStringLiteral("icon:"),
        QStringLiteral("perm:"),         QStringLiteral("open:"),
        QStringLiteral("nohistory:"),    QStringLiteral("history:"),
        QStringLiteral("admin:"),        QStringLiteral("permission:"),
        QStringLiteral("disabled:"),     QStringLiteral("enabled:"),
        QStringLiteral("duplicates:"),   QStringLiteral("duplicatesall:"),
        QStringLiteral("keyword:\"x\""), QStringLiteral("keyword:*x"),
    };
    return filters;
}

std::vector<TExeWord*> filterKeywords(const KeywordStore& store, const QString& text,
                                      const HotkeyTextFn& hotkeyText, DuplicateNameSets& sets) {
    std::vector<TExeWord*> rows;
    QString f = text.trimmed();
    if (f.isEmpty()) return rows;

    // "duplicatesall:" does not begin with "duplicates:" (the colon comes later), so both prefixes
    // are tested. Only the "all" form counts disabled keywords.
    const bool dupAll = startsWith(f, QLatin1String("duplicatesall:"));
    const bool dup = dupAll || startsWith(f, QLatin1String("duplicates:"));
    if (dup) sets.build(store, dupAll);

    bool enabledOnly = false, disabledOnly = false;
    // The narrowing prefix is stripped only when something follows it: "enabled:tag:x" becomes
    // "tag:x" with enabledOnly set. A bare "enabled:" stays whole and is handled as its own filter
    // below. The "disabled:" test then runs on the already stripped text.
    if (startsWith(f, QLatin1String("enabled:")) && f.size() > 8) {
        f.remove(0, 8);
        enabledOnly = true;
    }
    if (startsWith(f, QLatin1String("disabled:")) && f.size() > 9) {
        f.remove(0, 9);
        disabledOnly = true;
    }
    // quoted is read before the "*" is stripped. No field prefix begins with "*", so contains-mode
    // only changes how plain text is matched.
    const bool quoted = f.startsWith(u'"');
    Mode mode = Mode::StartsWith;
    if (f.startsWith(u'*')) {
        f.remove(0, 1);
        mode = Mode::Contains;
    }

    for (int i = 0; i < store.size(); ++i) {
        // The store is only read here; the rows handed back are mutable pointers into it.
        TExeWord* k = const_cast<TExeWord*>(&store.at(i));
        const QStringList names = keywordNames(*k);
        const QStringList tags = keywordTags(*k);
        const auto anyName = [&](auto pred) {
            return std::any_of(names.begin(), names.end(), pred);
        };
        const auto anyTag = [&](auto pred) { return std::any_of(tags.begin(), tags.end(), pred); };
        bool add = false;

        // The duplicate filters ignore the rest of the text: any keyword with a name in again_ is
        // listed, whatever follows the colon.
        if (dup) {
            add = anyName([&](const QString& n) { return sets.isDuplicate(n); });
        } else if ((enabledOnly && k->disabled) || (disabledOnly && !k->disabled)) {
            continue;
        } else if (equals(f, QLatin1String("enabled:"))) {
            add = !k->disabled;
        } else if (quoted) {
            // Every matching name and tag is a row of its own.
            for (const QString& n : names)
                if (fieldRule(QLatin1String("k"), QStringLiteral("k:") + f, n, mode))
                    rows.push_back(k);
            // Prefixing "t:" makes fieldRule treat f as a whole-value rule, so "\"dev\"" matches
            // the tag "Dev" but not "devtools". A keyword that matches by two names and one tag
            // appears three times.
            for (const QString& t : tags)
                if (fieldRule(QLatin1String("t"), QStringLiteral("t:") + f, t, mode))
                    rows.push_back(k);
            // Skips the single push at the end of the loop body.
            continue;
        } else if (startsWith(f, QLatin1String("command:"))) {
            // Field filters match by containment whatever the "*" mode, so "command:note" finds a
            // command "run notepad".
            add = fieldRule(QLatin1String("command"), f, k->command, Mode::Contains);
        } else if (startsWith(f, QLatin1String("comment:"))) {
            add = fieldRule(QLatin1String("comment"), f, k->comment, Mode::Contains);
        } else if (startsWith(f, QLatin1String("parameters:"))) {
            add = fieldRule(QLatin1String("parameters"), f, k->parameters, Mode::Contains);
        } else if (startsWith(f, QLatin1String("start:"))) {
            add = fieldRule(QLatin1String("start"), f, k->path, Mode::Contains);
        } else if (startsWith(f, QLatin1String("tag:")) && f.size() > 4) {
            add = anyTag([&](const QString& t) {
                return fieldRule(QLatin1String("tag"), f, t, Mode::StartsWith);
            });
            // anyTag is false for a keyword without tags, so "tag:\"\"" is checked here to list
            // the untagged ones. A bare "tag:" (next branch) lists the tagged ones.
            if (tags.isEmpty() && f.mid(4) == u"\"\"") add = true;
        } else if (equals(f, QLatin1String("tag:"))) {
            add = !tags.isEmpty();
        } else if (startsWith(f, QLatin1String("hotkey:"))) {
            // Keywords without a hotkey are skipped outright. A bare "hotkey:" therefore lists
            // exactly the ones that have one; otherwise the hotkey's display text is searched,
            // e.g. "hotkey:ctrl".
            if (!keywordHasHotkey(*k)) continue;
            add = f.size() == 7 || fieldRule(QLatin1String("hotkey"), f,
                                             hotkeyText(k->keymod, k->key), Mode::Contains);
        } else if ((startsWith(f, QLatin1String("perm:")) && f.size() > 5) ||
                   (startsWith(f, QLatin1String("permission:")) && f.size() > 11)) {
            bool ok = false;
            // Everything after the first colon is the level, so "perm: 2" lists keywords at level
            // 2. Text that is no number gives -1 and lists the keywords at -1, the ones the bare
            // "perm:" below leaves out.
            int level = f.mid(f.indexOf(u':') + 1).trimmed().toInt(&ok);
            if (!ok) level = -1;
            add = k->permissionlevel == level;
        } else if (equals(f, QLatin1String("access:")) || equals(f, QLatin1String("permission:")) ||
                   equals(f, QLatin1String("permissions:")) || equals(f, QLatin1String("perm:"))) {
            add = k->permissionlevel != -1;
        } else if (equals(f, QLatin1String("admin:"))) {
            add = k->runas;
        } else if (equals(f, QLatin1String("one:"))) {
            add = k->onlyone;
        } else if (startsWith(f, QLatin1String("icon:"))) {
            // A bare "icon:" lists keywords with any icon path; "icon:x" lists those whose path
            // starts with x.
            add = f.size() == 5
                      ? !k->iconpath.isEmpty()
                      : fieldRule(QLatin1String("icon"), f, k->iconpath, Mode::StartsWith);
        } else if (equals(f, QLatin1String("nohistory:"))) {
            add = !k->addtohistory;
        } else if (equals(f, QLatin1String("history:"))) {
            add = k->addtohistory;
        } else if (equals(f, QLatin1String("disabled:"))) {
            add = k->disabled;
        } else if (startsWith(f, QLatin1String("open:"))) {
            // The word after "open:" is matched with case: "max" lists open 2, "min" open 1,
            // "hide" open 3, and a bare "open:" lists open 1 or more. An unknown word lists
            // nothing.
            const QString rest = f.mid(5);
            if (rest.isEmpty())
                add = k->open >= 1;
            else if (rest == u"hide")
                add = k->open == 3;
            else if (rest == u"max")
                add = k->open == 2;
            else if (rest == u"min")
                add = k->open == 1;
        } else if (startsWith(f, QLatin1String("keyword:"))) {
            add = anyName([&](const QString& n) {
                return fieldRule(QLatin1String("keyword"), f, n, Mode::StartsWith);
            });
        } else {
            // Whatever no prefix claims is plain text, e.g. "note", or "ote" after a stripped "*".
            add = plainMatch(*k, names, tags, f, mode);
        }
        if (add) rows.push_back(k);
    }
    return rows;
}

} // namespace lorvanta
