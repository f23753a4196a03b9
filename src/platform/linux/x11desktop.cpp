/*
 * Answers questions about the X11 desktop's windows and asks the window manager to change them,
 * over one xcb connection with EWMH atoms that is opened on first use. Every public method first
 * calls connected(), which tries to connect only once and then reports whether EWMH setup worked
 * and the connection is still alive. Methods that read replies usually drain queued events first,
 * so error events of earlier requests without replies do not pile up. describe() sends all
 * requests for a list of windows before reading any reply, and readFacts() then turns each
 * window's replies into a WindowFacts. Changes go out as EWMH or ICCCM client messages to the root
 * window, or, in skipTaskbar, as a property set directly.
 */
#include "x11desktop.h"

#include <QByteArray>
#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <utility>
#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace lorvanta::platform {

namespace {

// ICCCM's iconic state, asked for with WM_CHANGE_STATE.
constexpr uint32_t kIconicState = 3;

// Frees what xcb hands out with malloc.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
// A null reply stays null, so `if (auto r = reply(...))` tests whether the request failed.
template <class T> Reply<T> reply(T* raw) {
    return Reply<T>(raw, &std::free);
}

// Keeps the part before the first dot, so "a.b" and "a" compare equal; a name without a dot comes
// back whole.
QByteArray shortHostName(QByteArray name) {
    const qsizetype dot = name.indexOf('.');
    return dot < 0 ? name : name.left(dot);
}

QByteArray thisHost() {
    char name[256] = {};
    // Passing one byte less than the buffer keeps its last zero, so a cut name still ends; on
    // failure the empty result matches only an empty machine name.
    if (::gethostname(name, sizeof(name) - 1) != 0) return {};
    return QByteArray(name);
}

} // namespace

struct X11Desktop::Impl {
    xcb_connection_t* connection = nullptr;
    xcb_ewmh_connection_t ewmh{};
    // `tried` makes open() attempt the connection once per object; a failed start stays failed and
    // every method then returns its empty answer.
    bool tried = false, ewmhReady = false;
    int screen = 0;
    // Stays XCB_ATOM_NONE if interning fails; minimize() then does nothing.
    xcb_atom_t changeState = XCB_ATOM_NONE;
    QByteArray host = shortHostName(thisHost());
    // Created by the first serverTime() call and reused after that.
    xcb_window_t timeWindow = XCB_WINDOW_NONE;

    ~Impl() {
        // The EWMH data is wiped before the connection it was built on is closed.
        if (ewmhReady) xcb_ewmh_connection_wipe(&ewmh);
        if (connection) xcb_disconnect(connection);
    }

