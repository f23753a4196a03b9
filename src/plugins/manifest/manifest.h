#pragma once

#include "plugins/scriptplugin.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace lorvanta {

// Reading a plugin's JSON manifest out of the leading comment lines of its
// script: "//", "#", "::" and "rem " prefixes, a "#!" first line, and the
// bare "<#", "#>", "/*", "*/" lines of block comments. The first line that is
// none of these ends the comment block.

// Only this much of a script is read for its manifest, which bounds what the
// JSON parser ever sees.
inline constexpr qint64 kManifestReadLimit = 65536;

// The comment text of the script's head, each kept line followed by "\n".
QString ManifestCommentText(const QByteArray& head);

// The first "{" of `text` up to the "}" that closes it (braces inside
// double-quoted strings do not count); empty when it never closes.
QString CutJsonObject(const QString& text);

// The plugin described by the script head `head` of the file `fileName`;
// nothing when there is no manifest, the JSON is invalid, "Id" is missing or
// empty (or unusable as a folder name) or "TriggerKeywords" is no array.
std::optional<TScriptPlugin> ParseScriptManifest(const QByteArray& head, const QString& fileName);

// Reads the head of `fileName` and parses it; nothing on any read error.
std::optional<TScriptPlugin> ReadScriptPlugin(const QString& fileName);

} // namespace lorvanta
