#include "exitsave.h"

#include "core/ini/savefailure.h"
#include "core/settings/settingsfile.h"
#include "core/util/notices.h"
#include "platform/dialogs.h"

namespace lorvanta {

QString exitSaveCaption() {
    return QStringLiteral("Lorvanta could not save");
}

QString exitSaveQuestion(const QString& settingsPath, const IoStatus& failure) {
    // The detail names the file as a rule; the question names it in any case.
    QString reason = failure.detail();
    if (!reason.contains(settingsPath)) reason = settingsPath + QStringLiteral(": ") + reason;
    return QStringLiteral("The settings and keywords could not be saved.\n\n") + reason +
           QStringLiteral("\n\nIf you quit now, what changed since the last save is lost. "
                          "Make room or mend the folder, then choose \"Retry\".");
}

IoStatus saveSettingsAtExit(SettingsFile& file, platform::Dialogs& dialogs,
                            const std::function<bool()>& mayAsk) {
    const QList<notices::Notice> before = notices::takePending();
    IoStatus saved = file.saveAtExit();
    while (!saved.ok() && mayAsk && mayAsk()) {
        const int answer =
            dialogs.question(exitSaveCaption(), exitSaveQuestion(file.settingsPath(), saved),
                             {QStringLiteral("Retry"), QStringLiteral("Quit")});
        if (answer != 0) break;
        // What the failed attempt told (its backups) is told again by the
        // next one if it still holds; a failure told once is otherwise kept
        // quiet until a save goes through, so that memory starts afresh.
        notices::takePending();
        reportSave(IoStatus());
        saved = file.saveAtExit();
    }
    // The notices from before the exit's save stay ahead of its own.
    const QList<notices::Notice> during = notices::takePending();
    for (const QList<notices::Notice>& list : {before, during})
        for (const notices::Notice& n : list)
            notices::post(n.caption, n.text);
    return saved;
}

} // namespace lorvanta