    bool open() {
        if (!tried) {
            tried = true;
            if (qEnvironmentVariableIsEmpty("DISPLAY")) return false;
            connection = xcb_connect(nullptr, &screen);
            // The connection object is kept even on error, so the destructor still disconnects it.
            if (xcb_connection_has_error(connection)) return false;
            xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection, &ewmh);
            // EWMH counts as ready only when both the requests and all their replies succeeded.
            ewmhReady = cookies && xcb_ewmh_init_atoms_replies(&ewmh, cookies, nullptr);
            const char name[] = "WM_CHANGE_STATE";
            // A failure here only leaves changeState unset; it does not make open() fail.
            if (auto atom = reply(xcb_intern_atom_reply(
                    connection, xcb_intern_atom(connection, 0, sizeof(name) - 1, name), nullptr)))
                changeState = atom->atom;
        }
        // Checked on every call, so a server that goes away later turns every method into a no-op.
        return ewmhReady && !xcb_connection_has_error(connection);
    }

    // Errors of requests without replies arrive as events; nobody waits for them.
    void drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
            std::free(event);
    }

    // `screen` is the screen number xcb_connect took from DISPLAY.
    xcb_window_t root() const { return ewmh.screens[screen]->root; }

    // The X server's time now: an empty append to a property of a hidden
    // window of ours comes back as an event stamped with it. Window managers
    // weigh activation requests by their time; "now" is what a request the
    // user just made deserves. XCB_CURRENT_TIME when no answer comes.
    xcb_timestamp_t serverTime() {
        if (timeWindow == XCB_WINDOW_NONE) {
            timeWindow = xcb_generate_id(connection);
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            // An input-only 1×1 window that is never mapped; it exists only to receive its own
            // PropertyNotify events.
            xcb_create_window(connection, XCB_COPY_FROM_PARENT, timeWindow, root(), -1, -1, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                              &mask);
        }
        // A zero-length append leaves WM_NAME unchanged, but the server still sends a
        // PropertyNotify carrying its current time.
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, timeWindow, XCB_ATOM_WM_NAME,
                            XCB_ATOM_STRING, 8, 0, "");
        xcb_flush(connection);
        // Up to 200 polls with a 1 ms sleep each, so roughly 200 ms at most; every other event
        // seen meanwhile is freed and lost.
        for (int waited = 0; waited < 200; ++waited) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                xcb_timestamp_t time = XCB_CURRENT_TIME;
                if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                    const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                    if (notify->window == timeWindow) time = notify->time;
                }
                std::free(event);
                if (time != XCB_CURRENT_TIME) return time;
            }
            if (xcb_connection_has_error(connection)) break;
            ::usleep(1000);
        }
        return XCB_CURRENT_TIME;
    }

    // Only the first data word is filled; the others stay zero.
    void sendToRoot(xcb_window_t window, xcb_atom_t type, uint32_t data0) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = type;
        message.data.data32[0] = data0;
        // The substructure masks are what window managers listen on at the root for requests about
        // client windows.
        xcb_send_event(connection, 0, root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }

    void changeWmState(WindowId window, xcb_atom_t first, xcb_atom_t second) {
        // Both atoms are added in one message, so for example vertical and horizontal maximising
        // happen together.
        xcb_ewmh_request_change_wm_state(&ewmh, screen, window, XCB_EWMH_WM_STATE_ADD, first,
                                         second, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    }

    bool fromThisHost(WindowId window) {
        // Reads at most 64 longs, i.e. 256 bytes, of a STRING value.
        auto machine = reply(xcb_get_property_reply(connection,
                                                    xcb_get_property(connection, 0, window,
                                                                     XCB_ATOM_WM_CLIENT_MACHINE,
                                                                     XCB_ATOM_STRING, 0, 64),
                                                    nullptr));
        if (!machine || machine->type == XCB_ATOM_NONE) return true; // not said: assume local
        const QByteArray name(static_cast<const char*>(xcb_get_property_value(machine.get())),
                              xcb_get_property_value_length(machine.get()));
        // Going through constData() cuts the name at its first zero byte, so a trailing terminator
        // in the property does not spoil the comparison.
        return shortHostName(QByteArray(name.constData())) == host;
    }
};

X11Desktop::X11Desktop() : impl_(std::make_unique<Impl>()) {}

X11Desktop::~X11Desktop() = default;

bool X11Desktop::connected() {
    return impl_->open();
}

QList<WindowId> X11Desktop::clientWindows() {
    if (!connected()) return {};
    // The list is copied out and the EWMH reply is wiped before returning.
    impl_->drain();
    xcb_ewmh_get_windows_reply_t list;
    if (!xcb_ewmh_get_client_list_reply(
            &impl_->ewmh, xcb_ewmh_get_client_list(&impl_->ewmh, impl_->screen), &list, nullptr))
        return {};
    QList<WindowId> windows(list.windows, list.windows + list.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&list);
    return windows;
}

QList<WindowId> X11Desktop::windowsFrontToBack() {
    if (!connected()) return {};
    impl_->drain();
    xcb_ewmh_get_windows_reply_t list;
    // The stacking list runs bottom to top; a window manager without it
    // gives the mapping order.
    if (!xcb_ewmh_get_client_list_stacking_reply(
            &impl_->ewmh, xcb_ewmh_get_client_list_stacking(&impl_->ewmh, impl_->screen), &list,
            nullptr))
        return clientWindows();
    QList<WindowId> windows(list.windows, list.windows + list.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&list);
    // Reversed so index 0 is the topmost window.
    std::reverse(windows.begin(), windows.end());
    return windows;
}

pid_t X11Desktop::windowProcess(WindowId window) {
    // _NET_WM_PID is preferred; the X-Resource extension is asked only when that gives 0.
    const pid_t named = namedProcess(window);
    return named > 0 ? named : clientProcess(window);
}

