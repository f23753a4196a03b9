#include "xtestkeysender.h"

#include "x11hotkeys_keymap.h"

#include <X11/keysym.h>
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace lorvanta::platform {

namespace {

struct Key {
    xcb_keycode_t code;
    bool shifted;
};

} // namespace

struct XTestKeySender::Impl {
    ~Impl();
    bool connect();
    void load();
    std::optional<Key> keyOf(quint32 keysym, bool plainOnly);
    std::optional<xcb_keycode_t> lend(quint32 keysym);
    void map(xcb_keycode_t code, quint32 keysym);
    void fake(quint8 type, xcb_keycode_t code);
    void roundTrip();
    quint32 symbolAt(xcb_keycode_t code, int column) const;
    bool press(quint32 keysym);
    bool release(quint32 keysym);

    xcb_connection_t* connection = nullptr;
    bool tried = false;
    bool xtest = false;
    std::unique_ptr<X11Keymap> keymap;
    // The keyboard mapping as read at the start of a sequence.
    bool loaded = false;
    xcb_keycode_t minCode = 0;
    int perCode = 0;
    std::vector<xcb_keysym_t> symbols;
    std::vector<xcb_keycode_t> spares;
    // Spare keycodes mapped to a keysym now, the least recently used first.
    std::map<xcb_keycode_t, quint32> lent;
    std::deque<xcb_keycode_t> lentOrder;
    std::set<xcb_keycode_t> down;
};

XTestKeySender::Impl::~Impl() {
    if (!connection) return;
    if (loaded) {
        for (xcb_keycode_t code : down)
            fake(XCB_KEY_RELEASE, code);
        for (const auto& [code, sym] : lent)
            map(code, 0);
        xcb_flush(connection);
    }
    keymap.reset();
    xcb_disconnect(connection);
}

// Opens the connection at first use; nothing is tried without a display.
bool XTestKeySender::Impl::connect() {
    if (tried) return connection && xtest && !xcb_connection_has_error(connection);
    tried = true;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return false;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    connection = c;
    const xcb_query_extension_reply_t* test = xcb_get_extension_data(c, &xcb_test_id);
    xtest = test && test->present;
    keymap = std::make_unique<X11Keymap>(c);
    return xtest;
}

// Reads the mapping once per sequence: the user may switch layouts between
// two sequences, not usually inside one.
void XTestKeySender::Impl::load() {
    if (loaded) return;
    loaded = true;
    keymap->refresh();
    const xcb_setup_t* setup = xcb_get_setup(connection);
    minCode = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    symbols.clear();
    spares.clear();
    perCode = 0;
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, minCode, quint8(count)), nullptr);
    if (!reply) return;
    perCode = reply->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    symbols.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply));
    free(reply);
    for (int i = 0; i < count && perCode > 0; ++i) {
        const auto first = symbols.begin() + i * perCode;
        if (std::all_of(first, first + perCode, [](xcb_keysym_t s) { return s == 0; }))
            spares.push_back(xcb_keycode_t(minCode + i));
    }
    // The highest codes first: the low empty ones are where keyboards put
    // keys the layout may still fill in.
    std::reverse(spares.begin(), spares.end());
}

quint32 XTestKeySender::Impl::symbolAt(xcb_keycode_t code, int column) const {
    const size_t at = size_t(code - minCode) * size_t(perCode) + size_t(column);
    return column < perCode && at < symbols.size() ? symbols[at] : 0;
}

std::optional<Key> XTestKeySender::Impl::keyOf(quint32 keysym, bool plainOnly) {
    for (const auto& [code, sym] : lent)
        if (sym == keysym) return Key{code, false};
    for (xcb_keycode_t code : keymap->keycodesOf(keysym)) {
        if (symbolAt(code, 0) == keysym) return Key{code, false};
        if (!plainOnly && symbolAt(code, 1) == keysym) return Key{code, true};
    }
    if (const auto spare = lend(keysym)) return Key{*spare, false};
    return std::nullopt;
}

