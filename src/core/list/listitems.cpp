/*
 * Gives notes their description line and turns file items into the tagged text kept by the
 * history, the pinned items and the index cache, and back. ShellItemToText writes five tags in a
 * fixed order. ParseShellItemText accepts only that exact sequence, and ShellItemFromText builds
 * an item from it. ShellItemTag reads one tag from anywhere in a text, without the strict checks.
 */
#include "listitems.h"

#include <QLocale>

namespace lorvanta {

QString TMyNoteItem::Description() const {
    // A search hit line wins; its hit count is shown only when above one.
    if (!hitline.isEmpty())
        return hitcount > 1 ? hitline + QStringLiteral("  (%1 hits)").arg(hitcount) : hitline;
    QString d = isdefault ? QStringLiteral("Default note (-n)")
                : pinned  ? QStringLiteral("Pinned note")
                          : QStringLiteral("Note");
    // An invalid date, such as one never set, leaves the time out.
    if (modified.isValid())
        d += QStringLiteral(" - modified ") + QLocale().toString(modified, QLocale::ShortFormat);
    return d;
}

namespace {

QString tagged(const char16_t* tag, const QString& value) {
    const QString t = QString::fromUtf16(tag);
    return u'<' + t + u'>' + value + QStringLiteral("</") + t + u'>';
}

} // namespace

QString ShellItemToText(const TMyShellItem& item) {
    return tagged(u"exet", QStringLiteral("1")) + tagged(u"exe1", item.name) +
           tagged(u"exe2", item.root) + tagged(u"exe3", item.path) +
           tagged(u"exe4", QString::fromLatin1(item.ps));
}

bool IsShellItemText(QStringView text) {
    return text.startsWith(u"<exet>");
}

QString ShellItemTag(QStringView text, QStringView tag) {
    const QString open = u'<' + tag.toString() + u'>';
    const QString close = QStringLiteral("</") + tag.toString() + u'>';
    // Only the first opening tag counts, and its closing tag is searched only after it.
    const qsizetype start = text.indexOf(open);
    if (start < 0) return {};
    const qsizetype from = start + open.size();
    const qsizetype end = text.indexOf(close, from);
    if (end < 0) return {};
    return text.sliced(from, end - from).toString();
}

std::optional<ShellItemFields> ParseShellItemText(QStringView text) {
    static const char16_t* const tags[] = {u"exet", u"exe1", u"exe2", u"exe3", u"exe4"};
    ShellItemFields f;
    QString* const values[] = {&f.exet, &f.name, &f.root, &f.path, &f.ps};
    qsizetype at = 0;
    for (int i = 0; i < 5; ++i) {
        const QString tag = QString::fromUtf16(tags[i]);
        const QString open = u'<' + tag + u'>';
        // Each opening tag must follow the previous closing tag directly; any text between them
        // rejects the whole text.
        if (!text.sliced(at).startsWith(open)) return std::nullopt;
        at += open.size();
        const QString close = QStringLiteral("</") + tag + u'>';
        // The value ends at the first closing tag of its own name after the opening tag.
        const qsizetype end = text.indexOf(close, at);
        if (end < 0) return std::nullopt;
        *values[i] = text.sliced(at, end - at).toString();
        at = end + close.size();
    }
    // Text after the fifth closing tag rejects the whole text.
    if (at != text.size()) return std::nullopt;
    return f;
}

std::optional<TMyShellItem> ShellItemFromText(QStringView text) {
    const auto f = ParseShellItemText(text);
    // A well-formed text whose exet value is anything but "1" gives no item.
    if (!f || f->exet != u"1") return std::nullopt;
    TMyShellItem item;
    item.name = f->name;
    item.root = f->root;
    item.path = f->path;
    item.ps = f->ps.toLatin1();
    return item;
}

} // namespace lorvanta
