/*
 * Turns SendKeys-style text into a KeySequence. Literal runs are typed as characters, with line
 * breaks sent as Return, and braced tokens name keys, code points, pauses or a new per-key delay.
 * Key names are looked up in a sorted table to get virtual-key codes, which are then mapped to
 * keysyms. pressKeyCodesSequence builds taps, presses and releases from a list of codes, and
 * takeSendKeysPause removes a "{pause n}" from such a list.
 */
#include "sendkeys.h"

#include "platform/keys/virtualkeys.h"
#include "platform/keysender.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace lorvanta {

namespace {

using namespace Qt::Literals::StringLiterals;

struct KeyName {
    const char16_t* name;
    int vk;
};

// Sorted by name: searched by binary search.
constexpr std::array<KeyName, 41> kKeyNames{{
    {u"BACKSPACE", 8}, {u"BKSP", 8},   {u"BREAK", 3},   {u"BS", 8},           {u"CAPSLOCK", 20},
    {u"CLEAR", 12},    {u"DEL", 46},   {u"DELETE", 46}, {u"DOWN", 40},        {u"END", 35},
    {u"ENTER", 13},    {u"ESC", 27},   {u"ESCAPE", 27}, {u"F1", 112},         {u"F10", 121},
    {u"F11", 122},     {u"F12", 123},  {u"F13", 124},   {u"F14", 125},        {u"F15", 126},
    {u"F16", 127},     {u"F2", 113},   {u"F3", 114},    {u"F4", 115},         {u"F5", 116},
    {u"F6", 117},      {u"F7", 118},   {u"F8", 119},    {u"F9", 120},         {u"HELP", 47},
    {u"HOME", 36},     {u"INS", 45},   {u"LEFT", 37},   {u"NUMLOCK", 144},    {u"PGDN", 34},
    {u"PGUP", 33},     {u"PRTSC", 42}, {u"RIGHT", 39},  {u"SCROLLLOCK", 145}, {u"TAB", 9},
    {u"UP", 38},
}};

constexpr quint32 kReturn = 0xff0d;

int bounded(int value, int low, int high) {
    return std::clamp(value, low, high);
}

struct Typist {
    KeySequence out;
    bool withDelay;
    // A "{TIME n}" token changes this delay for every key after it.
    int delay = kDefaultKeyDelayMs;

    void afterKey() {
        // Per-key waits depend on withDelay, but "{PAUSE n}" waits are added regardless.
        if (withDelay && delay > 0) out.steps.push_back(KeyStep::wait(delay));
    }
    void tap(quint32 keysym) {
        out.steps.push_back(KeyStep::tap(keysym));
        afterKey();
    }
    void character(char32_t c) {
        out.steps.push_back(KeyStep::character(c));
        afterKey();
    }
    // Characters as they stand: line breaks as Enter, surrogate pairs as
    // one character (X types a whole code point with one key).
    void literal(const QString& text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u'\r') {
                // "\r\n" counts as one Return, as does a lone "\r" or "\n".
                if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
                tap(kReturn);
            } else if (c == u'\n') {
                tap(kReturn);
            } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                character(QChar::surrogateToUcs4(c, text[i + 1]));
                ++i;
            } else {
                character(c.unicode());
            }
        }
    }
    void token(const QString& t);
};

std::optional<int> numberAfter(const QString& t, qsizetype from) {
    bool ok = false;
    const int n = t.mid(from).toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

void Typist::token(const QString& t) {
    if (const auto vk = virtualKeyOfName(t)) {
        if (const quint32 keysym = keysymOfKey(*vk)) tap(keysym);
        return;
    }
    if (t.startsWith(u"U+"_s)) {
        bool ok = false;
        const uint code = t.mid(2).toUInt(&ok, 16);
        // Zero, values above 0x10FFFF and surrogates are rejected; such tokens fall through and
        // are typed as text.
        if (ok && code > 0 && code <= 0x10FFFF && !QChar::isSurrogate(code))
            return character(char32_t(code));
    }
    // These prefixes are case-sensitive, unlike key names, so "{pause 200}" is typed as the text
    // "pause 200".
    if (t.startsWith(u"PAUSE "_s)) {
        if (const auto ms = numberAfter(t, 6)) {
            out.steps.push_back(KeyStep::wait(bounded(*ms, 0, kMaxPauseMs)));
            return;
        }
    }
    if (t.startsWith(u"TIME "_s)) {
        if (const auto ms = numberAfter(t, 5)) {
            // A delay of 0 turns per-key waits off.
            delay = bounded(*ms, 0, kMaxKeyDelayMs);
            return;
        }
    }
    literal(t);
}

} // namespace

