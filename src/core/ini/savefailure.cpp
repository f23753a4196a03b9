#include "savefailure.h"

#include "core/util/notices.h"

#include <QSet>
#include <mutex>

namespace lorvanta {

namespace {

struct Told {
    std::mutex mutex;
    // Told since that file last saved; failures that name no file are
    // forgotten at any save that goes through.
    QSet<QString> files;
    QSet<QString> details;
};

Told& told() {
    static Told t;
    return t;
}

// True when the failure is new since the last good save of its file.
bool remember(const IoStatus& status) {
    Told& t = told();
    std::lock_guard lock(t.mutex);
    if (status.ok()) {
        t.details.clear();
        if (status.file().isEmpty())
            t.files.clear();
        else
            t.files.remove(status.file());
        return false;
    }
    QSet<QString>& set = status.file().isEmpty() ? t.details : t.files;
    const QString& key = status.file().isEmpty() ? status.detail() : status.file();
    if (set.contains(key)) return false;
    set.insert(key);
    return true;
}

} // namespace

QString saveFailedCaption() {
    return QStringLiteral("Lorvanta could not save a file");
}

QString saveFailureText(const IoStatus& status, const QString& what) {
    return (what.isEmpty() ? QStringLiteral("Could not save ") : what + QStringLiteral(": ")) +
           status.detail();
}

bool reportSave(const IoStatus& status) {
    return reportSaveOnce(status, saveFailedCaption(), saveFailureText(status));
}

bool reportSaveOnce(const IoStatus& status, const QString& caption, const QString& text) {
    if (remember(status)) notices::post(caption, text);
    return status.ok();
}

bool reportSave(const IoStatus& status, const std::function<void(const QString&)>& toast,
                const QString& what) {
    remember(status);
    if (status.ok()) return true;
    toast(saveFailureText(status, what));
    return false;
}

} // namespace lorvanta
