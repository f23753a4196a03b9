/*
 * Turns a keyword into the texts of the keyword list and its edit group: captions in column order,
 * one text per cell, a short flags summary, permission and icon hints, and splits of the name and
 * tag strings. These are pure functions of a TExeWord, and the hotkey text comes from the caller.
 */
#include "keywordcolumns.h"

#include "core/keywords/exeword.h"

namespace lorvanta {

const std::array<QString, kKeywordColumnCount>& keywordColumnCaptions() {
    // Built once on first use. The order must stay that of KeywordColumn, since
    // keywordColumnCaption indexes this array by the enum's value.
    static const std::array<QString, kKeywordColumnCount> captions = {
        QStringLiteral("Keywords"),   QStringLiteral("Comment"),  QStringLiteral("Command"),
        QStringLiteral("Parameters"), QStringLiteral("Start in"), QStringLiteral("Hotkey"),
        QStringLiteral("Tags"),       QStringLiteral("More"),
    };
    return captions;
}

QString keywordColumnCaption(KeywordColumn column) {
    return keywordColumnCaptions()[size_t(column)];
}

QString keywordFlagsText(const TExeWord& word) {
    // Each flag adds a word and a blank, and the last blank is trimmed. Level 2, run as admin,
    // open 2 and no history give "perm2 adm max nohist"; open 0 adds nothing.
    QString text;
    if (word.permissionlevel != -1)
        text += QStringLiteral("perm") + QString::number(word.permissionlevel) + u' ';
    if (!word.iconpath.isEmpty()) text += QLatin1String("icon ");
    if (word.runas) text += QLatin1String("adm ");
    if (word.open == 2)
        text += QLatin1String("max ");
    else if (word.open == 3)
        text += QLatin1String("hide ");
    else if (word.open == 1)
        text += QLatin1String("min ");
    if (!word.addtohistory) text += QLatin1String("nohist ");
    if (word.onlyone) text += QLatin1String("one ");
    return text.trimmed();
}

QString keywordHotkeyCell(const TExeWord& word, const HotkeyTextFn& hotkeyText) {
    const QString text = hotkeyText(word.keymod, word.key);
    // Only the exact text "None" counts as no hotkey.
    return text == u"None" ? QString() : text;
}

QString keywordCellText(const TExeWord& word, KeywordColumn column,
                        const HotkeyTextFn& hotkeyText) {
    switch (column) {
    case KeywordColumn::Keywords:
        return word.keywords;
    case KeywordColumn::Comment:
        return word.comment;
    case KeywordColumn::Command:
        return word.command;
    case KeywordColumn::Parameters:
        return word.parameters;
    case KeywordColumn::StartIn:
        return word.path;
    case KeywordColumn::Hotkey:
        return keywordHotkeyCell(word, hotkeyText);
    case KeywordColumn::Tags:
        return word.group;
    case KeywordColumn::More:
        return keywordFlagsText(word);
    }
    // Reached only for a value outside the enum's members.
    return {};
}

QString permissionLevelText(int level) {
    switch (level) {
    case 0:
        return QStringLiteral("None");
    case 1:
        return QStringLiteral("Basic commands");
    case 2:
        return QStringLiteral("Basic commands, open url");
    case 3:
        return QStringLiteral("Basic commands, clicks, open url");
    case 4:
        return QStringLiteral("Basic commands, run input, clicks, open url");
    default:
        return QStringLiteral("Unknown");
    }
}

QString permissionHint(int level) {
    return QStringLiteral("Permissions: ") + permissionLevelText(level) +
           QStringLiteral(" (level: ") + QString::number(level) + u')';
}

QString iconHint(const TExeWord& word, bool iconFileExists) {
    if (word.iconpath.isEmpty())
        return QStringLiteral(
            "No custom icon set, icon is extracted from its keyword command (context or file)");
    QString hint = QStringLiteral("Custom icon set: ") + word.iconpath;
    // E.g. path "app.exe", index 2, missing file gives "Custom icon set: app.exe (icon index=2) -
    // File not found, fallback to default icon for type".
    if (word.iconidx != 0)
        hint += QStringLiteral(" (icon index=") + QString::number(word.iconidx) + u')';
    if (!iconFileExists)
        hint += QStringLiteral(" - File not found, fallback to default icon for type");
    return hint;
}

QStringList openAsItems() {
    // Indexes 0 to 3 match the open values keywordFlagsText reads: 1 minimized, 2 maximized, 3
    // hidden.
    return {QStringLiteral("Normal window"), QStringLiteral("Minimized"),
            QStringLiteral("Maximized"), QStringLiteral("Hidden")};
}

QStringList keywordNames(const TExeWord& word) {
    // Empty pieces stay: "a,,b" gives "a", "" and "b", and empty keywords give one empty name.
    return word.keywords.split(u',');
}

QStringList keywordTags(const TExeWord& word) {
    // Without this guard, splitting an empty group would give one empty tag; "a  b" still gives an
    // empty middle tag.
    if (word.group.isEmpty()) return {};
    return word.group.split(u' ');
}

bool keywordHasHotkey(const TExeWord& word) {
    // True when either the key or the modifiers is set; only both at -1 means no hotkey.
    return !(word.key == -1 && word.keymod == -1);
}

} // namespace lorvanta
