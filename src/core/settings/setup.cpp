/*
 * Builds the table of settings keys from setupkeys.inc and does every read, write and text
 * conversion of the [Setup] section by walking that table. Each table entry holds a pointer to its
 * Setup member, and each operation uses std::visit to act according to that member's type.
 * ReadSetup first assigns every table default as text. It then reads each key from the file with
 * the member's current value as the fallback, and finally works out the values that depend on
 * other keys, in order. WriteSetup writes the non-legacy keys in table order, and Setup's
 * constructor reads an empty file so that defaults come through the same path.
 */
#include "setup.h"

#include "core/ini/myinifiles.h"

#include <QLocale>

namespace lorvanta {

namespace {

// The words the table uses for what a value may be.
namespace setupdecl {
constexpr SetupLimits plain{};
// The upper bound covers the 24 bits of a 0x00BBGGRR colour.
constexpr SetupLimits colour{SetupLimitKind::Colour, 0, 0xFFFFFF, nullptr};
constexpr SetupLimits colourText{SetupLimitKind::ColourText, 0, 0, nullptr};
constexpr SetupLimits path{SetupLimitKind::Path, 0, 0, nullptr};
constexpr SetupLimits font{SetupLimitKind::Font, 0, 0, nullptr};
constexpr SetupLimits nonEmpty{SetupLimitKind::NonEmpty, 0, 0, nullptr};
constexpr SetupLimits range(int min, int max) {
    return {SetupLimitKind::Range, min, max, nullptr};
}
constexpr SetupLimits choices(const char16_t* list) {
    return {SetupLimitKind::Choices, 0, 0, list};
}
} // namespace setupdecl

using namespace setupdecl;

// Turns each SETUP_KEY line of the include into one SetupKeyDef initializer: the identifier
// becomes both the UTF-16 key name (u"" #name) and the member pointer (&Setup::name), so a key's
// file name and its member always match. The trailing comma lets the included lines form the
// array's element list.
#define SETUP_KEY(name, type, def, owner, flag, group, apply, limits, caption, help)               \
    SetupKeyDef{u"" #name,       SetupType::type, u"" def,           owner,                        \
                SetupFlag::flag, &Setup::name,    SetupGroup::group, SetupApply::apply,            \
                limits,          u"" caption,     u"" help},
const SetupKeyDef kKeys[] = {
#include "setupkeys.inc"
};
#undef SETUP_KEY

const QString kSection = QString::fromUtf16(kSetupSection);

QString keyName(const SetupKeyDef& k) {
    return QString::fromUtf16(k.name);
}

// Stores `text` into the member of `k` the way the file layer reads it;
// unreadable text leaves the member unchanged and answers false.
bool assignText(Setup& s, const SetupKeyDef& k, const QString& text) {
    // A QString member takes the text as it is. A double is parsed in the C locale, so "1.5" reads
    // the same under any user locale. Int and bool members both go through parseIniInteger, so for
    // a bool "2" gives true and "0" gives false.
    return std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(s.*member)>;
            if constexpr (std::is_same_v<T, QString>) {
                s.*member = text;
                return true;
            } else if constexpr (std::is_same_v<T, double>) {
                bool ok = false;
                const double v = QLocale::c().toDouble(text, &ok);
                if (ok) s.*member = v;
                return ok;
            } else {
                int v = 0;
                if (!parseIniInteger(text, v)) return false;
                s.*member = T(v);
                return true;
            }
        },
        k.member);
}

// The member's current value is the fallback, so a key absent from the file keeps the default that
// ReadSetup assigned before.
void readKey(const TMemIniFile& ini, Setup& s, const SetupKeyDef& k) {
    const QString name = keyName(k);
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(s.*member)>;
            if constexpr (std::is_same_v<T, QString>)
                s.*member = ini.ReadString(kSection, name, s.*member);
            else if constexpr (std::is_same_v<T, bool>)
                s.*member = ini.ReadBool(kSection, name, s.*member);
            else if constexpr (std::is_same_v<T, int>)
                s.*member = ini.ReadInteger(kSection, name, s.*member);
            else
                s.*member = ini.ReadFloat(kSection, name, s.*member);
        },
        k.member);
}

// "Programs" was the old name of the indexed-items source; old lists also
// lacked it altogether.
QString normaliseSourceOrder(QString order) {
    // For example, "Keywords" gets ",Programs" appended and ends as Keywords,"Indexed items". The
    // quotes are stripped first so that a quoted "Programs" does not end up with doubled quotes
    // around "Indexed items".
    if (!order.contains(u"programs", Qt::CaseInsensitive) &&
        !order.contains(u"indexed items", Qt::CaseInsensitive))
        order += QStringLiteral(",Programs");
    order.replace(QStringLiteral("\"Programs\""), QStringLiteral("Programs"), Qt::CaseInsensitive);
    order.replace(QStringLiteral("Programs"), QStringLiteral("\"Indexed items\""),
                  Qt::CaseInsensitive);
    return order;
}

} // namespace

// An empty text has no [Setup] section, so every key falls back to its table default and the same
// derived values are worked out.
Setup::Setup() {
    ReadSetup(TMemIniFile::FromText(QString()), *this);
}

