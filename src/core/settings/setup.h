#pragma once

#include <QList>
#include <QString>
#include <span>
#include <variant>

namespace lorvanta {

class TMemIniFile;

// Every setting of the [Setup] section, as one member per key. The members,
// their types, defaults and written order all come from setupkeys.inc, the
// single declaration of the settings.
#define LV_SETUP_Int int
#define LV_SETUP_Bool bool
#define LV_SETUP_String QString
#define LV_SETUP_Float double

struct Setup {
#define SETUP_KEY(name, type, def, owner, flag, group, apply, limits, caption, help)               \
    LV_SETUP_##type name{};
#include "setupkeys.inc"
#undef SETUP_KEY

    // Every member as reading a file without a [Setup] section gives it:
    // the table defaults and the values derived from them.
    Setup();
};

enum class SetupType { Int, Bool, String, Float };

// Given: the default is the documented one. Chosen: nobody documented one,
// this project picked it. Derived: when the file lacks the key, its default is
// worked out from other keys at load. Legacy: read from old files, never written.
enum class SetupFlag { Given, Chosen, Derived, Legacy };

// The settings pages, in the order the dialog shows them.
enum class SetupGroup {
    General,
    Hotkeys,
    List,
    History,
    Index,
    Clipboard,
    Notes,
    Plugins,
    Appearance,
    Browser,
    Incognito,
    Advanced,
};
inline constexpr int kSetupGroupCount = int(SetupGroup::Advanced) + 1;

// The page caption of a group, e.g. "Hotkeys and Super key".
QString setupGroupCaption(SetupGroup group);

// When a changed value takes effect. Kept: the program itself maintains the
// value (window position, timers, counters); the pages show it but do not
// offer it for editing.
enum class SetupApply { Live, Restart, Kept };

// What a value may be, and so which control edits it. Plain puts no limit on
// a Boolean or a text; Range bounds an integer; Choices lists the values a
// key takes (as they stand in the file) with their labels; Colour is an
// integer colour 0x00BBGGRR; ColourText is "RRGGBB" with an optional "#", or
// empty; Path and Font are texts picked from a file or a font list; NonEmpty
// is any text but an empty one.
enum class SetupLimitKind { Plain, Range, Choices, Colour, ColourText, Path, Font, NonEmpty };

struct SetupLimits {
    SetupLimitKind kind = SetupLimitKind::Plain;
    int min = 0;
    int max = 0;
    // "value=label|value=label|..." for Choices.
    const char16_t* choices = nullptr;
};

struct SetupChoice {
    QString value; // as stored in the file
    QString label;
};

struct SetupKeyDef {
    const char16_t* name;
    SetupType type;
    const char16_t* defaultText; // as it would stand in the file
    const char* owner;           // the subsystem the key configures
    SetupFlag flag;
    std::variant<int Setup::*, bool Setup::*, QString Setup::*, double Setup::*> member;
    SetupGroup group;
    SetupApply apply;
    SetupLimits limits;
    const char16_t* caption;
    const char16_t* help; // one line
};

// The choices of a Choices key in their listed order; empty for other keys.
QList<SetupChoice> setupChoices(const SetupKeyDef& key);

// Written keys in their written order, then the legacy keys.
std::span<const SetupKeyDef> setupKeys();
const SetupKeyDef* findSetupKey(QStringView name);

// Reads every key with its table default, then works out the derived values.
void ReadSetup(const TMemIniFile& ini, Setup& setup);
// Writes every written key in order; `version` always as the current file
// version and `uselist` always as 1.
void WriteSetup(TMemIniFile& ini, const Setup& setup);

// `autoindex` as the index reads it: -1 stands for 1 ("only on startup")
// with `noindexrefresh`, else 3 ("on startup and on focus").
int resolvedAutoIndex(const Setup& setup);

// The file version this program writes.
inline constexpr int kSettingsVersion = 20502;
inline constexpr char16_t kSetupSection[] = u"Setup";

// The value of a key as text, the way the file stores it.
QString setupValueText(const Setup& setup, const SetupKeyDef& key);
// Stores `text` into the key's member the way reading the file would; false,
// and nothing changed, when the text is not readable as the key's type.
bool setSetupValueText(Setup& setup, const SetupKeyDef& key, const QString& text);

} // namespace lorvanta
