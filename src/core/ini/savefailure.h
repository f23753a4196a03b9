#pragma once

#include "iostatus.h"

#include <QString>
#include <functional>

namespace lorvanta {

// How a failed save of a user's file reaches the user, the same way from
// every writer: the file and the reason, never a silent loss and never a
// "done" over it. What the user changed stays in memory, and the next save
// writes it again.

// The caption of the notice of a failed save.
QString saveFailedCaption();

// "Could not save <file>: <reason>", or "<what>: <file>: <reason>".
QString saveFailureText(const IoStatus& status, const QString& what = {});

// Where no command of the window is at hand (an automatic save, a backup):
// a failure becomes a notice. A file's failure is told once until a save of
// that file reported here goes through (a failure naming no file: until any
// save does), so a full disk does not raise a message after every command.
// True when `status` is ok.
bool reportSave(const IoStatus& status);
// As reportSave, in the saver's own words.
bool reportSaveOnce(const IoStatus& status, const QString& caption, const QString& text);

// Where a command runs in the window: a failure goes to its toast, always,
// and the caller says it instead of its "done". True when `status` is ok.
bool reportSave(const IoStatus& status, const std::function<void(const QString&)>& toast,
                const QString& what = {});
template <class Host>
requires requires(Host& h, const QString& text) {
    h.toast(text);
}
bool reportSave(const IoStatus& status, Host& host, const QString& what = {}) {
    return reportSave(
        status, [&host](const QString& text) { host.toast(text); }, what);
}

} // namespace lorvanta
