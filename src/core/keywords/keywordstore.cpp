/*
 * Owns the keyword records in a vector of unique pointers and keeps their order, which decides
 * lookups, editing and saving. Every removal goes through eraseIf, so the removal watch sees each
 * record before it is destroyed. rebuildTagList caches tags for isTagName and tagList, and must be
 * called again after records change. The free functions map records to "W…" ini sections and back.
 * ReadWords merges sections into an existing list, and the writers emit only keys that differ from
 * their defaults.
 */
#include "keywordstore.h"

#include "core/ini/myinifiles.h"

#include <algorithm>

namespace lorvanta {

int KeywordStore::indexOf(const TExeWord* word) const {
    for (int i = 0; i < size(); ++i)
        if (words_[size_t(i)].get() == word) return i;
    return -1;
}

std::vector<const TExeWord*> KeywordStore::all() const {
    std::vector<const TExeWord*> out;
    out.reserve(words_.size());
    for (const auto& w : words_)
        out.push_back(w.get());
    return out;
}

TExeWord& KeywordStore::append(std::unique_ptr<TExeWord> word) {
    words_.push_back(std::move(word));
    return *words_.back();
}

TExeWord& KeywordStore::prepend(std::unique_ptr<TExeWord> word) {
    words_.insert(words_.begin(), std::move(word));
    return *words_.front();
}

TExeWord& KeywordStore::insert(int index, std::unique_ptr<TExeWord> word) {
    // Out-of-range indexes are not an error: an index of -3 inserts at the front, and 99 in a
    // store of 4 appends.
    const auto at = words_.begin() + std::clamp(index, 0, size());
    return **words_.insert(at, std::move(word));
}

// The record is erased first and then inserted at `to` in the shortened vector. For example,
// moving index 0 to index 2 in [A,B,C,D] gives [B,C,D] and then [B,C,A,D]. Bad indexes and no-op
// moves are ignored.
void KeywordStore::move(int from, int to) {
    if (from < 0 || from >= size() || to < 0 || to >= size() || from == to) return;
    auto word = std::move(words_[size_t(from)]);
    words_.erase(words_.begin() + from);
    words_.insert(words_.begin() + to, std::move(word));
}

void KeywordStore::sortBy(const std::function<bool(const TExeWord&, const TExeWord&)>& less) {
    std::stable_sort(words_.begin(), words_.end(),
                     [&](const auto& a, const auto& b) { return less(*a, *b); });
}

// The watch runs inside the erase_if predicate, while the doomed record is still alive, so it can
// read the record's fields.
template <class Pred> void KeywordStore::eraseIf(Pred doomed) {
    std::erase_if(words_, [&](const auto& w) {
        if (!doomed(*w)) return false;
        if (removalWatch_) removalWatch_(*w);
        return true;
    });
}

void KeywordStore::remove(const TExeWord* word) {
    eraseIf([word](const TExeWord& w) { return &w == word; });
}

void KeywordStore::clear() {
    eraseIf([](const TExeWord&) { return true; });
}

TExeWord* KeywordStore::findByUid(quint64 uid) const {
    for (const auto& w : words_)
        if (w->uid() == uid) return w.get();
    return nullptr;
}

TExeWord* KeywordStore::FindKeyword(QStringView s, bool skipDisabled) const {
    for (const auto& w : words_)
        if ((!skipDisabled || !w->disabled) && w->matchesName(s)) return w.get();
    return nullptr;
}

// `disableCheck` is passed through as FindKeyword's skipDisabled. The whole-text comparison is
// exact and case-sensitive, and it is never tried for an empty string.
TExeWord* KeywordStore::KeywordExistsEx(const QString& s, bool allowfullmatch,
                                        bool disableCheck) const {
    if (TExeWord* w = FindKeyword(s, disableCheck)) return w;
    if (!allowfullmatch || s.isEmpty()) return nullptr;
    for (const auto& w : words_)
        if ((!disableCheck || !w->disabled) && w->keywords == s) return w.get();
    return nullptr;
}

// For example, "ab, cd" becomes "ab,cd" and is checked as "ab" and then "cd". Disabled records
// count, because disableCheck is false. An empty piece, as from "ab,,cd", gets no whole-text
// match.
TExeWord* KeywordStore::MultiKeywordeExistCheck(const QString& s) const {
    QString names = s;
    names.remove(u' ');
    for (const QString& piece : names.split(u','))
        if (TExeWord* w = KeywordExistsEx(piece, true, false)) return w;
    return nullptr;
}

// Both caches are rebuilt from scratch. Disabled records contribute nothing.
void KeywordStore::rebuildTagList() {
    tags_.clear();
    tagKeys_.clear();
    for (const auto& w : words_) {
        if (w->disabled) continue;
        for (QStringView tag : QStringView(w->group).tokenize(u' ', Qt::SkipEmptyParts)) {
            const QString key = tag.toString().toLower();
            // The first spelling met wins. For example, groups "Web" and then "web" store the key
            // "web" once and list "Web".
            if (tagKeys_.contains(key)) continue;
            tagKeys_.insert(key);
            tags_.append(tag.toString());
        }
    }
    std::stable_sort(tags_.begin(), tags_.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

bool KeywordStore::isTagName(const QString& text) const {
    // The text is trimmed and lower-cased before lookup, so " WEB " matches the tag "Web".
    return !tagKeys_.isEmpty() && tagKeys_.contains(text.trimmed().toLower());
}

void KeywordStore::sortForEditor() {
    std::stable_sort(words_.begin(), words_.end(), [](const auto& a, const auto& b) {
        // The comparator puts a before b when only b starts with '?'. So "zeta" sorts before
        // "?alpha", and within each half names sort case-insensitively.
        const bool qa = a->keywords.startsWith(u'?'), qb = b->keywords.startsWith(u'?');
        if (qa != qb) return qb;
        return a->keywords.compare(b->keywords, Qt::CaseInsensitive) < 0;
    });
}

bool KeywordStore::finishEditing(bool autosort) {
    // Records that IsDefault reports as untouched placeholders are destroyed through the watch.
    // The empty-name check is made afterwards, on what survives.
    eraseIf([](const TExeWord& w) { return w.IsDefault(); });
    if (autosort) sortForEditor();
    return std::any_of(words_.begin(), words_.end(),
                       [](const auto& w) { return w->keywords.isEmpty(); });
}

void KeywordStore::ReadWords(TMemIniFile& ini, bool isImport) {
    lorvanta::ReadWords(ini, words_, isImport);
}

// ------------------------------------------------------------------ file form

namespace {

// Each default below is the value WriteWords leaves out. For example, hist defaults to true, and
// key and keymod default to -1, so sections written sparsely read back the same.
std::unique_ptr<TExeWord> readRecord(const TMemIniFile& ini, const QString& sec, bool isImport) {
    auto w = std::make_unique<TExeWord>();
    const QString none;
    w->keywords = ini.ReadString(sec, QStringLiteral("keywords"), none);
    w->command = ini.ReadString(sec, QStringLiteral("command"), none);
    w->path = ini.ReadString(sec, QStringLiteral("path"), none);
    w->open = ini.ReadInteger(sec, QStringLiteral("open"), 0);
    w->comment = ini.ReadString(sec, QStringLiteral("comment"), none);
    w->parameters = ini.ReadString(sec, QStringLiteral("param"), none);
    w->runas = ini.ReadBool(sec, QStringLiteral("runas"), false);
    w->addtohistory = ini.ReadBool(sec, QStringLiteral("hist"), true);
    w->key = ini.ReadInteger(sec, QStringLiteral("key"), -1);
    w->keymod = ini.ReadInteger(sec, QStringLiteral("keymod"), -1);
    w->group = ini.ReadString(sec, QStringLiteral("group"), none);
    const QString tags = ini.ReadString(sec, QStringLiteral("tags"), none);
    w->iconpath = ini.ReadString(sec, QStringLiteral("iconpath"), none);
    w->iconidx = ini.ReadInteger(sec, QStringLiteral("iconidx"), 0);
    w->onlyone = ini.ReadBool(sec, QStringLiteral("one"), false);
    w->disabled = ini.ReadBool(sec, QStringLiteral("disabled"), false);
    // On import, plevel is not read and the record keeps its initial permission level. This
    // mirrors WriteWords, which does not write plevel on export.
    if (!isImport) w->permissionlevel = ini.ReadInteger(sec, QStringLiteral("plevel"), -1);

    // Older files kept tags in "group" with blanks inside a tag; newer ones
    // write "tags", which wins.
    if (w->group.contains(u' ')) w->group = w->group.trimmed().replace(u' ', u'-');
    // For example, an old group "web tools" first becomes "web-tools". A non-empty tags value such
    // as " web tools " then replaces it with "web tools", where the blank separates two tags.
    if (!tags.isEmpty()) w->group = tags.trimmed();
    return w;
}

} // namespace

// Example: three sections all named "W", read as r1, r2, r3, give [r3, r2, r1, existing…].
// Sections "W0" and "W1" are appended after the existing records in section order.
void ReadWords(TMemIniFile& ini, std::vector<std::unique_ptr<TExeWord>>& list, bool isImport) {
    std::vector<std::unique_ptr<TExeWord>> front; // in reading order; each goes before the last
    std::vector<std::unique_ptr<TExeWord>> back;
    for (const QString& name : ini.ReadSections()) {
        if (!name.startsWith(u'W', Qt::CaseInsensitive)) continue;
        auto w = readRecord(ini, name, isImport);
        (name == u"W" || name == u"w" ? front : back).push_back(std::move(w));
        // Each section is erased once read, so reading the same ini again adds nothing.
        ini.EraseSection(name);
    }
    // With no keyword sections at all, `list` is left untouched.
    if (front.empty() && back.empty()) return;
    std::vector<std::unique_ptr<TExeWord>> merged;
    merged.reserve(front.size() + list.size() + back.size());
    for (auto it = front.rbegin(); it != front.rend(); ++it)
        merged.push_back(std::move(*it));
    for (auto& w : list)
        merged.push_back(std::move(w));
    for (auto& w : back)
        merged.push_back(std::move(w));
    list = std::move(merged);
}

void WriteWords(TMemIniFile& ini, std::span<const TExeWord* const> list, bool isExport,
                bool includeTags, bool includeHotkeys, bool includeIcons) {
    for (size_t i = 0; i < list.size(); ++i) {
        const TExeWord& w = *list[i];
        // Section names follow the position in `list`, not any stored index. So a reordered store
        // renumbers its sections on the next write.
        const QString sec = u'W' + QString::number(i);
        ini.WriteString(sec, QStringLiteral("keywords"), w.keywords);
        ini.WriteString(sec, QStringLiteral("command"), w.command);
        if (!w.path.isEmpty()) ini.WriteString(sec, QStringLiteral("path"), w.path);
        if (w.open != 0) ini.WriteInteger(sec, QStringLiteral("open"), w.open);
        if (!w.comment.isEmpty()) ini.WriteString(sec, QStringLiteral("comment"), w.comment);
        if (!w.parameters.isEmpty()) ini.WriteString(sec, QStringLiteral("param"), w.parameters);
        if (w.runas) ini.WriteString(sec, QStringLiteral("runas"), QStringLiteral("1"));
        if (!w.addtohistory) ini.WriteString(sec, QStringLiteral("hist"), QStringLiteral("0"));
        if (w.key != -1 && includeHotkeys) ini.WriteInteger(sec, QStringLiteral("key"), w.key);
        if (w.keymod != -1 && includeHotkeys)
            ini.WriteInteger(sec, QStringLiteral("keymod"), w.keymod);
        if (!w.group.isEmpty() && includeTags)
            ini.WriteString(sec, QStringLiteral("tags"), w.group);
        // iconidx is written only together with iconpath. Without a path, any index is dropped and
        // reads back as 0.
        if (!w.iconpath.isEmpty() && includeIcons) {
            ini.WriteString(sec, QStringLiteral("iconpath"), w.iconpath);
            ini.WriteInteger(sec, QStringLiteral("iconidx"), w.iconidx);
        }
        if (w.onlyone) ini.WriteString(sec, QStringLiteral("one"), QStringLiteral("1"));
        if (w.disabled) ini.WriteString(sec, QStringLiteral("disabled"), QStringLiteral("1"));
        // Only the permission level depends on isExport, which matches readRecord skipping plevel
        // on import.
        if (!isExport && w.permissionlevel != -1)
            ini.WriteInteger(sec, QStringLiteral("plevel"), w.permissionlevel);
    }
}

void WriteWords(TMemIniFile& ini, const KeywordStore& store, bool isExport, bool includeTags,
                bool includeHotkeys, bool includeIcons) {
    const auto list = store.all();
    WriteWords(ini, list, isExport, includeTags, includeHotkeys, includeIcons);
}

void WriteWordsToFlatFile(TMemIniFile& ini, const KeywordStore& store, bool isExport,
                          bool includeTags, bool includeHotkeys, bool includeIcons) {
    auto list = store.all();
    // Reversing here cancels the reversal that ReadWords applies to sections named "W".
    std::reverse(list.begin(), list.end());
    WriteWords(ini, list, isExport, includeTags, includeHotkeys, includeIcons);
}

// Example: when DefaultKeyword gives "fix", parameters are "a=b" and comment is "trim", the
// caption is "RegEx: fix -> a=b (trim)" and the rules are "a=b".
std::vector<RegexKeyword> regexKeywords(const KeywordStore& store) {
    std::vector<RegexKeyword> out;
    for (int i = 0; i < store.size(); ++i) {
        const TExeWord& w = store.at(i);
        if (w.disabled || !w.command.startsWith(u"$TEXTREGEX", Qt::CaseInsensitive)) continue;
        QString caption =
            QStringLiteral("RegEx: ") + w.DefaultKeyword() + QStringLiteral(" -> ") + w.parameters;
        if (!w.comment.isEmpty()) caption += QStringLiteral(" (") + w.comment + u')';
        out.push_back({caption, w.parameters});
    }
    return out;
}

} // namespace lorvanta
