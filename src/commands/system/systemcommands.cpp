/*
 * Builds one Rows value holding the dispatcher, setup, settings, platform, host and window hooks,
 * and hands it to each group's register function, which adds its rows to the dispatcher through
 * Rows::add. Rows::save writes the settings and reports the outcome, and Rows::failed toasts a
 * message and returns a failed result.
 */
#include "systemcommands.h"

#include "core/exec/executionhost.h"
#include "core/ini/myinifiles.h"
#include "core/ini/savefailure.h"
#include "core/settings/settingsfile.h"
#include "systemrows.h"

namespace lorvanta {

namespace system {

// The row's own message follows the save; a failure goes out as a notice,
// which the window shows after it.
void Rows::save() {
    // With a null settings pointer, nothing is written and nothing is reported.
    if (settings) reportSave(settings->WriteSettings(false));
}

RowResult Rows::failed(const QString& message) {
    host.toast(message);
    RowResult r;
    r.failed = true;
    return r;
}

void Rows::add(const char* name, std::function<RowResult(const CommandCall&)> handler) {
    dispatcher.registerRow(QString::fromLatin1(name), std::move(handler));
}

std::optional<int> integerOf(const QString& text) {
    int v = 0;
    if (!parseIniInteger(text.trimmed(), v)) return std::nullopt;
    return v;
}

} // namespace system

void registerSystemCommands(CommandDispatcher& dispatcher, Setup& setup, SettingsFile* settings,
                            platform::Platform& platform, ExecutionHost& host,
                            SystemCommandServices services) {
    // Held by a shared pointer, so every register function gets the same Rows and the same
    // rememberedCenter.
    auto rows = std::make_shared<system::Rows>(
        system::Rows{dispatcher, setup, settings, platform, host, std::move(services)});
    system::registerVolumeRows(rows);
    system::registerMediaRows(rows);
    system::registerEjectRow(rows);
    system::registerMouseRows(rows);
    system::registerValueRows(rows);
    system::registerSwitchRows(rows);
    system::registerModeRows(rows);
}

} // namespace lorvanta
