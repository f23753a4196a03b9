#include "backuplog.h"

#include <QFile>
#include <QLocale>

namespace lorvanta {

QString logLine(const QDateTime& time, const QString& message) {
    QString oneLine = message;
    oneLine.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    oneLine.replace(u'\r', u' ');
    oneLine.replace(u'\n', u' ');
    return QLocale::c().toString(time, QStringLiteral("dd-MMM-yyyy hh:mm")) +
           QStringLiteral(" -> ") + oneLine;
}

bool appendLogLine(const QString& logFile, const QDateTime& time, const QString& message) {
    QFile file(logFile);
    // Appending never rewrites what the log holds, so no temporary copy:
    // a failure loses this entry at most. Private as every data file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    QByteArray bytes;
    if (file.size() == 0) bytes = "\xEF\xBB\xBF";
    bytes += logLine(time, message).toUtf8() + '\n';
    const bool written = file.write(bytes) == bytes.size();
    return file.flush() && written;
}

} // namespace lorvanta
