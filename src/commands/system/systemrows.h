#pragma once

// What the rows of this folder share: the objects they act on and the
// run-time state of "$SETAUTOCENTER$". Private to the folder.

#include "commands/dispatcher.h"
#include "systemcommands.h"

#include <QString>
#include <memory>
#include <optional>

namespace lorvanta::system {

struct Rows {
    CommandDispatcher& dispatcher;
    Setup& setup;
    SettingsFile* settings;
    platform::Platform& platform;
    ExecutionHost& host;
    SystemCommandServices services;
    // The centring that "$SETAUTOCENTER$ on" restores: 2 at start, then the
    // last value switched off.
    int rememberedCenter = 2;

    void save();
    // A row that could not do its work: a toast says why.
    RowResult failed(const QString& message);
    void add(const char* name, std::function<RowResult(const CommandCall&)> handler);
};

// A whole number, or nothing (no exception).
std::optional<int> integerOf(const QString& text);

void registerVolumeRows(const std::shared_ptr<Rows>& rows);
void registerMediaRows(const std::shared_ptr<Rows>& rows);
void registerEjectRow(const std::shared_ptr<Rows>& rows);
void registerMouseRows(const std::shared_ptr<Rows>& rows);
void registerValueRows(const std::shared_ptr<Rows>& rows);
void registerSwitchRows(const std::shared_ptr<Rows>& rows);
void registerModeRows(const std::shared_ptr<Rows>& rows);

} // namespace lorvanta::system
