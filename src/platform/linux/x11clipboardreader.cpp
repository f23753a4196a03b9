#include "x11clipboardreader.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QList>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

namespace lorvanta::platform {

namespace {

using Outcome = ClipboardOffer::Outcome;

struct FreeXcb {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using XcbPtr = std::unique_ptr<T, FreeXcb>;
using Event = XcbPtr<xcb_generic_event_t>;

// A list of formats is never larger; a bigger answer is not one.
constexpr quint32 kMaxTargetsBytes = 64 * 1024;

enum class Wait { Got, Timeout, Stopped, Broken };

// A property of the reader's window as the owner left it.
struct Value {
    xcb_atom_t type = XCB_NONE;
    QByteArray bytes;
};

ClipboardOffer outcome(Outcome o) {
    ClipboardOffer offer;
    offer.outcome = o;
    return offer;
}

} // namespace

struct X11ClipboardReader::Impl {
    explicit Impl(Limits l) : limits(l), stopFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

    const Limits limits;

    // Shared between the main thread and the worker.
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool pending = false;
    quint64 requested = 0;
    qint64 maxBytes = 0;
    std::thread worker;
    // Wakes a wait for the owner at once when the reader goes.
    const int stopFd;
    std::mutex listenerMutex;
    Listener listener;
    // The main thread's own.
    xcb_atom_t qtClipboardAtom = XCB_NONE;

    // The worker's own.
    xcb_connection_t* c = nullptr;
    xcb_window_t window = XCB_NONE;
    struct Atoms {
        xcb_atom_t clipboard, targets, utf8, text, plainUtf8, plain, incr, hint, stamp;
        // An owner that answers late, or goes on sending a text given up,
        // still writes into the property it was told; the next requests use
        // another one.
        xcb_atom_t properties[4];
    } atoms{};
    int slot = 0;
    xcb_atom_t property() const { return atoms.properties[slot]; }
    void abandon() { slot = (slot + 1) % int(std::size(atoms.properties)); }

    void run();
    bool open();
    void close();
    std::optional<ClipboardOffer> readNow(qint64 maxBytes);
    std::optional<ClipboardOffer> readText(xcb_atom_t target, xcb_timestamp_t time, qint64 maxBytes,
                                           bool& refused);
    Wait waitFor(const QDeadlineTimer& deadline,
                 const std::function<bool(const xcb_generic_event_t*)>& match, Event* got);
    Wait serverTime(xcb_timestamp_t& time);
    Wait convert(xcb_atom_t target, xcb_timestamp_t time, bool& answered);
    bool sizeOf(xcb_atom_t& type, quint32& size);
    bool take(quint32 size, Value& value);
    Wait incoming(qint64 maxBytes, Value& value, bool& tooLarge);
    bool newValue(const xcb_generic_event_t* e) const;
};

bool X11ClipboardReader::Impl::open() {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || stopFd < 0) return false;
    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        close();
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        close();
        return false;
    }
    window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, it.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const char* names[] = {"CLIPBOARD",
                           "TARGETS",
                           "UTF8_STRING",
                           "TEXT",
                           "text/plain;charset=utf-8",
                           "text/plain",
                           "INCR",
                           "x-kde-passwordManagerHint",
                           "LORVANTA_CLIPBOARD_TIME",
                           "LORVANTA_CLIPBOARD_0",
                           "LORVANTA_CLIPBOARD_1",
                           "LORVANTA_CLIPBOARD_2",
                           "LORVANTA_CLIPBOARD_3"};
    xcb_atom_t* slots[] = {&atoms.clipboard,     &atoms.targets,       &atoms.utf8,
                           &atoms.text,          &atoms.plainUtf8,     &atoms.plain,
                           &atoms.incr,          &atoms.hint,          &atoms.stamp,
                           &atoms.properties[0], &atoms.properties[1], &atoms.properties[2],
                           &atoms.properties[3]};
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (size_t i = 0; i < std::size(names); ++i)
        cookies[i] = xcb_intern_atom(c, 0, uint16_t(strlen(names[i])), names[i]);
    bool ok = true;
    for (size_t i = 0; i < std::size(names); ++i) {
        XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
        if (reply)
            *slots[i] = reply->atom;
        else
            ok = false;
    }
    if (!ok) close();
    return ok;
}