pid_t X11Desktop::namedProcess(WindowId window) {
    if (!connected()) return 0;
    uint32_t pid = 0;
    // The pid is used only when it is positive and the window's machine is this host; otherwise 0.
    if (xcb_ewmh_get_wm_pid_reply(&impl_->ewmh, xcb_ewmh_get_wm_pid(&impl_->ewmh, window), &pid,
                                  nullptr) &&
        pid > 0 && impl_->fromThisHost(window))
        return pid_t(pid);
    return 0;
}

pid_t X11Desktop::clientProcess(WindowId window) {
    if (!connected()) return 0;
    // The spec names a window; the server answers for the client that created it, and it fills the
    // pid only for clients it sees as local.
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto ids = reply(xcb_res_query_client_ids_reply(
        impl_->connection, xcb_res_query_client_ids(impl_->connection, 1, &spec), nullptr));
    if (!ids) return 0;
    for (auto it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem;
         xcb_res_client_id_value_next(&it)) {
        // The first value carrying the local-pid mask and at least one word wins; 0 if none does.
        if (!(it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)) continue;
        if (xcb_res_client_id_value_value_length(it.data) >= 1)
            return pid_t(*xcb_res_client_id_value_value(it.data));
    }
    return 0;
}

bool X11Desktop::isNormalWindow(WindowId window) {
    if (!connected()) return false;
    xcb_ewmh_get_atoms_reply_t types;
    if (!xcb_ewmh_get_wm_window_type_reply(
            &impl_->ewmh, xcb_ewmh_get_wm_window_type(&impl_->ewmh, window), &types, nullptr))
        return true; // no type: a normal window, as the EWMH says for top-level windows
    // An empty type list counts as normal; otherwise any NORMAL entry does, e.g. [DIALOG] is false
    // and [other, NORMAL] is true.
    bool normal = types.atoms_len == 0;
    for (uint32_t i = 0; i < types.atoms_len; ++i)
        normal = normal || types.atoms[i] == impl_->ewmh._NET_WM_WINDOW_TYPE_NORMAL;
    xcb_ewmh_get_atoms_reply_wipe(&types);
    return normal;
}

void X11Desktop::minimize(WindowId window) {
    if (!connected() || impl_->changeState == XCB_ATOM_NONE) return;
    // ICCCM asks a client to iconify by sending WM_CHANGE_STATE with IconicState to the root.
    impl_->sendToRoot(window, impl_->changeState, kIconicState);
    xcb_flush(impl_->connection);
}

void X11Desktop::maximize(WindowId window) {
    if (!connected()) return;
    // Maximised in both directions with one request.
    impl_->changeWmState(window, impl_->ewmh._NET_WM_STATE_MAXIMIZED_VERT,
                         impl_->ewmh._NET_WM_STATE_MAXIMIZED_HORZ);
    xcb_flush(impl_->connection);
}

void X11Desktop::hide(WindowId window) {
    if (!connected()) return;
    // Drops the window from taskbar and pager before minimising it.
    impl_->changeWmState(window, impl_->ewmh._NET_WM_STATE_SKIP_TASKBAR,
                         impl_->ewmh._NET_WM_STATE_SKIP_PAGER);
    minimize(window);
}

void X11Desktop::skipTaskbar(WindowId window) {
    // The state is written as a property, not requested by message, so it also applies to a window
    // not yet mapped.
    if (!connected() || window == XCB_WINDOW_NONE) return;
    xcb_ewmh_connection_t* ewmh = &impl_->ewmh;
    QList<xcb_atom_t> atoms;
    xcb_ewmh_get_atoms_reply_t states;
    // If the current states cannot be read, the list starts empty and only the two skip states are
    // written.
    if (xcb_ewmh_get_wm_state_reply(ewmh, xcb_ewmh_get_wm_state(ewmh, window), &states, nullptr)) {
        atoms = QList<xcb_atom_t>(states.atoms, states.atoms + states.atoms_len);
        xcb_ewmh_get_atoms_reply_wipe(&states);
    }
    // Adds without duplicates, e.g. [ABOVE] becomes [ABOVE, SKIP_TASKBAR, SKIP_PAGER] and an
    // unchanged list when both are already there.
    for (const xcb_atom_t a : {ewmh->_NET_WM_STATE_SKIP_TASKBAR, ewmh->_NET_WM_STATE_SKIP_PAGER})
        if (!atoms.contains(a)) atoms.append(a);
    xcb_ewmh_set_wm_state(ewmh, window, uint32_t(atoms.size()), atoms.data());
    // A round trip: the states are set before the toolkit maps the window
    // on its own connection.
    std::free(xcb_get_input_focus_reply(impl_->connection, xcb_get_input_focus(impl_->connection),
                                        nullptr));
}

