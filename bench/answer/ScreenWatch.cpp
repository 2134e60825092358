/*
 * Measures when an X11 client's input shows on the screen, by comparing pixels rather than
 * trusting damage reports alone. Callers first connect, then follow a client's windows, send input
 * with key or click, and pass the returned moment to settle. settle drains the connection through
 * handle, which turns events into screen rectangles for compare. compare updates the pixel copy
 * and records the last change, which settle resets on entry and reads to decide when the screen is
 * quiet. Only settle takes events off the connection, so without calls to it the copy goes stale
 * and new windows go untracked.
 */
#include "ScreenWatch.h"

#include <poll.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

namespace answer {
namespace {

// xcb replies are allocated with malloc and belong to the caller, so the deleter is free. A failed
// request gives null, which tests false, and unique_ptr then skips the deleter.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T* r) {
    return Reply<T>(r, &std::free);
}

constexpr uint32_t kAltL = 0xffe9;

}  // namespace

// Both extensions are checked before the object is built, and each failure path disconnects, since
// xcb_connect returns an object to release even on error. The extension data belongs to xcb's
// cache and is not freed here.
std::optional<ScreenWatch> ScreenWatch::connect(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return std::nullopt;
    }
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c, &xcb_test_id);
    if (damage == nullptr || !damage->present || xtest == nullptr || !xtest->present) {
        xcb_disconnect(c);
        return std::nullopt;
    }
    // The extension must be told which version we speak before its first use.
    std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    ScreenWatch w(c);
    // The server assigns extension event numbers at run time, so handle needs this base to
    // recognise a damage event.
    w.damageEvent_ = damage->first_event;
    return w;
}

// Takes ownership of the connection. The copy starts as zeros and is filled by a full-screen
// compare, so later comparisons have a real baseline.
ScreenWatch::ScreenWatch(xcb_connection_t* c) : c_(c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    root_ = screen->root;
    width_ = screen->width_in_pixels;
    height_ = screen->height_in_pixels;
    idMask_ = setup->resource_id_mask;
    shadow_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Reports creation, mapping, moves and unmapping of the root's direct children. It is selected
    // before the first screen read, so that a window appearing in between still yields an event.
    xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &mask);
    minKeycode_ = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    if (auto r = reply(xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<uint8_t>(count)), nullptr))) {
        symsPerCode_ = r->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r.get());
        keysyms_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(r.get()));
    }
    compare(0, 0, width_, height_, Clock::now());
    // The first read differs from the zeroed copy wherever the screen is not black; that is no
    // change worth reporting.
    lastChange_.reset();
}

// Emptying the source's connection leaves one owner, so the moved-from destructor does not
// disconnect. connect relies on this when it returns its local object.
ScreenWatch::ScreenWatch(ScreenWatch&& o) noexcept
    : c_(std::exchange(o.c_, nullptr)),
      root_(o.root_),
      width_(o.width_),
      height_(o.height_),
      idMask_(o.idMask_),
      damageEvent_(o.damageEvent_),
      bases_(std::move(o.bases_)),
      damages_(std::move(o.damages_)),
      shadow_(std::move(o.shadow_)),
      lastChange_(o.lastChange_),
      minKeycode_(o.minKeycode_),
      symsPerCode_(o.symsPerCode_),
      keysyms_(std::move(o.keysyms_)) {}

ScreenWatch::~ScreenWatch() {
    if (c_ != nullptr) xcb_disconnect(c_);
}

xcb_atom_t ScreenWatch::atom(const char* name) {
    auto r = reply(xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// A missing property comes back with format 0 and gives an empty list. The request's length counts
// 32-bit units, so at most 1024 windows are read, while the value length is in bytes, hence the
// division by 4.
std::vector<xcb_window_t> ScreenWatch::clients() {
    std::vector<xcb_window_t> out;
    auto r = reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, root_, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024), nullptr));
    if (r && r->format == 32) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(r.get()));
        out.assign(ids, ids + xcb_get_property_value_length(r.get()) / 4);
    }
    return out;
}

// The map keeps a window from getting a second damage object, which would report each drawing
// twice. Raw rectangles are reported for each drawing operation, so nothing has to be subtracted
// to get the next event.
void ScreenWatch::track(xcb_window_t w) {
    if (damages_.count(w) != 0) return;
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &mask);
    const xcb_damage_damage_t d = xcb_generate_id(c_);
    xcb_damage_create(c_, d, w, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    damages_[w] = d;
}

