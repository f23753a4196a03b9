#pragma once

#include "core/settings/setup.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace lorvanta {

// The settings dialog's pages as data: which keys each page shows, whether a
// typed value may be stored, and the search across all pages. Everything
// comes from the settings table, so a key added there appears here (and in
// the dialog) without further code.

struct SettingsPage {
    SetupGroup group;
    QString caption;
    // In the table's order. Keys read only from old files are on no page:
    // their effect lives on in the keys that replaced them.
    QList<const SetupKeyDef*> keys;
};

// Every page in dialog order, including pages that have no table keys (the
// plugins page lists plugins, not settings).
QList<SettingsPage> settingsPages();

// True when the page offers the value for editing: not a key that the
// program keeps itself, nor one read only from old files.
bool isEditableSetting(const SetupKeyDef& key);

// A note the page shows beside the key, e.g. that a change waits for a
// restart; empty when there is nothing to say.
QString settingNote(const SetupKeyDef& key);

struct SettingCheck {
    bool ok = false;
    QString value;   // the text to store, normalised (e.g. "01" -> "1"), when ok
    QString message; // why the value was refused, when not ok
};

// Checks a typed value against the key's type and limits.
SettingCheck checkSettingValue(const SetupKeyDef& key, const QString& text);

// Checks the value and, when it passes and the key is editable, stores it.
// A refused value leaves `setup` as it was.
SettingCheck applySettingValue(Setup& setup, const SetupKeyDef& key, const QString& text);

// The keys whose caption, name or help text holds every word of `query`
// (case-insensitive; words may be spread over the three). Keys whose caption
// or name holds all the words come first; otherwise dialog order. An empty
// query finds nothing.
QList<const SetupKeyDef*> findSettings(QStringView query);

} // namespace lorvanta
