#pragma once

#include "core/ini/iostatus.h"
#include "platform/system.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace lorvanta {

struct Setup;

// What the bug report "lorvanta-report.txt" is made of. It tells the
// program, the system and every setting, but never the keywords or the
// history themselves: only how many there are.
struct ReportInput {
    QDateTime generated;
    QString dataFolder;
    qint64 programSize = -1; // bytes; -1 when the file cannot be read
    std::optional<qsizetype> indexedCount;
    qsizetype keywordCount = 0, historyCount = 0, pinnedCount = 0, tagsCount = 0;
    platform::SessionFacts facts;
};

inline const QString kReportFileName = QStringLiteral("lorvanta-report.txt");

// The report as the settings layer writes it (sections "Report",
// "Lorvanta", "Windows" and "Setup"), at `path`, atomically.
IoStatus WriteReport(const QString& path, const ReportInput& input, const Setup& setup);

} // namespace lorvanta