WindowId X11Desktop::activeWindow() {
    if (!connected()) return 0;
    impl_->drain();
    xcb_window_t window = XCB_WINDOW_NONE;
    if (!xcb_ewmh_get_active_window_reply(&impl_->ewmh,
                                          xcb_ewmh_get_active_window(&impl_->ewmh, impl_->screen),
                                          &window, nullptr))
        return 0;
    // 0 when the window manager publishes no active window.
    return window;
}

// Lists the focused window and its ancestors, innermost first, stopping below the root: focus F
// inside frame W inside root gives [F, W].
QList<WindowId> X11Desktop::focusPath() {
    QList<WindowId> path;
    if (!connected()) return path;
    impl_->drain();
    xcb_connection_t* c = impl_->connection;
    auto focus = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus) return path;
    // The focus values 0 (None) and 1 (PointerRoot) name no window.
    constexpr xcb_window_t kPointerRoot = 1;
    xcb_window_t window = focus->focus;
    // Bounded: the server's tree has no cycles, but a hostile depth costs
    // one round trip per level.
    for (int depth = 0; depth < 64 && window > kPointerRoot && window != impl_->root(); ++depth) {
        path.append(window);
        auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        // Gone while being walked: the focus is moving, so no window has it yet.
        if (!tree) return {};
        window = tree->parent;
    }
    return path;
}

bool X11Desktop::exists(WindowId window) {
    if (!connected() || window == XCB_WINDOW_NONE) return false;
    xcb_generic_error_t* error = nullptr;
    auto attributes = reply(xcb_get_window_attributes_reply(
        impl_->connection, xcb_get_window_attributes(impl_->connection, window), &error));
    // The error is freed here; a window that is gone simply yields a null reply and false.
    std::free(error);
    return attributes != nullptr;
}

std::optional<QRect> X11Desktop::geometry(WindowId window) {
    if (!connected() || window == XCB_WINDOW_NONE) return std::nullopt;
    xcb_connection_t* c = impl_->connection;
    // Width and height of the window itself, without border or frame.
    auto size = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!size) return std::nullopt;
    // Window managers reparent: the position is asked of the root window.
    auto at = reply(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, size->root, 0, 0), nullptr));
    if (!at) return std::nullopt;
    // The client area in root coordinates, not including window manager decorations.
    return QRect(at->dst_x, at->dst_y, size->width, size->height);
}

void X11Desktop::activate(WindowId window, quint32 timestamp) {
    if (!connected()) return;
    xcb_ewmh_request_change_active_window(
        &impl_->ewmh, impl_->screen, window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
        timestamp ? timestamp : impl_->serverTime(), XCB_WINDOW_NONE);
    xcb_flush(impl_->connection);
}

WindowIconPixels X11Desktop::icon(WindowId window, int pixels) {
    if (!connected() || window == XCB_WINDOW_NONE) return {};
    // The cap is in 32-bit values, i.e. 1<<20 longs.
    constexpr uint32_t kMaxLongs = 1u << 20; // 4 MB: larger than any icon set we draw
    xcb_connection_t* c = impl_->connection;
    xcb_generic_error_t* error = nullptr;
    auto property = reply(xcb_get_property_reply(
        c,
        xcb_get_property(c, 0, window, impl_->ewmh._NET_WM_ICON, XCB_ATOM_CARDINAL, 0, kMaxLongs),
        &error));
    std::free(error); // a window that vanished meanwhile simply has no icon
    // An icon list larger than the cap (bytes_after > 0) or not of 32-bit format gives no icon at
    // all rather than a cut one.
    if (!property || property->format != 32 || property->bytes_after > 0) return {};
    return chooseWindowIcon(static_cast<const quint32*>(xcb_get_property_value(property.get())),
                            xcb_get_property_value_length(property.get()) / 4, pixels);
}

} // namespace lorvanta::platform

