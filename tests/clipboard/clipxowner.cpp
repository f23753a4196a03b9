// A clipboard owner on xcb alone, for what a Qt owner never does:
//
//   clipxowner mute     owns CLIPBOARD and never answers a request; every
//                       line "again" on its input takes the clipboard anew
//   clipxowner incr N   offers N bytes of UTF-8 text, always sent in pieces
//                       (INCR), as owners of large texts do
//
// Prints "owned" each time it has taken the clipboard; ends when its input
// closes.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// The connection and the one window are shared by the helpers below and are set in main before any
// helper runs.
xcb_connection_t* c = nullptr;
xcb_window_t window = 0;

xcb_atom_t atom(const char* name) {
    // This waits for the reply. If no reply comes, it returns XCB_NONE, and the reply is freed
    // either way.
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
}

// A server timestamp, from a change of one of our own properties.
xcb_timestamp_t serverTime(xcb_atom_t stamp) {
    // Appending zero bytes still changes the property, so the server sends a PropertyNotify
    // carrying its current time.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, stamp, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c);
    for (;;) {
        xcb_generic_event_t* e = xcb_wait_for_event(c);
        if (!e) std::exit(3);
        // Masking with 0x7f clears the sent-event bit, so events sent by other clients are matched
        // too. Any other event read while waiting here is freed unhandled.
        if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            if (p->window == window && p->atom == stamp) {
                const xcb_timestamp_t t = p->time;
                std::free(e);
                return t;
            }
        }
        std::free(e);
    }
}

void notify(const xcb_selection_request_event_t* req, xcb_atom_t property) {
    xcb_selection_notify_event_t ev{};
    ev.response_type = XCB_SELECTION_NOTIFY;
    ev.time = req->time;
    ev.requestor = req->requestor;
    ev.selection = req->selection;
    ev.target = req->target;
    ev.property = property;
    // With no event mask and no propagation, the event goes to the client that created the
    // requestor window. Passing XCB_NONE as the property refuses the request.
    xcb_send_event(c, 0, req->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char*>(&ev));
    xcb_flush(c);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string mode = argv[1];
    const bool mute = mode == "mute";
    // The text is N bytes of 'i'. A missing or non-numeric N gives an empty text.
    const std::string text(argc > 2 ? size_t(std::atoll(argv[2])) : 0, 'i');
    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) return 3;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps the root iterator to the screen named by the display.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // This is a 1×1 input-only window. It watches property changes only so that serverTime sees
    // its own stamp.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, it.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t clipboard = atom("CLIPBOARD"), targets = atom("TARGETS"),
                     utf8 = atom("UTF8_STRING"), incr = atom("INCR"), stamp = atom("CLIPXOWNER");

    const auto take = [&] {
        xcb_set_selection_owner(c, window, clipboard, serverTime(stamp));
        xcb_flush(c);
        std::puts("owned");
        std::fflush(stdout);
    };
    take();

    // Transfers under way: requestor window and property -> bytes sent.
    std::map<std::pair<xcb_window_t, xcb_atom_t>, size_t> sending;
    std::string input;
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            const int type = e->response_type & 0x7f;
            // In mute mode, requests are freed without ever being answered.
            if (type == XCB_SELECTION_REQUEST && !mute) {
                auto* req = reinterpret_cast<xcb_selection_request_event_t*>(e);
                // When a requestor gives no property, the target atom is used as the property
                // instead.
                const xcb_atom_t property = req->property ? req->property : req->target;
                if (req->target == targets) {
                    const xcb_atom_t list[] = {targets, utf8};
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, property,
                                        XCB_ATOM_ATOM, 32, 2, list);
                    notify(req, property);
                } else if (req->target == utf8) {
                    // Its deletions of the property ask for the next piece.
                    const uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(c, req->requestor, XCB_CW_EVENT_MASK, &watch);
                    const uint32_t size = uint32_t(text.size());
                    // The INCR property holds the total size as one 32-bit value. The data pieces
                    // follow only after the requestor deletes this property.
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, property, incr,
                                        32, 1, &size);
                    sending[{req->requestor, property}] = 0;
                    notify(req, property);
                } else {
                    // Any target other than TARGETS or UTF8_STRING is refused.
                    notify(req, XCB_NONE);
                }
            } else if (type == XCB_PROPERTY_NOTIFY) {
                auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
                const auto at = sending.find({p->window, p->atom});
                // Only a deletion of a property under transfer sends the next piece.
                if (at != sending.end() && p->state == XCB_PROPERTY_DELETE) {
                    // Each piece is at most 64 KiB. For N = 100000, the pieces are 65536 bytes,
                    // then 34464, then 0.
                    const size_t n = std::min<size_t>(64 * 1024, text.size() - at->second);
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, p->window, p->atom, utf8, 8,
                                        uint32_t(n), text.data() + at->second);
                    xcb_flush(c);
                    at->second += n;
                    // The entry is removed only after the zero-length piece is written.
                    if (n == 0) sending.erase(at); // the empty piece ends it
                }
            }
            std::free(e);
        }
        if (xcb_connection_has_error(c)) return 3;
        // Once the queued events are drained, this blocks until X or stdin is readable. A failed
        // poll, such as one interrupted by a signal, is simply retried.
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            // End of input, or a read error, ends the program with status 0.
            if (n <= 0) return 0;
            input.append(buffer, size_t(n));
            for (size_t end; (end = input.find('\n')) != std::string::npos;) {
                // Only a whole line exactly "again" takes the clipboard again. An unfinished last
                // line stays buffered until its newline arrives.
                if (input.compare(0, end, "again") == 0) take();
                input.erase(0, end + 1);
            }
        }
    }
}
