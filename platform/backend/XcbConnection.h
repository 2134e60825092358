// The one connection to the X server and what every part of the XCB backend
// reads of it: the screen (root, visual, pixel format, size), the atoms, all
// asked for in one batch at the start, the usable area, the largest request
// the server takes, and whether a window manager redirects map requests;
// two round trips after the connection's own. Also where events come from:
// the queue, with those set aside while a part waited for one event, and the
// switch that hands each event to the handler of its kind.
//
// Any client may send our windows any event (SendEvent). The switch passes
// on sizes, destroyed windows, property changes and the loss of a selection
// only from the server's own events (the send_event bit clear); the
// ConfigureNotify that a window manager sends after a move, the one such
// event owed to us, brings only a place, which nothing here uses.
#pragma once

#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>

#include "platform/backend/Viewport.h"

namespace platform {

class XcbConnection {
public:
    enum Atom : int {
        WmProtocols,
        WmDeleteWindow,
        NetWmName,
        NetWmIcon,
        NetWmPid,
        NetWorkarea,
        Utf8String,
        Clipboard,
        Targets,
        Incr,
        Text,
        Timestamp,
        Transfer,  // our own property that selections are converted into
        AtomCount,
    };

    // How a desktop colour (0x00RRGGBB) is stored in a pixel of a 32-bit
    // true-colour visual with the given channel masks, in the server's byte
    // order (`swap` when it is not the host's).
    struct PixelFormat {
        std::uint32_t redMask = 0xFF0000, greenMask = 0xFF00, blueMask = 0xFF;
        bool swap = false;
        std::uint32_t pack(std::uint32_t rgb) const;
        bool identity() const {
            return redMask == 0xFF0000 && greenMask == 0xFF00 && blueMask == 0xFF && !swap;
        }
    };

    // The handlers of the switch, one for each kind of event the backend
    // takes.
    class Events {
    public:
        virtual void key(const xcb_key_press_event_t& e, bool down) = 0;
        virtual void button(const xcb_button_press_event_t& e, bool down) = 0;
        virtual void motion(const xcb_motion_notify_event_t& e) = 0;
        virtual void configured(const xcb_configure_notify_event_t& e) = 0;
        virtual void clientMessage(const xcb_client_message_event_t& e) = 0;
        virtual void destroyed(xcb_window_t window) = 0;
        virtual void focusOut() = 0;
        virtual void selectionRequest(const xcb_selection_request_event_t& e) = 0;
        virtual void selectionClear(const xcb_selection_clear_event_t& e) = 0;
        virtual void propertyChanged(const xcb_property_notify_event_t& e) = 0;
        // Extension events (XKB's), and errors (type 0).
        virtual void other(const xcb_generic_event_t& e) = 0;

    protected:
        ~Events() = default;
    };

    // Null when no X server can be reached (DISPLAY unset or wrong) or its
    // screen is not a 24- or 32-bit true-colour one.
    static std::unique_ptr<XcbConnection> open();
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    xcb_connection_t* get() const { return connection_; }
    bool failed() const { return xcb_connection_has_error(connection_) != 0; }
    void flush() const { xcb_flush(connection_); }
    // A round trip: every request before it has been handled.
    void sync() const;

    xcb_atom_t atom(Atom a) const { return atoms_[a]; }
    xcb_window_t root() const { return root_; }
    xcb_visualid_t visual() const { return visual_; }
    std::uint8_t depth() const { return depth_; }
    const PixelFormat& format() const { return format_; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    bool hasShm() const { return hasShm_; }
    // Whether someone (a window manager) redirects the root's map requests:
    // a window mapped then shows only once that one has handled it.
    bool mapsRedirected() const { return mapsRedirected_; }
    // What the window manager leaves of the screen (_NET_WORKAREA, believed
    // only inside the screen), else the whole screen.
    const Viewport::HostRect& usableArea() const { return usable_; }
    // The largest payload one request (a ChangeProperty of text, a PutImage)
    // may carry on this server: at most 256 KB, less where the server's
    // limit is smaller.
    std::size_t requestChunkBytes() const;

    // The next event, those set aside first; null when there is none.
    xcb_generic_event_t* next();
    std::size_t eventsSetAside() const { return setAside_.size(); }
    // Whether an event has already been read from the socket and waits to
    // be taken: a reply waited for (a round trip after the last next())
    // reads every event that came before it into the library's queue,
    // where polling the socket would not see it.
    bool hasEventWaiting();
    // Hands the event to the handler of its kind.
    void dispatch(const xcb_generic_event_t& event, Events& to) const;

    // Waits for an event that `wanted` accepts; the others go to `other`,
    // which gives whether it dealt with them, and are set aside for next()
    // otherwise. Null at `deadline`, when the connection fails, or as soon
    // as `wakeFd` (-1: none) is readable.
    template <typename Wanted, typename Other>
    xcb_generic_event_t* waitFor(Wanted wanted, Other other, std::chrono::steady_clock::time_point deadline,
                                 int wakeFd);

    // The event code, without the bit that marks sent events.
    static std::uint8_t typeOf(const xcb_generic_event_t& e) { return e.response_type & 0x7F; }
    // Whether the server made the event, rather than a client through SendEvent.
    static bool fromServer(const xcb_generic_event_t& e) { return (e.response_type & 0x80) == 0; }

private:
    XcbConnection(xcb_connection_t* connection, int screen)
        : connection_(connection), screenNumber_(screen) {}
    bool setUp();
    void readUsableArea();

    xcb_connection_t* connection_;
    int screenNumber_;
    xcb_window_t root_ = 0;
    xcb_visualid_t visual_ = 0;
    std::uint8_t depth_ = 0;
    PixelFormat format_;
    int screenWidth_ = 0;  // the root window's size
    int screenHeight_ = 0;
    Viewport::HostRect usable_;
    bool hasShm_ = false;
    bool mapsRedirected_ = false;
    std::size_t maxRequestBytes_ = 0;
    xcb_atom_t atoms_[AtomCount] = {};
    std::deque<xcb_generic_event_t*> setAside_;
};

template <typename Wanted, typename Other>
xcb_generic_event_t* XcbConnection::waitFor(Wanted wanted, Other other,
                                            std::chrono::steady_clock::time_point deadline, int wakeFd) {
    xcb_flush(connection_);
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
            if (wanted(*e)) return e;
            if (other(*e)) {
                std::free(e);
            } else {
                setAside_.push_back(e);
            }
        }
        if (failed()) return nullptr;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) return nullptr;
        pollfd fds[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {wakeFd, POLLIN, 0}};
        poll(fds, wakeFd >= 0 ? 2 : 1, static_cast<int>(left));
        if (fds[1].revents & POLLIN) return nullptr;
    }
}

}  // namespace platform