namespace lorvanta::platform {

namespace {

// The requests of one window in a batch, sent before any reply is read.
struct FactCookies {
    // One cookie per request; each must be read back by readFacts().
    WindowId window = 0;
    xcb_get_property_cookie_t name, legacyName, wmClass, pid, machine, state, type, transient,
        extents, desktop;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
    xcb_get_window_attributes_cookie_t attributes;
};

using PropertyReply = Reply<xcb_get_property_reply_t>;

// Errors are freed here; the reply is null when the window had none.
PropertyReply propertyReply(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    auto r = reply(xcb_get_property_reply(c, cookie, &error));
    std::free(error); // the window vanished: it simply has no such property
    return r;
}

QByteArray propertyBytes(const PropertyReply& r) {
    // A property type of NONE means the property is not set, so it reads as empty.
    if (!r || r->type == XCB_ATOM_NONE) return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())),
                      xcb_get_property_value_length(r.get()));
}

QList<uint32_t> propertyLongs(const PropertyReply& r) {
    // Only 32-bit values are read; the count is the byte length over 4.
    if (!r || r->format != 32) return {};
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    return QList<uint32_t>(data, data + xcb_get_property_value_length(r.get()) / 4);
}

} // namespace

// Sends all 13 requests of every window first, so the replies arrive in one wait instead of one
// round trip each: 50 windows make 650 requests before the first reply is read.
QList<WindowFacts> X11Desktop::describe(const QList<WindowId>& windows) {
    if (!connected()) return {};
    impl_->drain();
    xcb_connection_t* c = impl_->connection;
    xcb_ewmh_connection_t& e = impl_->ewmh;
    const auto property = [c](WindowId w, xcb_atom_t atom, xcb_atom_t type, uint32_t longs) {
        return xcb_get_property(c, 0, w, atom, type, 0, longs);
    };
    QList<FactCookies> cookies;
    cookies.reserve(windows.size());
    for (WindowId w : windows) {
        FactCookies k;
        k.window = w;
        k.name = property(w, e._NET_WM_NAME, e.UTF8_STRING, 1024);
        k.legacyName = property(w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 1024);
        k.wmClass = property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256);
        k.pid = property(w, e._NET_WM_PID, XCB_ATOM_CARDINAL, 1);
        k.machine = property(w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 64);
        k.state = property(w, e._NET_WM_STATE, XCB_ATOM_ATOM, 32);
        k.type = property(w, e._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 32);
        k.transient = property(w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
        k.extents = property(w, e._NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 4);
        k.desktop = property(w, e._NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 1);
        k.geometry = xcb_get_geometry(c, w);
        k.origin = xcb_translate_coordinates(c, w, impl_->root(), 0, 0);
        k.attributes = xcb_get_window_attributes(c, w);
        cookies.append(k);
    }
    QList<WindowFacts> facts;
    facts.reserve(windows.size());
    for (const FactCookies& k : cookies)
        facts.append(readFacts(&k));
    // Windows that vanished come back with handle 0 and are dropped; the others keep the input's
    // order.
    facts.removeIf([](const WindowFacts& f) { return f.handle == 0; });
    return facts;
}

