/*
 * Builds the rows of the keyword picker and decides what choosing one of them does. `build` reads
 * the input (first word, parameters, and the part typed before the caret), checks whether the
 * keyword's command expands to a web address, and gives path or web texts type tags. On each
 * update it moves `mode_` one step through a cycle, then tries the row sources in a fixed order:
 * type tags (mode 7), keywords sharing a tag (mode 2), names, tags and comments matching the typed
 * text (mode 1), then history keywords or history entries (modes 0 and 3–6). `mode_`, `typeTags_`
 * and `sourceUid_` persist between calls, so `select` acts on the state left by the build whose
 * rows it was given.
 */
#include "inputassist.h"

#include "core/expand/expansion.h"
#include "core/history/history.h"
#include "core/keywords/keywordstore.h"
#include "core/settings/setup.h"
#include "core/text/textkinds.h"

#include <QFileInfo>
#include <algorithm>

namespace lorvanta {

namespace {

// The cap on rows taken from history, in `historyRows` and in the `historyKeywords` calls of
// `build`; tag and name matches have no cap.
constexpr int kMostRows = 100;

// A keyword's tags are the words of its group; runs of spaces give no empty tags.
QStringList tagsOf(const TExeWord& w) {
    return w.group.split(u' ', Qt::SkipEmptyParts);
}

// The caller picks the case rule: same-tag search needs exact case, while the "fast" tag in
// `select` matches in any case.
bool hasTag(const TExeWord& w, QStringView tag, Qt::CaseSensitivity cs) {
    for (const QString& t : tagsOf(w))
        if (t.compare(tag, cs) == 0) return true;
    return false;
}

bool containsCi(const QStringList& list, const QString& s) {
    return list.contains(s, Qt::CaseInsensitive);
}

// A web address or a bare domain, as the history's web-address mode lists them.
bool isWebText(const QString& text) {
    return isUrl(text) || isBareDomain(text);
}

// Keeps texts with these endings out of the web-address history rows (mode 3), whatever
// `isWebText` says of them.
bool endsInProgram(const QString& text) {
    for (const char16_t* ext : {u".exe", u".msc", u".cmd", u".bat", u".ps"})
        if (text.endsWith(QStringView(ext), Qt::CaseInsensitive)) return true;
    return false;
}

// The first word with the text around it: the picker's view of the input.
struct Reading {
    QString text, first, params, typed;
    bool paramsOnly = false;
    const TExeWord* keyword = nullptr; // the input keyword k
};

// With the information line shown, the text counts as empty and no keyword is looked up.
Reading read(const KeywordStore& store, const AssistContext& c) {
    Reading r;
    r.text = c.infoLine ? QString() : c.text;
    r.first = firstWord(r.text);
    r.params = parameterText(r.text);
    // A caret outside the text is clamped, so `left(caret)` stays in range.
    const int caret = std::clamp(c.caret, 0, int(r.text.size()));
    // `typed` is set only while the caret is at most one character past the first word. For "g
    // foo" (first word "g"), caret 2 gives 2−1=1, so typed is "g"; caret 5 gives 4>1, so typed
    // stays empty.
    const bool pastFirst = !r.params.isEmpty() && caret - int(r.first.size()) > 1;
    if (!pastFirst && caret > 0) r.typed = r.text.left(caret).trimmed();
    r.paramsOnly = !r.params.isEmpty();
    if (!r.text.isEmpty()) r.keyword = store.FindKeyword(r.first, true);
    return r;
}

} // namespace

InputAssist::InputAssist(const Setup& setup, const KeywordStore& store, const History& history,
                         Hooks hooks)
    : setup_(setup), store_(store), history_(history), hooks_(std::move(hooks)) {}

bool InputAssist::suppressed() const {
    return incognitoSuppresses(setup_, u"i");
}

// The keyword is looked up by uid on every call, so a keyword deleted since the build gives null
// and `select` falls back to filling.
const TExeWord* InputAssist::sourceKeyword() const {
    return sourceUid_ ? store_.findByUid(sourceUid_) : nullptr;
}

// Modes: 1 typed match, 2 same tag, 3 web-address history, 4 path history, 5 indexed-item history,
// 6 history keywords that take parameters, 7 type tags; 0 and any other value are plain history
// keywords.
QString InputAssist::modeLabel(int mode, const QString& typed, const QString& keyword,
                               const QStringList& matchedTags, bool source) {
    switch (mode) {
    case 1:
        return QStringLiteral("match:") + typed;
    case 2:
        return QStringLiteral("same tag as:") + keyword;
    case 3:
        return QStringLiteral("history:url");
    case 4:
        return QStringLiteral("history:path");
    case 5:
        return QStringLiteral("history:indexed");
    case 6:
        return QStringLiteral("history:keywords(param)");
    case 7:
        return QStringLiteral("type:") + matchedTags.join(u',') +
               (source ? QStringLiteral("(keyword)") : QString());
    default:
        return QStringLiteral("history:keywords");
    }
}

// "~" is expanded only when a home folder is known. A folder "C:/Tools" gives filesystem, folder,
// folder:tools; a file "a.TXT" gives filesystem, file, file:txt; a path that does not exist gives
// filesystem alone.
QStringList InputAssist::pathTags(const QString& text) const {
    QStringList tags{QStringLiteral("filesystem")};
    const QFileInfo info(hooks_.home.isEmpty() ? text : expandTilde(text, hooks_.home));
    if (info.isDir()) {
        tags << QStringLiteral("folder") << QStringLiteral("folder:") + info.fileName().toLower();
    } else if (info.isFile()) {
        tags << QStringLiteral("file") << QStringLiteral("file:") + info.suffix().toLower();
    }
    return tags;
}

// Item entries are skipped. Duplicates are dropped without regard to case, while `skipName` must
// match exactly. It is checked before the parameter test, so `self` is reported even when that
// keyword takes no parameters.
QStringList InputAssist::historyKeywords(bool paramsOnly, const QString& skipName, QString* self,
                                         int most) const {
    QStringList out;
    for (const HistoryEntry& e : history_.entries()) {
        if (e.item) continue;
        const QString first = firstWord(e.text);
        const TExeWord* w = store_.KeywordExistsEx(first, true, true);
        if (!w || w->disabled || containsCi(out, first)) continue;
        if (!skipName.isEmpty() && first == skipName) {
            if (self) *self = first;
            continue;
        }
        if (paramsOnly && !TakesParameters(*w)) continue;
        out << first;
        if (most > 0 && out.size() >= most) break;
    }
    return out;
}

// Rows named in history come first in history order, matched without regard to case; the rest keep
// their order. Rows [b, a, c] with history [a, x, b] give [a, b, c].
QStringList InputAssist::historyOrder(const QStringList& rows) const {
    const QStringList reference = historyKeywords(false, {}, nullptr, 0);
    QStringList known, rest;
    for (const QString& ref : reference)
        for (const QString& row : rows)
            if (row.compare(ref, Qt::CaseInsensitive) == 0 && !known.contains(row)) known << row;
    for (const QString& row : rows)
        if (!known.contains(row)) rest << row;
    return known + rest;
}

// Mode 5 lists the names of history items, and modes 3 and 4 list only text entries; the cap is
// checked before each entry.
QStringList InputAssist::historyRows(int mode) const {
    QStringList out;
    for (const HistoryEntry& e : history_.entries()) {
        if (out.size() >= kMostRows) break;
        if (mode == 5) {
            if (e.item) out << e.item->name;
            continue;
        }
        if (e.item) continue;
        const bool path = looksLikeFilePath(e.text);
        if (mode == 4 && path) out << e.text;
        if (mode == 3 && !path && isWebText(e.text) && !endsInProgram(e.text)) out << e.text;
    }
    return out;
}

AssistRows InputAssist::build(const AssistContext& context, bool isUpdate) {
    Reading r = read(store_, context);
    const TExeWord* k = r.keyword;
    // Same-tag rows are offered on opening; an update turns this off except for the mode-6 case
    // below.
    bool sameTag = k && !tagsOf(*k).isEmpty();

    // The keyword whose command is a web address offers the web tools.
    sourceUid_ = 0;
    // Without the `expandBasic` hook there is never a source keyword. The command gets the
    // parameters in its default block before the address test.
    if (k && hooks_.expandBasic) {
        const QString cmd =
            Expander::ApplyDefaultBlock(hooks_.expandBasic(k->command).trimmed(), r.params);
        if (isUrl(cmd)) sourceUid_ = k->uid();
    }

    // The kind of input, for a text that is not a keyword.
    if (!isUpdate) typeTags_.clear();
    // On an update, other than from mode 6, a path or web text has its tags emptied, so the cycle
    // can move on from mode 7.
    const bool freshTags = !isUpdate || mode_ == 6;
    if (!k && !r.text.isEmpty() && looksLikeFilePath(r.text))
        typeTags_ = freshTags ? pathTags(r.text) : QStringList();
    // The web check runs second, so a text that passes both checks gets only the url tag.
    if (!k && r.params.isEmpty() && !r.text.isEmpty() && isWebText(r.text))
        typeTags_ = freshTags ? QStringList{QStringLiteral("url")} : QStringList();

    bool fresh = !isUpdate;
    // With cycle option 1 and a source keyword, an update from mode 6 or 7 starts over as if
    // opening. From 7 the source is dropped as well, so the web tools are not offered again.
    if (setup_.inputassistcycle == 1 && isUpdate && sourceUid_) {
        if (mode_ == 6) {
            fresh = true;
            typeTags_.clear();
        } else if (mode_ == 7) {
            fresh = true;
            typeTags_.clear();
            sourceUid_ = 0;
        }
    }

    bool fromSeven = false;
    if (fresh) {
        // An opening starts in mode 1 when something is typed, else in mode 0.
        mode_ = r.typed.isEmpty() ? 0 : 1;
    } else {
        // The cycle: 0→3 without parameters, or 0→1 when something is typed; 1→0; 2→1; 3→4→5; 5→6
        // or 0; 6→0, or 6→1, or stays with same-tag search; 7 and any other→0. The row searches
        // below may change the mode again.
        sameTag = false;
        switch (mode_) {
        case 0:
            if (r.params.isEmpty()) {
                mode_ = 3;
                r.typed.clear();
            } else if (!r.typed.isEmpty()) {
                mode_ = 1;
            }
            break;
        case 1:
            mode_ = 0;
            r.typed.clear();
            break;
        case 2:
            mode_ = 1;
            break;
        case 3:
        case 4:
            mode_ += 1;
            r.typed.clear();
            break;
        case 5:
            // Mode 6 lists only history keywords that take parameters.
            if (r.params.isEmpty()) {
                mode_ = 6;
                r.paramsOnly = true;
            } else {
                mode_ = 0;
            }
            r.typed.clear();
            break;
        case 6:
            if (r.typed.isEmpty())
                mode_ = 0;
            else if (k && !tagsOf(*k).isEmpty())
                sameTag = true;
            else
                mode_ = 1;
            break;
        default:
            mode_ = 0;
            fromSeven = true;
            break;
        }
    }

    // The web tools of the source keyword come in with the first move to
    // mode 0, or at once with `inputassistcycle` 1.
    if (sourceUid_) {
        // With cycle option 0 the web tools come only with an update that lands in mode 0 and does
        // not come from mode 7; any other update drops the source. An opening keeps the source for
        // the next update.
        if (setup_.inputassistcycle == 0) {
            if (isUpdate) {
                if (mode_ == 0 && !fromSeven) {
                    typeTags_ = QStringList{QStringLiteral("url")};
                } else {
                    sourceUid_ = 0;
                    typeTags_.clear();
                    if (mode_ == 0) r.typed.clear();
                }
            }
        } else if (fresh) {
            typeTags_ = QStringList{QStringLiteral("url")};
        } else {
            sourceUid_ = 0;
            typeTags_.clear();
        }
    }

    QStringList rows, matchedTags;
    QString message;
    // Sorting option 0 orders type and same-tag rows by history; typed matches are always ordered
    // that way.
    const bool historySorted = setup_.inputassistsorting == 0;
    if (!typeTags_.isEmpty()) {
        // Only enabled keywords that take parameters qualify. Their matching tags are collected
        // once each, in lower case, for the label.
        for (const TExeWord* w : store_.all()) {
            if (w->disabled || !TakesParameters(*w)) continue;
            bool hit = false;
            for (const QString& t : tagsOf(*w)) {
                if (!containsCi(typeTags_, t)) continue;
                hit = true;
                if (!matchedTags.contains(t.toLower())) matchedTags << t.toLower();
            }
            if (hit) rows << w->DefaultKeyword();
        }
        if (!rows.isEmpty()) {
            mode_ = 7;
            if (historySorted) rows = historyOrder(rows);
        }
    }
    // Tags must match in exact case here, and the input keyword itself is left out.
    if (rows.isEmpty() && sameTag && k) {
        const QStringList own = tagsOf(*k);
        for (const TExeWord* w : store_.all()) {
            if (w == k || w->disabled) continue;
            for (const QString& t : own)
                if (hasTag(*w, t, Qt::CaseSensitive)) {
                    rows << w->DefaultKeyword();
                    break;
                }
        }
        if (!rows.isEmpty()) {
            mode_ = 2;
            if (historySorted) rows = historyOrder(rows);
        }
    }
    if (rows.isEmpty() && !r.typed.isEmpty()) {
        const QString& typed = r.typed;
        QString self;
        for (const TExeWord* w : store_.all()) {
            if (w->disabled) continue;
            // A keyword whose name is the typed text is not listed among its look-alikes; it is
            // kept as `self` and put first.
            if (w->matchesName(typed)) {
                self = typed;
                continue;
            }
            const QStringList names = w->keywords.split(u',');
            const QStringList tags = tagsOf(*w);
            bool hit = containsCi(tags, typed);
            for (const QString& n : names)
                hit = hit || n.contains(typed, Qt::CaseInsensitive);
            // Comments and parts of tags are searched only from three characters on, so a short
            // word does not match most keywords.
            if (!hit && typed.size() >= 3) {
                hit = w->comment.contains(typed, Qt::CaseInsensitive);
                for (const QString& t : tags)
                    hit = hit || t.contains(typed, Qt::CaseInsensitive);
            }
            if (hit && r.paramsOnly && !TakesParameters(*w)) hit = false;
            if (hit) rows << w->DefaultKeyword();
        }
        if (!rows.isEmpty()) {
            // The keyword typed in full stays on top of the ones it resembles.
            rows = historyOrder(rows);
            if (!self.isEmpty()) rows.prepend(self);
        } else {
            if (r.paramsOnly) mode_ = 6;
            rows = historyKeywords(r.paramsOnly, k ? k->DefaultKeyword() : QString(), &self,
                                   kMostRows);
            if (!rows.isEmpty()) {
                if (!self.isEmpty()) {
                    rows.prepend(self);
                    message = QStringLiteral("Only self match, switched mode");
                } else {
                    message = QStringLiteral("No matches, switched mode");
                }
                if (mode_ != 6) mode_ = 0;
            }
        }
    }
    // With nothing typed, modes 3–5 list history entries; any other mode lists history keywords.
    if (rows.isEmpty() && r.typed.isEmpty()) {
        if (mode_ == 3 || mode_ == 4 || mode_ == 5) {
            rows = historyRows(mode_);
        } else {
            if (r.paramsOnly) mode_ = 6;
            rows = historyKeywords(r.paramsOnly, {}, nullptr, kMostRows);
        }
    }

    AssistRows out;
    out.rows = rows;
    out.mode = mode_;
    out.label = modeLabel(mode_, r.typed, k ? k->DefaultKeyword() : QString(), matchedTags,
                          sourceUid_ != 0);
    // An empty result always shows this message in place of any other.
    out.message = rows.isEmpty() ? QStringLiteral("No results found.") : message;
    return out;
}

AssistChoice InputAssist::select(const QString& row, bool soft,
                                 const AssistContext& context) const {
    AssistChoice c;
    // Arrow keys and Enter each have their own setting; value 4 switches the key off.
    const int how = soft ? setup_.inputassistarrow : setup_.inputassistenter;
    if (how == 4 || row.isEmpty()) return c;
    const QString text = context.infoLine ? QString() : context.text;
    const QString params = parameterText(text);
    const TExeWord* chosen = store_.FindKeyword(row, true);

    // A mode-7 row is run with the source keyword's command, expanded and filled with the
    // parameters, after it. This needs both the source keyword and the chosen keyword to still
    // exist; otherwise the row is filled like any other.
    if (mode_ == 7) {
        if (const TExeWord* source = sourceKeyword(); source && chosen) {
            QString cmd =
                hooks_.expandBasic ? hooks_.expandBasic(source->command) : source->command;
            cmd = Expander::ApplyDefaultBlock(cmd.trimmed(), params);
            if (hooks_.substituteParameters) cmd = hooks_.substituteParameters(cmd, params);
            c.action = AssistChoice::Action::RunSource;
            c.text = row + u' ' + cmd;
            return c;
        }
    }

    // In mode 7 the whole trimmed text is what follows the row, since it is the path or address
    // itself; in other modes only the parameters follow.
    const QString r = mode_ == 7 ? text.trimmed() : params;
    const bool takes = chosen && TakesParameters(*chosen);
    c.action = AssistChoice::Action::Fill;
    if (r.isEmpty()) {
        // A keyword that takes parameters gets a trailing space, ready for typing them.
        c.text = row + (takes ? QStringLiteral(" ") : QString());
    } else {
        // The first word is dropped in modes 1 and 2, or when it names a keyword. Text "calc 2+2"
        // with row "calculator" in mode 1 becomes "calculator 2+2"; in mode 7, "C:/a.txt" stays
        // after the row.
        QString rest = leftTrimmed(text);
        const QString first = firstWord(rest);
        if (mode_ == 1 || mode_ == 2 || store_.KeywordExists(first, true, true))
            rest = leftTrimmed(rest.mid(first.size()));
        // A space always parts the keyword from what follows: "namefoo"
        // would name something else.
        c.text = rest.isEmpty() ? QString(row + (takes ? QStringLiteral(" ") : QString()))
                                : QString(row + u' ' + rest);
    }

    const bool fast = chosen && hasTag(*chosen, u"fast", Qt::CaseInsensitive);
    // Setting 1 runs "fast" keywords and mode-7 choices, 2 also keywords without parameters, 3
    // always; any other value never runs.
    switch (how) {
    case 1:
        c.run = fast || mode_ == 7;
        break;
    case 2:
        c.run = fast || !takes || mode_ == 7;
        break;
    case 3:
        c.run = true;
        break;
    default:
        c.run = false;
    }
    return c;
}

} // namespace lorvanta
