#include "platform/backend/XcbConnection.h"

#include <xcb/bigreq.h>
#include <xcb/shm.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

namespace platform {

namespace {

// What one request carries at most (less on a server with a smaller
// limit): texts larger than this go in INCR chunks, frames without shared
// memory in several puts from a small buffer, reused, rather than a second
// copy of the frame.
constexpr std::size_t kRequestChunkBytes = 256u << 10;

// In the order of the Atom enumeration.
constexpr const char* kAtomNames[] = {
    "WM_PROTOCOLS",  "WM_DELETE_WINDOW", "_NET_WM_NAME",    "_NET_WM_ICON", "_NET_WM_PID",
    "_NET_WORKAREA", "UTF8_STRING",      "CLIPBOARD",       "TARGETS",      "INCR",
    "TEXT",          "TIMESTAMP",        "CALCUL_TRANSFER",
};
static_assert(std::size(kAtomNames) == XcbConnection::AtomCount, "one name for each atom");

// The host pixel value of a channel value 0..255 under a mask.
std::uint32_t channel(std::uint32_t value8, std::uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const std::uint32_t v = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
    return (v << shift) & mask;
}

}  // namespace

std::uint32_t XcbConnection::PixelFormat::pack(std::uint32_t rgb) const {
    const std::uint32_t v = channel((rgb >> 16) & 0xFF, redMask) | channel((rgb >> 8) & 0xFF, greenMask) |
                            channel(rgb & 0xFF, blueMask);
    return swap ? __builtin_bswap32(v) : v;
}

std::unique_ptr<XcbConnection> XcbConnection::open() {
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    std::unique_ptr<XcbConnection> c(new XcbConnection(connection, screen));
    if (!c->setUp()) return nullptr;
    return c;
}

XcbConnection::~XcbConnection() {
    for (xcb_generic_event_t* e : setAside_) std::free(e);
    // What the parts asked on their way out (destroying the window, freeing
    // the pixmap) goes before the connection closes.
    if (!failed()) xcb_flush(connection_);
    xcb_disconnect(connection_);
}

bool XcbConnection::setUp() {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber_ && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem == 0) return false;
    const xcb_screen_t* screen = it.data;
    root_ = screen->root;
    visual_ = screen->root_visual;
    depth_ = screen->root_depth;
    screenWidth_ = screen->width_in_pixels;
    screenHeight_ = screen->height_in_pixels;

    // The pixels we put must be 32 bits of true colour.
    bool formatOk = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f))
        if (f.data->depth == depth_) formatOk = f.data->bits_per_pixel == 32;
    const xcb_visualtype_t* visual = nullptr;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0 && visual == nullptr;
         xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v))
            if (v.data->visual_id == visual_) visual = v.data;
    if (!formatOk || visual == nullptr || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR) return false;
    format_.redMask = visual->red_mask;
    format_.greenMask = visual->green_mask;
    format_.blueMask = visual->blue_mask;
    format_.swap =
        (setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST) != (std::endian::native == std::endian::big);

    // Every atom in one batch with the extensions and the root's
    // attributes: all requests out, then all replies in. BIG-REQUESTS is
    // only asked about here: enabling it needs the answer, which comes with
    // the atoms' (asking for the length now would wait for it alone).
    xcb_prefetch_extension_data(connection_, &xcb_big_requests_id);
    xcb_prefetch_extension_data(connection_, &xcb_shm_id);
    const auto rootCookie = xcb_get_window_attributes(connection_, root_);
    xcb_intern_atom_cookie_t cookies[AtomCount];
    for (int i = 0; i < AtomCount; ++i) {
        // The work area is only worth knowing when a window manager set it.
        const bool onlyIfExists = i == NetWorkarea;
        cookies[i] = xcb_intern_atom(connection_, onlyIfExists,
                                     static_cast<std::uint16_t>(std::strlen(kAtomNames[i])), kAtomNames[i]);
    }
    for (int i = 0; i < AtomCount; ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookies[i], nullptr);
        atoms_[i] = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
    }
    if (xcb_get_window_attributes_reply_t* r =
            xcb_get_window_attributes_reply(connection_, rootCookie, nullptr)) {
        mapsRedirected_ = (r->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) != 0;
        std::free(r);
    }
    if (failed()) return false;
    // The second and last round trip: the request length and the work area.
    xcb_prefetch_maximum_request_length(connection_);
    readUsableArea();
    maxRequestBytes_ = static_cast<std::size_t>(xcb_get_maximum_request_length(connection_)) * 4;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection_, &xcb_shm_id);
    hasShm_ = shm != nullptr && shm->present;
    return !failed();
}