WindowFacts X11Desktop::readFacts(const void* pending) {
    const FactCookies& k = *static_cast<const FactCookies*>(pending);
    xcb_connection_t* c = impl_->connection;
    xcb_ewmh_connection_t& e = impl_->ewmh;
    xcb_generic_error_t* error = nullptr;
    auto geometry = reply(xcb_get_geometry_reply(c, k.geometry, &error));
    // std::exchange resets `error` to null after freeing it, so the next reply call starts clean
    // and each error is freed once.
    std::free(std::exchange(error, nullptr));
    auto origin = reply(xcb_translate_coordinates_reply(c, k.origin, &error));
    std::free(std::exchange(error, nullptr));
    auto attributes = reply(xcb_get_window_attributes_reply(c, k.attributes, &error));
    std::free(error);
    // Every reply is read before the early return below, so no reply of the batch stays queued in
    // xcb.
    PropertyReply name = propertyReply(c, k.name), legacy = propertyReply(c, k.legacyName),
                  wmClass = propertyReply(c, k.wmClass), pid = propertyReply(c, k.pid),
                  machine = propertyReply(c, k.machine), state = propertyReply(c, k.state),
                  type = propertyReply(c, k.type), transient = propertyReply(c, k.transient),
                  extents = propertyReply(c, k.extents), desktop = propertyReply(c, k.desktop);
    WindowFacts f;
    if (!geometry || !origin || !attributes) return f; // gone meanwhile
    f.handle = k.window;
    const QByteArray title = propertyBytes(name);
    // The UTF-8 _NET_WM_NAME wins; an empty one falls back to WM_NAME, decoded as local 8-bit
    // text.
    f.title =
        title.isEmpty() ? QString::fromLocal8Bit(propertyBytes(legacy)) : QString::fromUtf8(title);
    // WM_CLASS holds instance and class, each ending in a zero: "term\0Term\0" gives "Term"; with
    // only one part that one is used.
    const QList<QByteArray> classParts = propertyBytes(wmClass).split('\0');
    f.className = QString::fromLocal8Bit(classParts.value(1, classParts.value(0)));
    const QList<uint32_t> pids = propertyLongs(pid);
    const QByteArray host = propertyBytes(machine);
    // A window that names no machine counts as local.
    const bool local = host.isEmpty() || shortHostName(QByteArray(host.constData())) == impl_->host;
    // A window of another host has no process here: the X-Resource answer
    // would be the local end of its connection (ssh), not its program.
    f.pid = !local ? 0 : !pids.isEmpty() && pids[0] > 0 ? qint64(pids[0]) : clientProcess(k.window);
    f.client = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    const QList<uint32_t> border = propertyLongs(extents); // left, right, top, bottom
    // Grows the client rect by the frame: client (100,50,800,600) with borders 2,2,30,2 gives
    // frame (98,20,804,632).
    f.frame = border.size() == 4 ? f.client.adjusted(-int(border[0]), -int(border[2]),
                                                     int(border[1]), int(border[3]))
                                 : f.client;
    // Maximised is taken from the vertical flag alone; a window skipping the taskbar counts as a
    // tool.
    for (uint32_t atom : propertyLongs(state)) {
        f.minimized = f.minimized || atom == e._NET_WM_STATE_HIDDEN;
        f.maximized = f.maximized || atom == e._NET_WM_STATE_MAXIMIZED_VERT;
        f.tool = f.tool || atom == e._NET_WM_STATE_SKIP_TASKBAR;
    }
    // The first type this program knows counts (EWMH): Qt's frameless
    // windows put a type of their own before "normal".
    for (uint32_t atom : propertyLongs(type)) {
        const bool application =
            atom == e._NET_WM_WINDOW_TYPE_NORMAL || atom == e._NET_WM_WINDOW_TYPE_DIALOG;
        const bool known =
            application || atom == e._NET_WM_WINDOW_TYPE_DESKTOP ||
            atom == e._NET_WM_WINDOW_TYPE_DOCK || atom == e._NET_WM_WINDOW_TYPE_TOOLBAR ||
            atom == e._NET_WM_WINDOW_TYPE_MENU || atom == e._NET_WM_WINDOW_TYPE_UTILITY ||
            atom == e._NET_WM_WINDOW_TYPE_SPLASH || atom == e._NET_WM_WINDOW_TYPE_DROPDOWN_MENU ||
            atom == e._NET_WM_WINDOW_TYPE_POPUP_MENU || atom == e._NET_WM_WINDOW_TYPE_TOOLTIP ||
            atom == e._NET_WM_WINDOW_TYPE_NOTIFICATION || atom == e._NET_WM_WINDOW_TYPE_COMBO ||
            atom == e._NET_WM_WINDOW_TYPE_DND;
        if (!known) continue;
        // Any known type other than normal or dialog marks a tool; unknown types are skipped and
        // the loop stops at the first known one, so [other, NORMAL] is not a tool.
        f.tool = f.tool || !application;
        break;
    }
    const QList<uint32_t> owner = propertyLongs(transient);
    // Owned when WM_TRANSIENT_FOR names a real window other than the root.
    f.owned = !owner.isEmpty() && owner[0] != XCB_WINDOW_NONE && owner[0] != impl_->root();
    // Window managers unmap the windows of other workspaces: a managed
    // window that is not minimised counts as shown, wherever it is.
    f.visible = !f.minimized;
    (void)attributes;
    const QList<uint32_t> desk = propertyLongs(desktop);
    // 0xFFFFFFFF marks a window shown on all desktops; it and a missing property both become -1.
    f.desktop = desk.isEmpty() || desk[0] == 0xFFFFFFFFu ? -1 : int(desk[0]);
    return f;
}

