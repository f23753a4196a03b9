/*
 * Converts the index-folder setting to and from its text form and reads a folder's level and
 * extensions. Each folder is written as quoted path, extensions and level, joined by commas and
 * ended with "|"; the reader splits on "|", hands each entry to commaText, and lowercases the
 * extensions and level.
 */
#include "scanitems.h"

#include "core/text/commatext.h"

namespace lorvanta {

namespace {

// "|" ends an entry, so it cannot be kept; a quote is doubled, as the comma
// text reader takes it.
QString quoted(QString field) {
    field.remove(u'|');
    field.replace(u'"', QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

} // namespace

QString writeScanDirs(const QVector<TMyScanItem>& items) {
    QString out;
    for (const TMyScanItem& item : items)
        out +=
            quoted(item.path) + u',' + quoted(item.extensions) + u',' + quoted(item.level) + u'|';
    return out;
}

QVector<TMyScanItem> readScanDirs(const QString& value) {
    QVector<TMyScanItem> items;
    QStringList entries = value.split(u'|');
    // Since every entry ends in "|", the last piece is what follows it; an empty value yields one
    // piece and no items.
    entries.removeLast(); // what follows the last "|" is no entry
    for (const QString& entry : entries) {
        const QStringList fields = commaText(entry);
        TMyScanItem item;
        item.path = fields.value(0);
        item.extensions = fields.value(1).toLower();
        item.level = fields.value(2).toLower();
        items << item;
    }
    return items;
}

std::optional<int> scanLevel(const TMyScanItem& item) {
    bool ok = false;
    const int level = item.level.trimmed().toInt(&ok);
    // An empty or non-numeric level gives nothing; IndexWatch then leaves that folder unwatched.
    if (!ok) return std::nullopt;
    return level;
}

QString extensionMask(const QString& extensions) {
    QString mask;
    for (const QString& ext : extensions.split(u';'))
        mask += u'.' + ext;
    mask = mask.toLower();
    // "txt;PDF" becomes ".txt.pdf"; empty extensions give "." and "*" gives ".*", both returned as
    // an empty mask.
    if (mask == u"." || mask == u".*") return {};
    return mask;
}

bool includesFolders(const QString& extensions) {
    // A backslash anywhere in the extensions means folders themselves are indexed.
    return extensions.contains(u'\\');
}

} // namespace lorvanta