std::optional<int> virtualKeyOfName(const QString& name) {
    const QString upper = name.toUpper();
    const auto it = std::lower_bound(
        kKeyNames.begin(), kKeyNames.end(), upper,
        [](const KeyName& k, const QString& n) { return QStringView(k.name) < QStringView(n); });
    // The equality check rejects near misses; "F" lands on "F1" and gives nothing.
    if (it == kKeyNames.end() || QStringView(it->name) != QStringView(upper)) return std::nullopt;
    return it->vk;
}

quint32 keysymOfKey(int vk) {
    if (const quint32 keysym = platform::keysymOfVirtualKey(vk)) return keysym;
    // Two codes the hotkey table has no use for.
    if (vk == 3) return 0xff6b;  // Break
    if (vk == 42) return 0xff61; // Print
    return 0;
}

KeySequence sendKeysSequence(const QString& text, bool withDelay) {
    Typist typist{{}, withDelay};
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == u'{') {
            // An unclosed brace makes the rest of the text one token.
            const qsizetype close = text.indexOf(u'}', i + 1);
            const qsizetype end = close < 0 ? text.size() : close;
            typist.token(text.mid(i + 1, end - i - 1));
            i = close < 0 ? text.size() : close + 1;
            continue;
        }
        // The literal run up to the next token.
        const qsizetype open = text.indexOf(u'{', i);
        const qsizetype end = open < 0 ? text.size() : open;
        typist.literal(text.mid(i, end - i));
        i = end;
    }
    return std::move(typist.out);
}

KeySequence pressKeyCodesSequence(const QString& list) {
    KeySequence out;
    static const QRegularExpression separators(u"[, ]"_s);
    // Commas and spaces both separate items, and empty items are skipped, so "9,,13" gives two
    // taps.
    for (QString item : list.trimmed().split(separators, Qt::SkipEmptyParts)) {
        KeyStep::Kind kind = KeyStep::Kind::Tap;
        const QChar first = item[0].toLower();
        if (first == u'h')
            kind = KeyStep::Kind::Press;
        else if (first == u'r')
            kind = KeyStep::Kind::Release;
        if (first == u'p' || first == u'h' || first == u'r')
            item.remove(first, Qt::CaseInsensitive);
        bool ok = false;
        int vk = 0;
        if (item.startsWith(u'$'))
            vk = item.mid(1).toInt(&ok, 16);
        else if (item.startsWith(u"0x"_s, Qt::CaseInsensitive))
            vk = item.mid(2).toInt(&ok, 16);
        else
            vk = item.toInt(&ok, 10);
        // Unparsed items, codes below 1 and codes without a keysym are skipped silently.
        if (!ok || vk < 1 || item.isEmpty()) continue;
        if (const quint32 keysym = keysymOfKey(vk)) out.steps.push_back({kind, keysym, 0, {}});
    }
    return out;
}

int takeSendKeysPause(QString& list) {
    const qsizetype at = list.indexOf(u"{pause"_s, 0, Qt::CaseInsensitive);
    if (at < 0) return kDefaultKeyDelayMs;
    qsizetype i = at + 6;
    while (i < list.size() && list[i] == u' ')
        ++i;
    const qsizetype digits = i;
    while (i < list.size() && list[i].isDigit())
        ++i;
    // With no digits toInt gives 0, so "{pause}" is removed and returns 0 rather than the default.
    const int ms = list.mid(digits, i - digits).toInt();
    // Without a closing brace, only "{pause", the spaces and the digits are removed.
    if (i < list.size() && list[i] == u'}') ++i;
    list.remove(at, i - at);
    return bounded(ms, 0, kMaxPauseMs);
}

} // namespace lorvanta