void ScreenWatch::follow(xcb_window_t w) {
    // The bits outside the mask identify the owning client. With a mask of 0x1fffff, window
    // 0x60000a has base 0x600000, as does every other window of that client.
    const uint32_t base = w & ~idMask_;
    if (std::find(bases_.begin(), bases_.end(), base) == bases_.end()) bases_.push_back(base);
    // Its windows on the root already: those to come are seen at their creation.
    if (auto tree = reply(xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr))) {
        const xcb_window_t* kids = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if ((kids[i] & ~idMask_) == base) track(kids[i]);
        }
    }
    // W may have been reparented into a frame, in which case it is not among the root's children;
    // track ignores it if it was found there.
    track(w);
    xcb_flush(c_);
}

std::optional<ScreenWatch::Box> ScreenWatch::place(xcb_window_t w) {
    auto g = reply(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr));
    // Geometry is relative to the parent, which may be a frame, so W's origin is translated to
    // root coordinates instead.
    auto t =
        reply(xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 0, 0), nullptr));
    if (!g || !t) return std::nullopt;
    return Box{t->dst_x, t->dst_y, g->width, g->height};
}

bool ScreenWatch::activate(xcb_window_t w) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = atom("_NET_ACTIVE_WINDOW");
    ev.data.data32[0] = 2;  // from a pager: window managers obey it
    ev.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c_);
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < deadline) {
        auto f = reply(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        // The focus may land on another window of the same client, so the client bases are
        // compared and not the ids.
        if (f && f->focus != XCB_NONE && f->focus != root_ && (f->focus & ~idMask_) == (w & ~idMask_))
            return true;
        // Doubles as the pause between focus queries and keeps the pixel copy current. It also
        // clears any earlier recorded change.
        settle(Clock::now(), std::chrono::milliseconds(10), std::chrono::milliseconds(20));
    }
    return false;
}

// Looks at the first keysym of each keycode only, so a symbol needing Shift is not found. With a
// minimum keycode of 8 and 7 keysyms per code, a match at index 14 gives 8 + 14 / 7 = 10. The
// result 0 means none, as valid keycodes start at 8.
xcb_keycode_t ScreenWatch::keycodeOf(uint32_t keysym) {
    if (symsPerCode_ <= 0) return 0;
    for (std::size_t i = 0; i < keysyms_.size(); i += static_cast<std::size_t>(symsPerCode_)) {
        if (keysyms_[i] == keysym) return static_cast<xcb_keycode_t>(minKeycode_ + i / symsPerCode_);
    }
    return 0;
}

Clock::time_point ScreenWatch::key(uint32_t keysym, bool withAlt) {
    const xcb_keycode_t code = keycodeOf(keysym);
    const xcb_keycode_t alt = keycodeOf(kAltL);
    // Taken after the keycode lookups and before the first request, so the interval covers the
    // sending too. Alt goes down first and up last, to enclose the key.
    const auto t0 = Clock::now();
    if (withAlt) xcb_test_fake_input(c_, XCB_KEY_PRESS, alt, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (withAlt) xcb_test_fake_input(c_, XCB_KEY_RELEASE, alt, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c_);
    return t0;
}

void ScreenWatch::moveTo(int x, int y) {
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<int16_t>(x),
                        static_cast<int16_t>(y), 0);
    xcb_flush(c_);
}

Clock::time_point ScreenWatch::click(int x, int y) {
    moveTo(x, y);
    // Lets any repaint caused by the pointer's arrival finish first, so that it is not counted as
    // the answer to the button.
    settle(Clock::now(), std::chrono::milliseconds(50), std::chrono::milliseconds(500));
    const auto t0 = Clock::now();
    xcb_test_fake_input(c_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c_);
    return t0;
}