void X11ClipboardReader::Impl::close() {
    if (c) xcb_disconnect(c);
    c = nullptr;
    window = XCB_NONE;
}

// Every event the reader's connection receives passes here: the ones
// `match` does not take are dropped (late answers to a request given up).
Wait X11ClipboardReader::Impl::waitFor(const QDeadlineTimer& deadline,
                                       const std::function<bool(const xcb_generic_event_t*)>& match,
                                       Event* got) {
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        xcb_flush(c);
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            Event event(e);
            if (match(e)) {
                if (got) *got = std::move(event);
                return Wait::Got;
            }
        }
        if (xcb_connection_has_error(c)) return Wait::Broken;
        const qint64 left = deadline.remainingTime();
        if (left == 0) return Wait::Timeout;
        const int rc = ::poll(fds, 2, int(std::min<qint64>(left, 60000)));
        if (rc < 0 && errno != EINTR) return Wait::Broken;
        if (fds[1].revents) return Wait::Stopped;
    }
}

bool X11ClipboardReader::Impl::newValue(const xcb_generic_event_t* e) const {
    if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
    return p->window == window && p->atom == property() && p->state == XCB_PROPERTY_NEW_VALUE;
}

// A timestamp of the server's for the requests: the owner echoes it, so a
// late answer to an earlier request is never taken for the current one.
Wait X11ClipboardReader::Impl::serverTime(xcb_timestamp_t& time) {
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, atoms.stamp, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    Event event;
    const Wait w = waitFor(
        QDeadlineTimer(limits.answerMs),
        [this](const xcb_generic_event_t* e) {
            if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
            auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            return p->window == window && p->atom == atoms.stamp;
        },
        &event);
    if (w == Wait::Got)
        time = reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time;
    return w;
}

// Asks the owner for `target` into the reader's property. `answered` is
// false when the owner (or the server, when nobody owns the clipboard)
// refused.
Wait X11ClipboardReader::Impl::convert(xcb_atom_t target, xcb_timestamp_t time, bool& answered) {
    xcb_delete_property(c, window, property());
    xcb_convert_selection(c, window, atoms.clipboard, target, property(), time);
    Event event;
    const Wait w = waitFor(
        QDeadlineTimer(limits.answerMs),
        [&](const xcb_generic_event_t* e) {
            if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY) return false;
            auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
            // Some owners answer with "current time" rather than the request's.
            return n->requestor == window && n->selection == atoms.clipboard &&
                   n->target == target && (n->time == time || n->time == XCB_CURRENT_TIME);
        },
        &event);
    if (w == Wait::Got)
        answered = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get())->property !=
                   XCB_NONE;
    return w;
}

bool X11ClipboardReader::Impl::sizeOf(xcb_atom_t& type, quint32& size) {
    XcbPtr<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property(), XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
    if (!r) return false;
    type = r->type;
    size = r->bytes_after;
    return true;
}

// Takes the property's value and deletes it (which, in a transfer in
// pieces, asks the owner for the next piece).
bool X11ClipboardReader::Impl::take(quint32 size, Value& value) {
    XcbPtr<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 1, window, property(), XCB_GET_PROPERTY_TYPE_ANY, 0, (size + 3) / 4),
        nullptr));
    if (!r) return false;
    value.type = r->type;
    value.bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())),
                             xcb_get_property_value_length(r.get()));
    return true;
}

