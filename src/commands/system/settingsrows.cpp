// The rows that set or switch the launcher's own settings from a keyword.

#include "core/exec/executionhost.h"
#include "core/settings/setup.h"
#include "systemrows.h"

namespace lorvanta::system {

namespace {

QString enabledText(bool on) {
    return on ? QStringLiteral("enabled") : QStringLiteral("disabled");
}

// The keyword parameters rule, lower-cased and trimmed.
QString switchArgument(const CommandCall& c) {
    return c.keywordArgument(true, true);
}

// "on", "off" or nothing (toggle) applied to `value`; false for any other
// text, which changes nothing.
bool switched(const QString& a, bool& value) {
    // Example: value true with an empty argument becomes false, and the call answers true. "yes"
    // answers false and leaves value as it was, and callers save only on true.
    if (a == u"on")
        value = true;
    else if (a == u"off")
        value = false;
    else if (a.isEmpty())
        value = !value;
    else
        return false;
    return true;
}

// Without a resetSearch service, the row falls back to clearing the input word.
void resetSearch(Rows& rows) {
    if (rows.services.resetSearch)
        rows.services.resetSearch();
    else
        rows.host.setNewWord(QString());
}

void refreshLetters(Rows& rows) {
    if (rows.services.updateStateLetters) rows.services.updateStateLetters();
}

// A value row: "?" shows the value (or `none`), "!value" sets it quietly,
// anything else sets it and shows the row's message.
struct ValueRow {
    const char* name;
    QString Setup::*member;
    const char16_t* none;
    const char16_t* updated;
    bool emptyShows; // an empty argument shows the value, as "?" does
};

RowResult valueRow(Rows& rows, const ValueRow& v, const CommandCall& c) {
    // The keyword's parameters keep their case here: paths and keywords
    // are values, and Linux paths are case-sensitive.
    QString a = c.para;
    if (a.isEmpty()) a = c.secondArgument();
    QString& value = rows.setup.*v.member;
    // Only $SETOPENTEXTKEYWORD$ has emptyShows, so a bare call shows its keyword; for the browser
    // and explorer rows an empty argument sets an empty value and saves it.
    if (a == u"?" || (v.emptyShows && a.isEmpty())) {
        const bool fastsearch = v.member == &Setup::fastsearch;
        if (value.isEmpty())
            rows.host.setNewWord(QString::fromUtf16(v.none));
        else
            rows.host.setNewWord(fastsearch ? QStringLiteral("Current keyword: ") + value : value);
        return {};
    }
    // "!firefox" stores "firefox" without a message and resets the search instead.
    if (a.startsWith(u'!')) {
        value = a.mid(1);
        resetSearch(rows);
    } else {
        value = a;
        QString message = QString::fromUtf16(v.updated);
        // For the open-text row the message closes its bracket, as in "Open text keyword updated
        // (g)".
        if (v.member == &Setup::fastsearch) message += value + u')';
        rows.host.setNewWord(message);
    }
    rows.save();
    return {};
}

// A plain switch with its message in the input ("Auto-hide is enabled").
struct SwitchRow {
    const char* name;
    bool Setup::*member;
    const char16_t* message;
    bool front; // brings the launcher in front and re-applies the design
};

// The message always shows the resulting value, even when the argument was not understood and
// nothing was changed or saved; reapplyDesign runs only after a real change.
RowResult switchRow(Rows& rows, const SwitchRow& s, const CommandCall& c) {
    if (s.front) rows.host.bringToFront();
    bool& value = rows.setup.*s.member;
    if (switched(switchArgument(c), value)) {
        rows.save();
        if (s.front && rows.services.reapplyDesign) rows.services.reapplyDesign();
    }
    rows.host.setNewWord(QString::fromUtf16(s.message) + enabledText(value));
    return {};
}

// The gaming rows: "on" sets their mode, "off" 0, nothing toggles between
// the two and says so.
RowResult gamingRow(Rows& rows, int mode, const char16_t* message, const CommandCall& c) {
    // For mode 2: a toggle turns 2 into 0 and turns 0, 1 or 3 into 2, and "on" always sets 2.
    // Unknown text returns before anything is saved.
    const QString a = switchArgument(c);
    int& value = rows.setup.gamingmode;
    if (a == u"on")
        value = mode;
    else if (a == u"off")
        value = 0;
    else if (a.isEmpty())
        value = value == mode ? 0 : mode;
    else
        return {};
    rows.save();
    if (rows.services.restartWinKeyHook) rows.services.restartWinKeyHook();
    // The letters follow every change, not only a toggle: "on" changes the
    // mode as much.
    refreshLetters(rows);
    // Only the toggle form gets a toast, saying enabled when the mode is now this row's own.
    if (a.isEmpty()) rows.host.toast(QString::fromUtf16(message) + enabledText(value == mode));
    return {};
}

// Turning off copies center into rows.rememberedCenter before zeroing it, and turning on restores
// that value. With no argument the current center picks the direction, and unknown text changes
// nothing but still reports.
RowResult autoCenterRow(Rows& rows, const CommandCall& c) {
    const QString a = switchArgument(c);
    int& center = rows.setup.center;
    if (a == u"on" || (a.isEmpty() && center == 0)) {
        center = rows.rememberedCenter;
        rows.save();
    } else if (a == u"off" || (a.isEmpty() && center != 0)) {
        rows.rememberedCenter = center;
        center = 0;
        rows.save();
    }
    rows.host.setNewWord(QStringLiteral("Auto-center is ") + enabledText(center != 0));
    return {};
}

RowResult incognitoRow(Rows& rows, const CommandCall& c) {
    QString a = switchArgument(c);
    // Text after the comma, up to 50 characters, becomes incognitoconfig before the switch word is
    // read, so "on,--private" sets the config and then turns incognito on.
    if (const qsizetype comma = a.indexOf(u','); comma >= 0) {
        const QString config = a.mid(comma + 1).left(50);
        a = a.left(comma).trimmed();
        if (!config.isEmpty()) rows.setup.incognitoconfig = config;
    }
    const bool on = rows.setup.incognito;
    if (a == u"?") {
        rows.host.toast(QStringLiteral("Incognito mode: ") + enabledText(on) +
                        QStringLiteral(", config: ") + rows.setup.incognitoconfig);
        return {};
    }
    // Any other word is taken as the config itself and leaves the mode as it is.
    if (!a.isEmpty() && a != u"on" && a != u"off") {
        rows.setup.incognitoconfig = a;
        rows.host.toast(QStringLiteral("Incognito config updated: ") + a);
        return {};
    }
    if (!rows.services.setIncognitoMode)
        return rows.failed(QStringLiteral("Incognito mode is not available yet"));
    // The toggle passes true as the second argument, and an explicit on or off passes false.
    if (a.isEmpty())
        rows.services.setIncognitoMode(!on, true);
    else
        rows.services.setIncognitoMode(a == u"on", false);
    return {};
}

RowResult showPinnedRow(Rows& rows, const CommandCall& c) {
    QString a = switchArgument(c);
    // Anything after a comma is dropped. Unknown text does nothing and says nothing.
    if (const qsizetype comma = a.indexOf(u','); comma >= 0) a = a.left(comma).trimmed();
    bool& value = rows.setup.pinnedshow;
    const auto say = [&] {
        rows.host.toast(QStringLiteral("Show pinned: ") +
                        (value ? QStringLiteral("on") : QStringLiteral("off")));
    };
    if (a == u"?") {
        say();
    } else if (switched(a, value)) {
        rows.save();
        say();
        resetSearch(rows);
    }
    return {};
}

} // namespace

void registerValueRows(const std::shared_ptr<Rows>& rows) {
    // The table is static because each lambda keeps a reference to its entry (&v) long after this
    // call returns.
    static const ValueRow values[] = {
        {"$SETDEFBROWSER$", &Setup::browser, u"No default browser is defined",
         u"Default browser updated.", false},
        {"$SETDEFEXPLORER$", &Setup::explore, u"No default file explorer is defined",
         u"Default file explorer updated.", false},
        {"$SETOPENTEXTKEYWORD$", &Setup::fastsearch, u"No keyword defined for open text",
         u"Open text keyword updated (", true},
    };
    for (const ValueRow& v : values)
        rows->add(v.name, [r = rows, &v](const CommandCall& c) { return valueRow(*r, v, c); });
}

void registerSwitchRows(const std::shared_ptr<Rows>& rows) {
    static const SwitchRow switches[] = {
        {"$SETAUTOHIDE$", &Setup::hide, u"Auto-hide is ", true},
        {"$SETSTAYONTOP$", &Setup::stayontop, u"Stay on top is ", true},
        {"$SETLOCKWINDOW$", &Setup::lockwindow, u"Lock window is ", false},
    };
    for (const SwitchRow& s : switches)
        rows->add(s.name, [r = rows, &s](const CommandCall& c) { return switchRow(*r, s, c); });
    // Unlike the switch rows, this one reports by toast and refreshes the state letters even when
    // nothing changed.
    rows->add("$HOLDTEXT$", [r = rows](const CommandCall& c) {
        bool& value = r->setup.holdtext;
        if (switched(switchArgument(c), value)) r->save();
        r->host.toast(QStringLiteral("Hold text ") + enabledText(value));
        refreshLetters(*r);
        return RowResult{};
    });
    rows->add("$SETAUTOCENTER$", [r = rows](const CommandCall& c) { return autoCenterRow(*r, c); });
}

void registerModeRows(const std::shared_ptr<Rows>& rows) {
    // The three gaming rows share setup.gamingmode, and each switches it between 0 and its own
    // mode.
    rows->add("$GAMINGTWICE$", [r = rows](const CommandCall& c) {
        return gamingRow(*r, 1, u"Gaming mode press Win twice: ", c);
    });
    rows->add("$GAMINGTWICESM$", [r = rows](const CommandCall& c) {
        return gamingRow(*r, 2, u"Gaming mode press Win twice Start menu: ", c);
    });
    rows->add("$GAMINGWINOFF$", [r = rows](const CommandCall& c) {
        return gamingRow(*r, 3, u"Gaming mode no Win key: ", c);
    });
    rows->add("$INCOGNITO$", [r = rows](const CommandCall& c) { return incognitoRow(*r, c); });
    rows->add("$SHOWPINNED$", [r = rows](const CommandCall& c) { return showPinnedRow(*r, c); });
}

} // namespace lorvanta::system