// Clips the rectangle to the screen, reads it from the root and updates the copy. With x = -5 and
// w = 20, columns 0 to 14 are read. AT comes from the caller, taken before this round trip, so the
// cost of the read is not added to the measured time. An unreadable image or a depth other than 24
// leaves the copy and the last change untouched.
void ScreenWatch::compare(int x, int y, int w, int h, Clock::time_point at) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
    if (x1 <= x0 || y1 <= y0) return;
    auto img = reply(
        xcb_get_image_reply(c_,
                            xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<int16_t>(x0),
                                          static_cast<int16_t>(y0), static_cast<uint16_t>(x1 - x0),
                                          static_cast<uint16_t>(y1 - y0), ~0u),
                            nullptr));
    if (!img || img->depth != 24) return;
    const uint8_t* data = xcb_get_image_data(img.get());
    const int stride = (x1 - x0) * 4;  // 24-bit depth is sent as 32 bits a pixel on Xvfb
    if (xcb_get_image_data_length(img.get()) < stride * (y1 - y0)) return;
    bool changed = false;
    for (int row = y0; row < y1; ++row) {
        for (int col = x0; col < x1; ++col) {
            uint32_t p;
            std::memcpy(&p, data + (row - y0) * stride + (col - x0) * 4, 4);
            // The top byte is padding at this depth and must not count as a difference.
            p &= 0xFFFFFFu;
            uint32_t& s = shadow_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
                                  static_cast<std::size_t>(col)];
            if (s != p) {
                s = p;
                changed = true;
            }
        }
    }
    if (changed) lastChange_ = at;
}

void ScreenWatch::handle(xcb_generic_event_t* event, Clock::time_point at) {
    // The high bit marks events sent by another client with SendEvent; the type is in the rest.
    // Errors arrive here with type 0 and fall to the default case.
    const uint8_t type = event->response_type & 0x7f;
    if (type == damageEvent_ + XCB_DAMAGE_NOTIFY) {
        const auto* d = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
        if (auto t = reply(xcb_translate_coordinates_reply(
                c_, xcb_translate_coordinates(c_, d->drawable, root_, 0, 0), nullptr))) {
            // The damaged area is relative to its window: area (10, 5) in a window at (100, 50) is
            // compared at (110, 55). If the window is already gone there is no reply and the event
            // is dropped.
            compare(t->dst_x + d->area.x, t->dst_y + d->area.y, d->area.width, d->area.height, at);
        }
        return;
    }
    switch (type) {
        case XCB_CREATE_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_create_notify_event_t*>(event);
            if (std::find(bases_.begin(), bases_.end(), e->window & ~idMask_) != bases_.end())
                track(e->window);
            break;
        }
        case XCB_MAP_NOTIFY: {
            // A window coming on the screen (a pull-down, a frame) shows at
            // once what it holds: read all of it.
            const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            // A tracked child of the root reports its mapping twice, through its own mask and
            // through the root's. Taking the root's copy avoids a second read.
            if (e->event == root_) {
                if (auto b = place(e->window)) compare(b->x, b->y, b->width, b->height, at);
            }
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (e->event == root_)
                compare(e->x, e->y, e->width + 2 * e->border_width, e->height + 2 * e->border_width, at);
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            // What was under it shows again: the whole screen, once (only when
            // a menu or a dialog closes, which is not timed).
            const auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
            if (e->event == root_) compare(0, 0, width_, height_, at);
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            // The server frees the damage object along with its window; dropping the entry lets a
            // reused id be tracked afresh.
            damages_.erase(e->window);
            break;
        }
        default:
            break;
    }
}

std::optional<Clock::time_point> ScreenWatch::settle(Clock::time_point from, std::chrono::milliseconds quiet,
                                                     std::chrono::milliseconds cap) {
    lastChange_.reset();
    const auto start = Clock::now();
    // Requests still buffered would otherwise stay unsent while poll waits for their effects.
    xcb_flush(c_);
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            handle(event, Clock::now());
            std::free(event);
        }
        const auto now = Clock::now();
        // With no change yet, the quiet period runs from the start of the call; each change
        // restarts it.
        const auto since = std::max(lastChange_.value_or(start), start);
        if (now - since >= quiet || now - start >= cap) break;
        pollfd pfd{xcb_get_file_descriptor(c_), POLLIN, 0};
        // The cast truncates, so one is added to avoid waking early: 69.6 ms left gives 69 + 1 =
        // 70. The clamp below wakes the loop at least every 200 ms to test the cap again.
        const auto waitMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(since + quiet - now).count() + 1;
        poll(&pfd, 1, static_cast<int>(std::clamp<long long>(waitMs, 1, 200)));
        // A broken connection would yield no more events, so waiting on is pointless.
        if (xcb_connection_has_error(c_)) break;
    }
    if (lastChange_ && *lastChange_ >= from) return lastChange_;
    return std::nullopt;
}

}  // namespace answer
