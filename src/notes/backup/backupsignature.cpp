/*
 * Turns a set of note files into a fingerprint that can be compared. Each file's archive name,
 * size and DOS-form write time make one text line, and the MD5 of that text is the signature. It
 * is checked against the stored one, which parseSignatureFile reads back and normalises.
 */
#include "backupsignature.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace lorvanta {

quint32 dosDateTime(const QDateTime& time) {
    if (!time.isValid()) return 0;
    const QDateTime local = time.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    if (d.year() < 1980 || d.year() > 2107) return 0;
    // Year 2000, month 1, day 2 packs as 20<<9 | 1<<5 | 2 = 10274; seconds are halved, so 46 and
    // 47 both give 23.
    const quint32 date = quint32(d.year() - 1980) << 9 | quint32(d.month()) << 5 | quint32(d.day());
    const quint32 clock =
        quint32(t.hour()) << 11 | quint32(t.minute()) << 5 | quint32(t.second() / 2);
    return date << 16 | clock;
}

QString signatureText(const std::vector<TBackupItem>& items) {
    QString text;
    for (const TBackupItem& item : items) {
        const QFileInfo info(item.FileName);
        text += item.ArchiveName + u'|' + QString::number(info.size()) + u'|' +
                QString::number(dosDateTime(info.lastModified())) + u'\n';
    }
    return text;
}

QString signatureOf(const std::vector<TBackupItem>& items) {
    return QString::fromLatin1(
        QCryptographicHash::hash(signatureText(items).toUtf8(), QCryptographicHash::Md5).toHex());
}

std::optional<QString> parseSignatureFile(const QByteArray& bytes) {
    QByteArray text = bytes.trimmed();
    if (text.startsWith("\xEF\xBB\xBF")) text = text.mid(3).trimmed();
    if (text.size() != 32) return std::nullopt;
    for (const char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return std::nullopt;
    }
    // Lowercased so that it compares equal to signatureOf's lowercase hex.
    return QString::fromLatin1(text).toLower();
}

} // namespace lorvanta