// A spare keycode for `keysym`: an unused one, else the one used longest ago
// that is not held down.
std::optional<xcb_keycode_t> XTestKeySender::Impl::lend(quint32 keysym) {
    std::optional<xcb_keycode_t> chosen;
    for (xcb_keycode_t code : spares)
        if (!lent.count(code)) {
            chosen = code;
            break;
        }
    if (!chosen)
        for (xcb_keycode_t code : lentOrder)
            if (!down.count(code)) {
                chosen = code;
                break;
            }
    if (!chosen) return std::nullopt;
    map(*chosen, keysym);
    lent[*chosen] = keysym;
    lentOrder.erase(std::remove(lentOrder.begin(), lentOrder.end(), *chosen), lentOrder.end());
    lentOrder.push_back(*chosen);
    // The server must hold the new mapping before the key goes down.
    roundTrip();
    return chosen;
}

// Both levels carry the keysym, so that a held Shift changes nothing.
void XTestKeySender::Impl::map(xcb_keycode_t code, quint32 keysym) {
    std::vector<xcb_keysym_t> row(size_t(std::max(perCode, 2)), 0);
    row[0] = row[1] = keysym;
    xcb_change_keyboard_mapping(connection, 1, code, quint8(row.size()), row.data());
}

void XTestKeySender::Impl::fake(quint8 type, xcb_keycode_t code) {
    xcb_test_fake_input(connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (type == XCB_KEY_PRESS)
        down.insert(code);
    else
        down.erase(code);
}

// Waits until the server handled every request, and drops the events
// (mapping notices) that this connection never asked to read.
void XTestKeySender::Impl::roundTrip() {
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
        free(event);
}

bool XTestKeySender::Impl::press(quint32 keysym) {
    if (!connect()) return false;
    load();
    // A held key must not need Shift: a shifted symbol gets a spare key.
    const auto key = keyOf(keysym, true);
    if (!key) return false;
    fake(XCB_KEY_PRESS, key->code);
    xcb_flush(connection);
    return true;
}

bool XTestKeySender::Impl::release(quint32 keysym) {
    if (!connect()) return false;
    load();
    const auto key = keyOf(keysym, true);
    if (!key) return false;
    fake(XCB_KEY_RELEASE, key->code);
    xcb_flush(connection);
    return true;
}

XTestKeySender::XTestKeySender() : impl_(std::make_unique<Impl>()) {}
XTestKeySender::~XTestKeySender() = default;

bool XTestKeySender::available() {
    return impl_->connect();
}

bool XTestKeySender::press(quint32 keysym) {
    return impl_->press(keysym);
}

bool XTestKeySender::release(quint32 keysym) {
    return impl_->release(keysym);
}

bool XTestKeySender::tap(quint32 keysym) {
    Impl& d = *impl_;
    if (!d.connect()) return false;
    d.load();
    const auto key = d.keyOf(keysym, false);
    if (!key) return false;
    std::optional<Key> shift;
    if (key->shifted) {
        shift = d.keyOf(XK_Shift_L, true);
        if (!shift) return false;
        d.fake(XCB_KEY_PRESS, shift->code);
    }
    d.fake(XCB_KEY_PRESS, key->code);
    d.fake(XCB_KEY_RELEASE, key->code);
    if (shift) d.fake(XCB_KEY_RELEASE, shift->code);
    xcb_flush(d.connection);
    return true;
}

bool XTestKeySender::typeCharacter(char32_t character) {
    return tap(keysymOfCharacter(character));
}

void XTestKeySender::finish() {
    Impl& d = *impl_;
    if (!d.connection || !d.loaded) return;
    for (xcb_keycode_t code : std::set<xcb_keycode_t>(d.down))
        d.fake(XCB_KEY_RELEASE, code);
    for (const auto& [code, sym] : d.lent)
        d.map(code, 0);
    d.lent.clear();
    d.lentOrder.clear();
    d.roundTrip();
    d.loaded = false;
}

} // namespace lorvanta::platform
