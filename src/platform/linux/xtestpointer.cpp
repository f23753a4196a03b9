#include "xtestpointer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace lorvanta::platform {

namespace {

template <class T> struct Reply {
    T* p = nullptr;
    explicit Reply(T* reply) : p(reply) {}
    ~Reply() { std::free(p); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// One primary of a pixel value, scaled to a byte.
int primary(quint32 value, quint32 mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const quint32 max = mask >> shift;
    return int(((value & mask) >> shift) * 255 / max);
}

} // namespace

struct XTestPointer::Impl {
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    bool tried = false;
    bool xtest = false;

    ~Impl() {
        if (connection) xcb_disconnect(connection);
    }

    // Opens the connection at first use; nothing is tried without a display.
    bool open() {
        if (tried) return connection && !xcb_connection_has_error(connection);
        tried = true;
        if (qEnvironmentVariableIsEmpty("DISPLAY")) return false;
        int screenNumber = 0;
        xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return false;
        }
        connection = c;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        screen = it.data;
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_test_id);
        xtest = ext && ext->present;
        return screen != nullptr;
    }

    // Waits until the server has handled everything sent so far.
    void sync() {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    const xcb_visualtype_t* rootVisual() const {
        for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == screen->root_visual) return v.data;
        return nullptr;
    }
};

XTestPointer::XTestPointer() : impl_(std::make_unique<Impl>()) {}
XTestPointer::~XTestPointer() = default;

std::optional<QPoint> XTestPointer::position() {
    if (!impl_->open()) return std::nullopt;
    xcb_connection_t* c = impl_->connection;
    Reply reply(xcb_query_pointer_reply(c, xcb_query_pointer(c, impl_->screen->root), nullptr));
    if (!reply) return std::nullopt;
    return QPoint(reply->root_x, reply->root_y);
}

bool XTestPointer::moveTo(QPoint point) {
    if (!impl_->open() || !impl_->xtest) return false;
    // X coordinates are 16 bits: a point beyond the screen goes to its edge,
    // never wrapped around to somewhere else.
    const qint16 x = qint16(std::clamp(point.x(), 0, int(impl_->screen->width_in_pixels) - 1));
    const qint16 y = qint16(std::clamp(point.y(), 0, int(impl_->screen->height_in_pixels) - 1));
    xcb_test_fake_input(impl_->connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME,
                        impl_->screen->root, x, y, 0);
    impl_->sync();
    return true;
}

bool XTestPointer::click(MouseButton button) {
    if (!impl_->open() || !impl_->xtest) return false;
    const quint8 number = button == MouseButton::Left ? 1 : 3;
    xcb_connection_t* c = impl_->connection;
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, number, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // The server holds the release back by 20 ms; nothing waits here.
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, number, 20, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
    return true;
}

std::optional<ScreenColour> XTestPointer::pixel(QPoint point) {
    if (!impl_->open()) return std::nullopt;
    const xcb_screen_t* s = impl_->screen;
    if (point.x() < 0 || point.y() < 0 || point.x() >= s->width_in_pixels ||
        point.y() >= s->height_in_pixels)
        return std::nullopt;
    const xcb_visualtype_t* visual = impl_->rootVisual();
    if (!visual) return std::nullopt;
    xcb_connection_t* c = impl_->connection;
    Reply image(xcb_get_image_reply(c,
                                    xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, s->root,
                                                  qint16(point.x()), qint16(point.y()), 1, 1, ~0u),
                                    nullptr));
    if (!image) return std::nullopt;
    const quint8* data = xcb_get_image_data(image.p);
    const int length = std::min(xcb_get_image_data_length(image.p), 4);
    const bool msbFirst = xcb_get_setup(c)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    quint32 value = 0;
    for (int i = 0; i < length; ++i)
        value |= quint32(data[msbFirst ? i : length - 1 - i]) << (8 * (length - 1 - i));
    return ScreenColour{primary(value, visual->red_mask), primary(value, visual->green_mask),
                        primary(value, visual->blue_mask)};
}

} // namespace lorvanta::platform
