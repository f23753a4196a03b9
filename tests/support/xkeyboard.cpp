/*
 * Drives a second X connection through XCB. A keysym is turned into the first keycode the keyboard
 * mapping gives it, then sent as a fake press or release through the XTest extension. Window and
 * focus state is read back with round-trip requests on the same connection. Impl holds the
 * connection, the chosen screen and the key symbol table, and all three are set only by the
 * constructor. Each public method checks connected() first, so after a failed connection they
 * return false, 0 or empty. The replies XCB returns are malloc'd, and each one is released through
 * Freed or std::free.
 */
#include "xkeyboard.h"

#include <X11/keysym.h>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace lorvanta::test {

namespace {

// Owns one malloc'd XCB reply and frees it at the end of its scope. std::free of null does
// nothing, so a failed request, which gives null, needs no special case.
template <class T> struct Freed {
    T* p;
    explicit Freed(T* raw) : p(raw) {}
    ~Freed() { std::free(p); }
    Freed(const Freed&) = delete;
    Freed& operator=(const Freed&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

} // namespace

struct XKeyboard::Impl {
    xcb_connection_t* c = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_key_symbols_t* symbols = nullptr;

    xcb_atom_t atom(const char* name) {
        // Passing 0 for only_if_exists makes the server create the atom when it lacks one, and a
        // failed reply gives XCB_ATOM_NONE.
        Freed r(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr));
        return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_keycode_t keycode(quint32 keysym) {
        // Only the first keycode is used. The returned array is malloc'd and freed here, and 0
        // stands for no key producing the keysym.
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        return code;
    }

    bool fake(quint32 keysym, bool down) {
        const xcb_keycode_t code = keycode(keysym);
        if (code == 0) return false;
        // Uses the current time, no window and zero coordinates, since only the key matters. The
        // flush sends the event at once but does not wait for the server to handle it; sync() does
        // that.
        xcb_test_fake_input(c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        xcb_flush(c);
        return true;
    }
};

XKeyboard::XKeyboard(const QByteArray& display) : impl_(std::make_unique<Impl>()) {
    int screen = 0;
    // An empty name passes null, so XCB falls back to $DISPLAY, and `screen` receives the screen
    // number the display names.
    impl_->c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screen);
    // On error, screen stays null and connected() reports false. The connection pointer is still
    // kept so the destructor can disconnect it.
    if (xcb_connection_has_error(impl_->c)) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(impl_->c));
    // Steps the root iterator to the chosen screen; for a display such as ":0.1" that takes one
    // step.
    for (int i = 0; i < screen; ++i)
        xcb_screen_next(&it);
    impl_->screen = it.data;
    impl_->symbols = xcb_key_symbols_alloc(impl_->c);
}

XKeyboard::~XKeyboard() {
    if (impl_->symbols) xcb_key_symbols_free(impl_->symbols);
    if (impl_->c) xcb_disconnect(impl_->c);
}

bool XKeyboard::connected() const {
    return impl_->screen != nullptr;
}

bool XKeyboard::press(quint32 keysym) {
    return connected() && impl_->fake(keysym, true);
}

bool XKeyboard::release(quint32 keysym) {
    return connected() && impl_->fake(keysym, false);
}

// Releasing in reverse keeps a modifier held until the other keys are up. For {Control_L, c},
// Control is released after c, as in a user's chord. Failures of single keys are ignored.
void XKeyboard::chord(std::initializer_list<quint32> keysyms) {
    for (quint32 k : keysyms)
        press(k);
    for (auto it = std::rbegin(keysyms); it != std::rend(keysyms); ++it)
        release(*it);
}

void XKeyboard::type(const QString& text) {
    // Both strings pair each shifted symbol with the unshifted key at the same index: '!' at index
    // 1 becomes '1' pressed with Shift.
    static const QString shifted = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?");
    static const QString plain = QStringLiteral("`1234567890-=[]\\;',./");
    for (const QChar ch : text) {
        // For Latin-1 characters the keysym equals the character code, so a capital 'A' is sent as
        // keysym 'a' with Shift.
        quint32 sym = ch.unicode();
        bool shift = ch.isUpper();
        if (shift) sym = ch.toLower().unicode();
        if (const qsizetype i = shifted.indexOf(ch); i >= 0) {
            shift = true;
            sym = plain.at(i).unicode();
        }
        if (ch == u' ') sym = XK_space;
        if (shift) press(XK_Shift_L);
        press(sym);
        release(sym);
        if (shift) release(XK_Shift_L);
    }
}

void XKeyboard::sync() {
    if (!connected()) return;
    // The reply to this request can only arrive after the server has handled every earlier
    // request, fake key events included, so it serves as a barrier.
    std::free(xcb_get_input_focus_reply(impl_->c, xcb_get_input_focus(impl_->c), nullptr));
}

quint32 XKeyboard::focusWindow() {
    if (!connected()) return 0;
    Freed r(xcb_get_input_focus_reply(impl_->c, xcb_get_input_focus(impl_->c), nullptr));
    // The <= test drops None (0) and PointerRoot (1), and the root window also counts as no focus.
    if (!r || r->focus == impl_->screen->root || r->focus <= XCB_INPUT_FOCUS_POINTER_ROOT) return 0;
    return r->focus;
}

quint32 XKeyboard::windowOfProcess(qint64 pid) {
    if (!connected()) return 0;
    const xcb_atom_t list = impl_->atom("_NET_CLIENT_LIST");
    const xcb_atom_t pidAtom = impl_->atom("_NET_WM_PID");
    // Reads up to 1024 window ids from the root's _NET_CLIENT_LIST, the clients the window manager
    // manages.
    Freed clients(xcb_get_property_reply(
        impl_->c,
        xcb_get_property(impl_->c, 0, impl_->screen->root, list, XCB_ATOM_WINDOW, 0, 1024),
        nullptr));
    if (!clients) return 0;
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(clients.p));
    // The value length is in bytes, so dividing by 4 gives the number of 32-bit window ids.
    const int count = xcb_get_property_value_length(clients.p) / 4;
    for (int i = 0; i < count; ++i) {
        Freed p(xcb_get_property_reply(
            impl_->c, xcb_get_property(impl_->c, 0, windows[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1),
            nullptr));
        // A window matches only if it has a 4-byte _NET_WM_PID equal to pid and is viewable; the
        // first match in list order wins.
        if (p && xcb_get_property_value_length(p.p) == 4 &&
            *static_cast<const quint32*>(xcb_get_property_value(p.p)) == quint32(pid) &&
            viewable(windows[i]))
            return windows[i];
    }
    return 0;
}

bool XKeyboard::viewable(quint32 window) {
    if (!connected()) return false;
    Freed r(xcb_get_window_attributes_reply(impl_->c, xcb_get_window_attributes(impl_->c, window),
                                            nullptr));
    // A missing reply, such as for a window already destroyed, counts as not viewable.
    return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
}

quint32 XKeyboard::activeWindow() {
    if (!connected()) return 0;
    const xcb_atom_t active = impl_->atom("_NET_ACTIVE_WINDOW");
    Freed r(xcb_get_property_reply(
        impl_->c, xcb_get_property(impl_->c, 0, impl_->screen->root, active, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    // Any length other than one 32-bit value, including 0 for an unset property, means no active
    // window.
    if (!r || xcb_get_property_value_length(r.p) != 4) return 0;
    return *static_cast<const quint32*>(xcb_get_property_value(r.p));
}

QString XKeyboard::windowTitle(quint32 window) {
    if (!connected() || window == 0) return {};
    const xcb_atom_t name = impl_->atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = impl_->atom("UTF8_STRING");
    // The request asks for type UTF8_STRING and at most 1024 32-bit units, so a property of
    // another type comes back with no value and gives an empty title.
    Freed r(xcb_get_property_reply(
        impl_->c, xcb_get_property(impl_->c, 0, window, name, utf8, 0, 1024), nullptr));
    if (!r) return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(r.p)),
                             xcb_get_property_value_length(r.p));
}

} // namespace lorvanta::test