void XcbConnection::readUsableArea() {
    usable_ = Viewport::HostRect{0, 0, screenWidth_, screenHeight_};
    if (atoms_[NetWorkarea] == XCB_ATOM_NONE) return;
    const auto cookie = xcb_get_property(connection_, 0, root_, atoms_[NetWorkarea], XCB_ATOM_CARDINAL, 0, 4);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    if (reply == nullptr) return;
    if (reply->format == 32 && xcb_get_property_value_length(reply) >= 16) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // Any client may write the property: only an area inside the
        // screen is believed (in 64 bits, so that no sum overflows), which
        // also keeps every later position and size in 16 bits.
        const std::uint64_t x = v[0], y = v[1], w = v[2], h = v[3];
        if (w > 0 && h > 0 && x + w <= static_cast<std::uint64_t>(screenWidth_) &&
            y + h <= static_cast<std::uint64_t>(screenHeight_))
            usable_ = Viewport::HostRect{static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                                         static_cast<int>(h)};
    }
    std::free(reply);
}

void XcbConnection::sync() const {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

std::size_t XcbConnection::requestChunkBytes() const {
    // A request over the server's limit closes the connection; 64 bytes
    // leave room for the request's header.
    return std::min(kRequestChunkBytes, maxRequestBytes_ > 64 ? maxRequestBytes_ - 64 : 0);
}

xcb_generic_event_t* XcbConnection::next() {
    if (!setAside_.empty()) {
        xcb_generic_event_t* e = setAside_.front();
        setAside_.pop_front();
        return e;
    }
    return xcb_poll_for_event(connection_);
}

bool XcbConnection::hasEventWaiting() {
    if (!setAside_.empty()) return true;
    xcb_generic_event_t* e = xcb_poll_for_queued_event(connection_);
    if (e == nullptr) return false;
    setAside_.push_back(e);  // nothing else is set aside: next() gives it first
    return true;
}

void XcbConnection::dispatch(const xcb_generic_event_t& event, Events& to) const {
    const std::uint8_t type = typeOf(event);
    switch (type) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
            to.key(reinterpret_cast<const xcb_key_press_event_t&>(event), type == XCB_KEY_PRESS);
            return;
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
            to.button(reinterpret_cast<const xcb_button_press_event_t&>(event), type == XCB_BUTTON_PRESS);
            return;
        case XCB_MOTION_NOTIFY:
            to.motion(reinterpret_cast<const xcb_motion_notify_event_t&>(event));
            return;
        case XCB_CONFIGURE_NOTIFY:
            // Sizes only from the server; a window manager's sent one after
            // a move brings a place and no new size.
            if (fromServer(event))
                to.configured(reinterpret_cast<const xcb_configure_notify_event_t&>(event));
            return;
        case XCB_CLIENT_MESSAGE:
            to.clientMessage(reinterpret_cast<const xcb_client_message_event_t&>(event));
            return;
        case XCB_DESTROY_NOTIFY:
            // A window is gone only when the server says so.
            if (fromServer(event))
                to.destroyed(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
            return;
        case XCB_FOCUS_OUT:
            to.focusOut();
            return;
        case XCB_SELECTION_REQUEST:
            to.selectionRequest(reinterpret_cast<const xcb_selection_request_event_t&>(event));
            return;
        case XCB_SELECTION_CLEAR:
            // A forged one would drop a text we still own.
            if (fromServer(event))
                to.selectionClear(reinterpret_cast<const xcb_selection_clear_event_t&>(event));
            return;
        case XCB_PROPERTY_NOTIFY:
            // A forged delete would send the next INCR chunk over one not read yet.
            if (fromServer(event))
                to.propertyChanged(reinterpret_cast<const xcb_property_notify_event_t&>(event));
            return;
        default:
            to.other(event);
            return;
    }
}

}  // namespace platform
