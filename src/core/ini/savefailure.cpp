#include "savefailure.h"

#include "core/util/notices.h"

#include <QSet>
#include <mutex>

namespace lorvanta {

namespace {

struct Told {
    std::mutex mutex;
    QSet<QString> failures; // told since the last save that went through
};

Told& told() {
    static Told t;
    return t;
}

// True when the failure is new since the last good save.
bool remember(const IoStatus& status) {
    Told& t = told();
    std::lock_guard lock(t.mutex);
    if (status.ok()) {
        t.failures.clear();
        return false;
    }
    if (t.failures.contains(status.detail())) return false;
    t.failures.insert(status.detail());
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
    if (remember(status)) notices::post(saveFailedCaption(), saveFailureText(status));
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