QString setupGroupCaption(SetupGroup group) {
    switch (group) {
    case SetupGroup::General:
        return QStringLiteral("General");
    case SetupGroup::Hotkeys:
        return QStringLiteral("Hotkeys and Super key");
    case SetupGroup::List:
        return QStringLiteral("List and completion");
    case SetupGroup::History:
        return QStringLiteral("History and pinned");
    case SetupGroup::Index:
        return QStringLiteral("Index folders");
    case SetupGroup::Clipboard:
        return QStringLiteral("Clipboard");
    case SetupGroup::Notes:
        return QStringLiteral("Notes");
    case SetupGroup::Plugins:
        return QStringLiteral("Plugins");
    case SetupGroup::Appearance:
        return QStringLiteral("Appearance");
    case SetupGroup::Browser:
        return QStringLiteral("Browser");
    case SetupGroup::Incognito:
        return QStringLiteral("Incognito");
    case SetupGroup::Advanced:
        return QStringLiteral("Advanced");
    }
    // Reached only for a value outside the enum's listed groups.
    return QString();
}

QList<SetupChoice> setupChoices(const SetupKeyDef& key) {
    QList<SetupChoice> out;
    // Items without '=' are skipped. The split is at the first '=', so a label may itself hold
    // '='; for example, "0=Off|1=On" gives {0,Off} and {1,On}.
    if (key.limits.kind != SetupLimitKind::Choices || !key.limits.choices) return out;
    const QString list = QString::fromUtf16(key.limits.choices);
    for (const QString& item : list.split(u'|', Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0) continue;
        out.append({item.left(eq), item.mid(eq + 1)});
    }
    return out;
}

std::span<const SetupKeyDef> setupKeys() {
    return kKeys;
}

// Linear and case-insensitive; the first matching entry in table order wins.
const SetupKeyDef* findSetupKey(QStringView name) {
    for (const SetupKeyDef& k : kKeys)
        if (name.compare(QStringView(k.name), Qt::CaseInsensitive) == 0) return &k;
    return nullptr;
}

// Bools are written as "1"/"0". Doubles are written in the C locale with 15 significant digits, so
// the text reads back through assignText.
QString setupValueText(const Setup& s, const SetupKeyDef& k) {
    return std::visit(
        [&](auto member) -> QString {
            using T = std::remove_cvref_t<decltype(s.*member)>;
            if constexpr (std::is_same_v<T, QString>)
                return s.*member;
            else if constexpr (std::is_same_v<T, bool>)
                return s.*member ? QStringLiteral("1") : QStringLiteral("0");
            else if constexpr (std::is_same_v<T, int>)
                return QString::number(s.*member);
            else
                return QLocale::c().toString(s.*member, 'g', 15);
        },
        k.member);
}

bool setSetupValueText(Setup& s, const SetupKeyDef& k, const QString& text) {
    return assignText(s, k, text);
}

void ReadSetup(const TMemIniFile& ini, Setup& s) {
    for (const SetupKeyDef& k : kKeys)
        assignText(s, k, QString::fromUtf16(k.defaultText));
    // Derived keys are not read in this loop; they are read below, once the keys their defaults
    // follow are known.
    for (const SetupKeyDef& k : kKeys) {
        // uselist is only ever written, for older readers.
        if (k.flag == SetupFlag::Derived || QStringView(k.name) == u"uselist") continue;
        readKey(ini, s, k);
    }

    // When both flags are set, hookwinz is applied last and wins.
    if (s.hookwinr) s.hookwin = 9;
    if (s.hookwinz) s.hookwin = 10;
    if (s.autocenter) s.center = 1;
    // -1 means "take it from defaultenter".
    if (s.unknownlaunchtype == -1) s.unknownlaunchtype = s.defaultenter ? 1 : 0;
    // The width never falls below a floor that depends on skintype: 130 when skintype is above 1,
    // else 30. For example, width 50 with skintype 2 becomes 130.
    s.width = std::max(s.width, s.skintype > 1 ? 130 : 30);

    // Keys whose default follows other keys, in dependency order.
    s.expandf4 =
        ini.ReadBool(kSection, QStringLiteral("expandf4"), s.autodropdown || s.skintype > 2);
    // Order matters: indexwinsettings defaults to scanwindowsitems, so scanwindowsitems must
    // already hold its final value.
    s.scanwindowsitems = ini.ReadBool(kSection, QStringLiteral("scanwindowsitems"), s.dropprograms);
    s.indexwinsettings =
        ini.ReadBool(kSection, QStringLiteral("indexwinsettings"), s.scanwindowsitems);
    s.inputwindowcolor =
        ini.ReadInteger(kSection, QStringLiteral("inputwindowcolor"), s.windowcolor);
    s.infobgcolor = ini.ReadInteger(kSection, QStringLiteral("infobgcolor"), s.windowcolor);

    s.comboorder = normaliseSourceOrder(s.comboorder);
    s.autoorder = normaliseSourceOrder(s.autoorder);
    // This is the same rule as resolvedAutoIndex, so after reading, autoindex is no longer -1.
    if (s.autoindex == -1) s.autoindex = s.noindexrefresh ? 1 : 3;
}

void WriteSetup(TMemIniFile& ini, const Setup& s) {
    for (const SetupKeyDef& k : kKeys) {
        // Legacy keys are only read. version and uselist are written with fixed values whatever
        // their members hold, and every other key is written as its text form.
        if (k.flag == SetupFlag::Legacy) continue;
        const QString name = keyName(k);
        if (name == u"version")
            ini.WriteInteger(kSection, name, kSettingsVersion);
        else if (name == u"uselist")
            ini.WriteInteger(kSection, name, 1);
        else
            ini.WriteString(kSection, name, setupValueText(s, k));
    }
}

int resolvedAutoIndex(const Setup& setup) {
    if (setup.autoindex == -1) return setup.noindexrefresh ? 1 : 3;
    return setup.autoindex;
}

} // namespace lorvanta
