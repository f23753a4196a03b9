/*
 * Builds cache keys for item descriptions from the described text, the flags packed into one
 * number and a type-tagged string of the item's own fields, all joined by the 0x1f unit separator,
 * so clones with equal fields yield equal keys. It also reads a window item's program file back
 * from its info text.
 */
#include "describekey.h"

#include "core/keywords/exeword.h"
#include "core/list/listitems.h"

namespace lorvanta {

using namespace Qt::StringLiterals;

namespace {

constexpr QChar kSep = u'\x1f';

QString itemKey(const TListObject* item, bool fuzzyOn) {
    // Null and simple items share "-", so their keys differ only by text and flags.
    if (!item || dynamic_cast<const TMySimpleItem*>(item)) return u"-"_s;
    if (const auto* f = dynamic_cast<const TMyFuzzyItem*>(item))
        return fuzzyOn ? u'F' + f->name + kSep + itemKey(f->obj.get(), fuzzyOn) : u"X"_s;
    if (const auto* w = dynamic_cast<const TExeWord*>(item))
        return u'K' + w->keywords + kSep + w->command + kSep + w->parameters + kSep + w->iconpath +
               kSep + QString::number(w->iconidx) + kSep + w->comment;
    if (const auto* s = dynamic_cast<const TMyShellItem*>(item))
        return u'S' + s->path + kSep + s->root + kSep + s->title + kSep +
               QString::number(s->siconid);
    if (const auto* w = dynamic_cast<const TMyWindowItem*>(item))
        return u'W' + QString::number(w->hand) + kSep + windowProgram(*w);
    if (const auto* n = dynamic_cast<const TMyNoteItem*>(item)) return u'N' + n->Description();
    if (const auto* p = dynamic_cast<const TMyScriptItem*>(item))
        return u'P' + p->pluginid + kSep + p->item.Icon + kSep + p->item.Subtitle;
    return u"X"_s; // clips and other rows: described by their text alone
}

} // namespace

QString describeKey(const QString& text, bool skipDisabled, int place, bool allowNetwork,
                    const TListObject* item, bool fuzzyOn) {
    // Flags are packed as skipDisabled in bit 0, place from bit 1 and allowNetwork in bit 3: true,
    // 2, true gives 1 | 4 | 8 = 13.
    return text + kSep + QString::number(int(skipDisabled) | place << 1 | int(allowNetwork) << 3) +
           kSep + itemKey(item, fuzzyOn);
}

QString windowProgram(const TMyWindowItem& window) {
    static const QString kFilename = u"Filename: "_s;
    for (QStringView line : QStringView(window.moreinfo).split(u'\n')) {
        line = line.trimmed();
        // The first line that starts with "Filename: " after trimming wins; its trimmed rest is
        // the answer.
        if (line.startsWith(kFilename)) return line.mid(kFilename.size()).trimmed().toString();
    }
    return {};
}

} // namespace lorvanta
