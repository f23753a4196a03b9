/*
 * Groups the setup key table into settings pages, checks and normalises text typed for a key,
 * stores it, and searches keys by words. checkSettingValue chooses a check by the key's limits
 * first and its type second, and returns the value in the form to store. applySettingValue refuses
 * keys that cannot be edited here, runs that check and passes the normalised value to
 * setSetupValueText. settingsPages and findSettings both leave out legacy keys, and findSettings
 * walks the pages, so its results come in page order.
 */
#include "settingsmodel.h"

#include "core/ini/myinifiles.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace lorvanta {

namespace {

// A null text gives an empty QString, so keys without a caption, name or help still build
// messages.
QString str(const char16_t* text) {
    return text ? QString::fromUtf16(text) : QString();
}

SettingCheck refused(QString message) {
    return {false, QString(), std::move(message)};
}

SettingCheck accepted(QString value) {
    return {true, std::move(value), QString()};
}

// "0x1F" is read as the file reads it, so a value copied from the file passes.
bool readInteger(const QString& text, int& out) {
    return parseIniInteger(text.trimmed(), out);
}

SettingCheck checkChoice(const SetupKeyDef& key, const QString& text, const QString& caption) {
    const QList<SetupChoice> choices = setupChoices(key);
    int number = 0;
    // For integer keys, any text that reads as a number is compared by its decimal form, so the
    // typed spelling need not match the choice's. Other text is matched trimmed and ignoring case.
    // The accepted value is always the choice's own spelling.
    const bool numeric = key.type == SetupType::Int && readInteger(text, number);
    for (const SetupChoice& c : choices) {
        if (numeric ? c.value == QString::number(number)
                    : c.value.compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return accepted(c.value);
    }
    QStringList labels;
    // The refusal lists the labels the user sees, not the stored values.
    for (const SetupChoice& c : choices)
        labels.append(c.label);
    return refused(QStringLiteral("\"%1\" is not a choice of \"%2\"; choose one of: %3.")
                       .arg(text, caption, labels.join(QStringLiteral(", "))));
}

SettingCheck checkInteger(const SetupKeyDef& key, const QString& text, const QString& caption) {
    int v = 0;
    if (!readInteger(text, v))
        return refused(QStringLiteral("\"%1\" needs a whole number.").arg(caption));
    const SetupLimits& l = key.limits;
    // Only Range and Colour limits bound the number, both ends inclusive: with 0 and 100, "150" is
    // refused. The accepted text is the number rewritten in decimal.
    if ((l.kind == SetupLimitKind::Range || l.kind == SetupLimitKind::Colour) &&
        (v < l.min || v > l.max)) {
        return refused(QStringLiteral("\"%1\" must be between %2 and %3; %4 is out of range.")
                           .arg(caption)
                           .arg(l.min)
                           .arg(l.max)
                           .arg(v));
    }
    return accepted(QString::number(v));
}

// RRGGBB with an optional leading "#", or empty for "not set".
bool isColourText(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^#?[0-9A-Fa-f]{6}$"));
    // Empty is allowed so that a colour can be left unset.
    return text.isEmpty() || re.match(text).hasMatch();
}

// Every word of the query, lower-cased.
QStringList queryWords(QStringView query) {
    return query.toString().simplified().toLower().split(u' ', Qt::SkipEmptyParts);
}

bool holdsAll(const QString& haystack, const QStringList& words) {
    return std::all_of(words.begin(), words.end(),
                       [&](const QString& w) { return haystack.contains(w, Qt::CaseInsensitive); });
}

} // namespace

QList<SettingsPage> settingsPages() {
    QList<SettingsPage> pages;
    // One page per group, in group order, including empty ones. Keys are placed by int(k.group),
    // so every group value must be a valid page index.
    for (int g = 0; g < kSetupGroupCount; ++g)
        pages.append({SetupGroup(g), setupGroupCaption(SetupGroup(g)), {}});
    for (const SetupKeyDef& k : setupKeys()) {
        if (k.flag == SetupFlag::Legacy) continue;
        pages[int(k.group)].keys.append(&k);
    }
    return pages;
}

bool isEditableSetting(const SetupKeyDef& key) {
    return key.flag != SetupFlag::Legacy && key.apply != SetupApply::Kept;
}

QString settingNote(const SetupKeyDef& key) {
    if (key.flag == SetupFlag::Legacy)
        return QStringLiteral("Read from older settings files only.");
    switch (key.apply) {
    case SetupApply::Restart:
        return QStringLiteral("Takes effect after Lorvanta restarts.");
    case SetupApply::Kept:
        return QStringLiteral("Lorvanta keeps this value itself.");
    case SetupApply::Live:
        break;
    }
    return QString();
}

SettingCheck checkSettingValue(const SetupKeyDef& key, const QString& text) {
    const QString caption = str(key.caption);
    // Choice limits win over the type: a Bool or Int key with choices is checked only against
    // them.
    if (key.limits.kind == SetupLimitKind::Choices) return checkChoice(key, text, caption);
    switch (key.type) {
    case SetupType::Bool:
        // Only a bare 0 or 1 (surrounding spaces allowed) is a boolean; "true" is refused.
        if (text.trimmed() == u"0" || text.trimmed() == u"1") return accepted(text.trimmed());
        return refused(QStringLiteral("\"%1\" is either on (1) or off (0).").arg(caption));
    case SetupType::Int:
        return checkInteger(key, text, caption);
    case SetupType::Float: {
        bool ok = false;
        // The C locale keeps "." as the decimal point whatever the system locale. The value is
        // rewritten with up to 15 significant digits, so "2.50" is stored as "2.5".
        const double v = QLocale::c().toDouble(text.trimmed(), &ok);
        if (!ok) return refused(QStringLiteral("\"%1\" needs a number.").arg(caption));
        return accepted(QLocale::c().toString(v, 'g', 15));
    }
    case SetupType::String:
        break;
    }
    // The file keeps one value per line, and reading trims both ends.
    if (text.contains(u'\n') || text.contains(u'\r'))
        return refused(QStringLiteral("\"%1\" must fit on one line.").arg(caption));
    // Unlike the numeric checks, strings are not trimmed; they are refused if they have
    // surrounding spaces, because reading the file back would drop them.
    if (text != text.trimmed())
        return refused(QStringLiteral("\"%1\" cannot begin or end with a space; it would be lost.")
                           .arg(caption));
    if (key.limits.kind == SetupLimitKind::NonEmpty && text.isEmpty())
        return refused(QStringLiteral("\"%1\" cannot be empty.").arg(caption));
    if (key.limits.kind == SetupLimitKind::ColourText && !isColourText(text))
        return refused(
            QStringLiteral("\"%1\" is a colour written as six hexadecimal digits, e.g. #FFCC40.")
                .arg(caption));
    return accepted(text);
}

SettingCheck applySettingValue(Setup& setup, const SetupKeyDef& key, const QString& text) {
    if (!isEditableSetting(key))
        return refused(QStringLiteral("\"%1\" is not changed here: %2")
                           .arg(str(key.caption), settingNote(key)));
    SettingCheck check = checkSettingValue(key, text);
    // The checked value is stored, not the typed text, so numbers and choices are saved in their
    // normal form. A failed store turns an accepted check into a refusal.
    if (check.ok && !setSetupValueText(setup, key, check.value))
        return refused(QStringLiteral("\"%1\" could not be stored.").arg(str(key.caption)));
    return check;
}

QList<const SetupKeyDef*> findSettings(QStringView query) {
    const QStringList words = queryWords(query);
    QList<const SetupKeyDef*> strong;
    QList<const SetupKeyDef*> weak;
    // An empty or blank query finds nothing rather than everything.
    if (words.isEmpty()) return strong;
    for (const SettingsPage& page : settingsPages()) {
        for (const SetupKeyDef* k : page.keys) {
            const QString title = str(k->caption) + u' ' + str(k->name);
            // Caption and name together give a strong match. Keys found only through their help
            // text come after all strong ones, and each key appears at most once.
            if (holdsAll(title, words))
                strong.append(k);
            else if (holdsAll(title + u' ' + str(k->help), words))
                weak.append(k);
        }
    }
    return strong + weak;
}

} // namespace lorvanta