void X11Desktop::close(WindowId window) {
    if (!connected()) return;
    // Sent with "current time", as no user timestamp is at hand.
    xcb_ewmh_request_close_window(&impl_->ewmh, impl_->screen, window, XCB_CURRENT_TIME,
                                  XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    xcb_flush(impl_->connection);
}

void X11Desktop::restore(WindowId window) {
    if (!connected()) return;
    xcb_ewmh_connection_t& e = impl_->ewmh;
    // One message removes both maximised axes; a second removes HIDDEN alone.
    for (xcb_atom_t first : {e._NET_WM_STATE_MAXIMIZED_VERT, e._NET_WM_STATE_HIDDEN})
        xcb_ewmh_request_change_wm_state(&e, impl_->screen, window, XCB_EWMH_WM_STATE_REMOVE, first,
                                         first == e._NET_WM_STATE_HIDDEN
                                             ? xcb_atom_t(XCB_ATOM_NONE)
                                             : e._NET_WM_STATE_MAXIMIZED_HORZ,
                                         XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    // Mapping an iconic window asks the window manager to show it again.
    xcb_map_window(impl_->connection, window);
    xcb_flush(impl_->connection);
}

void X11Desktop::moveResize(WindowId window, const QRect& frame) {
    if (!connected()) return;
    // The request names the client size; the frame comes from the window manager.
    const auto facts = describe({window});
    if (facts.isEmpty()) return;
    const QRect& f = facts[0].frame;
    const QRect& inner = facts[0].client;
    // The decoration size is kept: a 820×640 frame over a 804×632 frame and 800×600 client asks
    // for an 816×608 client.
    const int width = frame.width() - (f.width() - inner.width());
    const int height = frame.height() - (f.height() - inner.height());
    const auto flags = xcb_ewmh_moveresize_window_opt_flags_t(
        XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y |
        XCB_EWMH_MOVERESIZE_WINDOW_WIDTH | XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT);
    xcb_ewmh_request_moveresize_window(&impl_->ewmh, impl_->screen, window, XCB_GRAVITY_NORTH_WEST,
                                       XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, flags,
                                       uint32_t(frame.x()), uint32_t(frame.y()),
                                       uint32_t(std::max(width, 1)), uint32_t(std::max(height, 1)));
    xcb_flush(impl_->connection);
}

QRect X11Desktop::screenArea() {
    if (!connected()) return {};
    const xcb_screen_t* s = impl_->ewmh.screens[impl_->screen];
    // The whole root window at the origin, covering every monitor of the screen.
    return QRect(0, 0, s->width_in_pixels, s->height_in_pixels);
}

QRect X11Desktop::workArea() {
    const QRect whole = screenArea();
    if (whole.isEmpty()) return whole;
    uint32_t current = 0;
    // If this request fails, `current` stays 0 and the first desktop's area is used.
    xcb_ewmh_get_current_desktop_reply(
        &impl_->ewmh, xcb_ewmh_get_current_desktop(&impl_->ewmh, impl_->screen), &current, nullptr);
    xcb_ewmh_get_workarea_reply_t areas;
    if (!xcb_ewmh_get_workarea_reply(
            &impl_->ewmh, xcb_ewmh_get_workarea(&impl_->ewmh, impl_->screen), &areas, nullptr))
        return whole;
    QRect area = whole;
    // _NET_WORKAREA holds one rectangle per desktop; a desktop beyond the list keeps the whole
    // screen.
    if (current < areas.workarea_len) {
        const xcb_ewmh_geometry_t& g = areas.workarea[current];
        area = QRect(int(g.x), int(g.y), int(g.width), int(g.height));
    }
    xcb_ewmh_get_workarea_reply_wipe(&areas);
    // An empty work area also falls back to the whole screen.
    return area.isEmpty() ? whole : area;
}

} // namespace lorvanta::platform