// A text sent in pieces (INCR): the owner writes each piece when the last
// one was deleted, and an empty one at the end.
Wait X11ClipboardReader::Impl::incoming(qint64 maxBytes, Value& value, bool& tooLarge) {
    // The announcement holds a lower bound of the size; taking it (which
    // deletes it) starts the transfer.
    Value announce;
    if (!take(4, announce)) return Wait::Broken;
    quint32 atLeast = 0;
    if (announce.bytes.size() >= 4) std::memcpy(&atLeast, announce.bytes.constData(), 4);
    if (atLeast > maxBytes) {
        tooLarge = true;
        return Wait::Got;
    }
    const QDeadlineTimer whole(limits.transferMs);
    value.bytes.clear();
    for (;;) {
        QDeadlineTimer next(limits.answerMs);
        if (whole.deadline() < next.deadline()) next = whole;
        const Wait w = waitFor(
            next, [this](const xcb_generic_event_t* e) { return newValue(e); }, nullptr);
        if (w != Wait::Got) return w;
        xcb_atom_t type = XCB_NONE;
        quint32 size = 0;
        if (!sizeOf(type, size)) return Wait::Broken;
        if (value.bytes.size() + qint64(size) > maxBytes) {
            tooLarge = true;
            return Wait::Got;
        }
        Value piece;
        if (!take(size, piece)) return Wait::Broken;
        if (piece.bytes.isEmpty()) return Wait::Got;
        value.type = piece.type;
        value.bytes += piece.bytes;
    }
}

std::optional<ClipboardOffer> X11ClipboardReader::Impl::readText(xcb_atom_t target,
                                                                 xcb_timestamp_t time,
                                                                 qint64 maxBytes, bool& refused) {
    bool answered = false;
    Wait w = convert(target, time, answered);
    if (w == Wait::Stopped) return std::nullopt;
    if (w != Wait::Got) return outcome(Outcome::NoAnswer);
    refused = !answered;
    if (!answered) return outcome(Outcome::Read);
    xcb_atom_t type = XCB_NONE;
    quint32 size = 0;
    if (!sizeOf(type, size)) return outcome(Outcome::NoAnswer);
    Value value;
    bool tooLarge = false;
    if (type == atoms.incr) {
        w = incoming(maxBytes, value, tooLarge);
        if (w == Wait::Stopped) return std::nullopt;
        if (w != Wait::Got) return outcome(Outcome::NoAnswer);
        // The owner may still be sending the pieces of a text given up.
        if (tooLarge) abandon();
    } else if (size > maxBytes) {
        tooLarge = true;
        xcb_delete_property(c, window, property());
    } else if (!take(size, value)) {
        return outcome(Outcome::NoAnswer);
    }
    if (tooLarge) {
        ClipboardOffer offer = outcome(Outcome::TooLarge);
        offer.hasText = true;
        return offer;
    }
    // Some owners end the text with the C string's zero.
    if (value.bytes.endsWith('\0')) value.bytes.chop(1);
    ClipboardOffer offer = outcome(Outcome::Read);
    offer.hasText = true;
    offer.text = value.type == XCB_ATOM_STRING ? QString::fromLatin1(value.bytes)
                                               : QString::fromUtf8(value.bytes);
    return offer;
}

std::optional<ClipboardOffer> X11ClipboardReader::Impl::readNow(qint64 maxBytes) {
    if (!c && !open()) return outcome(Outcome::Unavailable);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    Wait w = serverTime(time);
    if (w == Wait::Stopped) return std::nullopt;
    if (w != Wait::Got) return outcome(Outcome::NoAnswer);
    // What the owner offers.
    bool answered = false;
    w = convert(atoms.targets, time, answered);
    if (w == Wait::Stopped) return std::nullopt;
    if (w != Wait::Got) return outcome(Outcome::NoAnswer);
    QList<xcb_atom_t> offered;
    bool known = false;
    if (answered) {
        xcb_atom_t type = XCB_NONE;
        quint32 size = 0;
        Value value;
        if (!sizeOf(type, size)) return outcome(Outcome::NoAnswer);
        // Some old owners give the list the type TARGETS rather than ATOM.
        if ((type == XCB_ATOM_ATOM || type == atoms.targets) && size <= kMaxTargetsBytes &&
            take(size, value)) {
            known = true;
            const auto* list = reinterpret_cast<const xcb_atom_t*>(value.bytes.constData());
            offered = QList<xcb_atom_t>(list, list + value.bytes.size() / 4);
        } else {
            xcb_delete_property(c, window, property());
        }
    }
    // The text in the first form offered; an owner that lists nothing is
    // asked for the usual two.
    QList<xcb_atom_t> tries{atoms.utf8, XCB_ATOM_STRING};
    if (known) {
        tries.clear();
        for (const xcb_atom_t t :
             {atoms.utf8, atoms.plainUtf8, xcb_atom_t(XCB_ATOM_STRING), atoms.text, atoms.plain})
            if (offered.contains(t)) tries.append(t);
    }
    if (tries.isEmpty()) return outcome(Outcome::Read);

    if (known && offered.contains(atoms.hint)) {
        bool hinted = false;
        w = convert(atoms.hint, time, hinted);
        if (w == Wait::Stopped) return std::nullopt;
        if (w != Wait::Got) return outcome(Outcome::NoAnswer);
        xcb_atom_t type = XCB_NONE;
        quint32 size = 0;
        Value hint;
        if (hinted && sizeOf(type, size) && size <= 64 && take(size, hint) &&
            hint.bytes.trimmed() == "secret") {
            // Never taken: the history does not keep it anyway.
            ClipboardOffer offer = outcome(Outcome::Read);
            offer.hasText = true;
            offer.secret = true;
            return offer;
        }
    }
    for (const xcb_atom_t target : tries) {
        bool refused = false;
        std::optional<ClipboardOffer> offer = readText(target, time, maxBytes, refused);
        if (!offer || !refused) return offer;
    }
    return outcome(Outcome::Read);
}

