/*
 * Builds the bug report as an in-memory INI document and writes it in one go. WriteReport starts
 * from empty text bound to path and adds the generation time under "Report". writeProgram then
 * adds the program section from ReportInput, writeSystem adds the session facts, and WriteSetup
 * adds the settings. UpdateFile then writes the file and returns its status.
 */
#include "report.h"

#include "core/ini/myinifiles.h"
#include "core/settings/setup.h"
#include "version.h"

#include <QLocale>
#include <QSysInfo>

namespace lorvanta {

namespace {

void writeProgram(TMemIniFile& ini, const ReportInput& in) {
    const QString s = QStringLiteral("Lorvanta");
    const auto count = [&](const char* key, qsizetype n) {
        ini.WriteString(s, QString::fromLatin1(key), QString::number(n));
    };
    ini.WriteString(s, QStringLiteral("Version"), fileVersion());
    ini.WriteString(s, QStringLiteral("Bit"), QStringLiteral("%1-bit").arg(QSysInfo::WordSize));
    ini.WriteString(s, QStringLiteral("Size"),
                    in.programSize < 0
                        ? QStringLiteral("unknown")
                        : QString::number(in.programSize) + QStringLiteral(" bytes"));
    ini.WriteString(s, QStringLiteral("Build"), QStringLiteral("Build date: ") + buildDate());
    ini.WriteString(s, QStringLiteral("Location"), in.facts.programFile);
    ini.WriteString(s, QStringLiteral("AppDataFolder"), in.dataFolder);
    // IndexedCount is written only when the optional holds a value, so without an index the key is
    // absent rather than 0.
    if (in.indexedCount) count("IndexedCount", *in.indexedCount);
    count("KeywordCount", in.keywordCount);
    count("HistoryCount", in.historyCount);
    count("PinnedItemsCount", in.pinnedCount);
    count("TagsCount", in.tagsCount);
}

// The section keeps its name and keys so reports read alike everywhere; its
// values are this system's, with the session's own facts added.
void writeSystem(TMemIniFile& ini, const platform::SessionFacts& f) {
    const QString s = QStringLiteral("Windows");
    ini.WriteString(s, QStringLiteral("Version"), f.osVersion);
    ini.WriteString(s, QStringLiteral("Architecture"), f.architecture);
    ini.WriteBool(s, QStringLiteral("AeroTheme"), f.compositing);
    // A colour depth of 24 is written as "24bit".
    ini.WriteString(s, QStringLiteral("ColorSchema"), QString::number(f.colourDepth) + u"bit");
    ini.WriteInteger(s, QStringLiteral("MonitorCount"), f.monitorCount);
    ini.WriteInteger(s, QStringLiteral("PixelsPerInch"), f.pixelsPerInch);
    ini.WriteInteger(s, QStringLiteral("PrimWidth"), f.primaryWidth);
    ini.WriteInteger(s, QStringLiteral("PrimHeight"), f.primaryHeight);
    // The C locale keeps a decimal point whatever the user's locale, and 'g' with 4 significant
    // digits turns 1.3333333 into "1.333" and 1.25 into "1.25".
    ini.WriteString(s, QStringLiteral("Scale"), QLocale::c().toString(f.scale, 'g', 4));
    ini.WriteString(s, QStringLiteral("SessionType"),
                    f.sessionType.isEmpty() ? QStringLiteral("unknown") : f.sessionType);
    ini.WriteString(s, QStringLiteral("DisplayServer"),
                    f.displayServer.isEmpty() ? QStringLiteral("unknown") : f.displayServer);
    ini.WriteString(s, QStringLiteral("Desktop"), f.desktop);
    ini.WriteString(s, QStringLiteral("QtVersion"), f.qtVersion);
}

} // namespace

IoStatus WriteReport(const QString& path, const ReportInput& in, const Setup& setup) {
    TMemIniFile ini = TMemIniFile::FromText(QString(), path);
    ini.WriteString(QStringLiteral("Report"), QStringLiteral("Generated"),
                    QLocale::c().toString(in.generated, QStringLiteral("dd-MMM-yyyy hh:mm")));
    writeProgram(ini, in);
    writeSystem(ini, in.facts);
    WriteSetup(ini, setup);
    return ini.UpdateFile();
}

} // namespace lorvanta