void X11ClipboardReader::Impl::run() {
    for (;;) {
        quint64 request = 0;
        qint64 bound = 0;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || pending; });
            if (stopping) break;
            pending = false;
            request = requested;
            bound = maxBytes;
        }
        std::optional<ClipboardOffer> offer = readNow(bound);
        if (!offer) break;
        // An owner that did not answer may still write its answer later.
        if (offer->outcome == Outcome::NoAnswer) abandon();
        // A connection the server closed is opened again for the next request.
        if (c && xcb_connection_has_error(c)) close();
        offer->request = request;
        std::lock_guard lock(listenerMutex);
        if (listener) listener(*offer);
    }
    close();
}

std::unique_ptr<X11ClipboardReader> X11ClipboardReader::forThisSession() {
    if (QGuiApplication::platformName() != u"xcb") return nullptr;
    return std::make_unique<X11ClipboardReader>();
}

X11ClipboardReader::X11ClipboardReader(Limits limits) : impl_(std::make_unique<Impl>(limits)) {}

X11ClipboardReader::~X11ClipboardReader() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    if (impl_->stopFd >= 0) {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t n = ::write(impl_->stopFd, &one, sizeof one);
    }
    if (impl_->worker.joinable()) impl_->worker.join();
    if (impl_->stopFd >= 0) ::close(impl_->stopFd);
}

void X11ClipboardReader::setListener(Listener listener) {
    std::lock_guard lock(impl_->listenerMutex);
    impl_->listener = std::move(listener);
}

bool X11ClipboardReader::heldByThisProcess() {
    // Asked on Qt's own connection: the windows this process shows the
    // server are the ones in that connection's range of ids.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* qt = x11 ? x11->connection() : nullptr;
    if (!qt) return false;
    if (impl_->qtClipboardAtom == XCB_NONE) {
        XcbPtr<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(qt, xcb_intern_atom(qt, 0, 9, "CLIPBOARD"), nullptr));
        if (!atom) return false;
        impl_->qtClipboardAtom = atom->atom;
    }
    XcbPtr<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        qt, xcb_get_selection_owner(qt, impl_->qtClipboardAtom), nullptr));
    if (!owner || owner->owner == XCB_NONE) return false;
    const xcb_setup_t* setup = xcb_get_setup(qt);
    return (owner->owner & ~setup->resource_id_mask) == setup->resource_id_base;
}

quint64 X11ClipboardReader::read(qint64 maxTextBytes) {
    std::lock_guard lock(impl_->mutex);
    impl_->pending = true;
    impl_->maxBytes = maxTextBytes;
    // The worker starts with the first request, so a session that never
    // copies anything never connects.
    if (!impl_->worker.joinable()) impl_->worker = std::thread(&Impl::run, impl_.get());
    impl_->wake.notify_one();
    return ++impl_->requested;
}

} // namespace lorvanta::platform
