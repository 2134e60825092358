// The top-level window the desktop is shown in. Made unmapped, at the
// largest whole scale at which the desktop fits the usable area with room
// for a window manager's frame, centred there, with its background plain
// black (the picture is a child window, XcbPicture). What a window manager
// reads is set at once: WM_NAME and _NET_WM_NAME "Calcul", WM_CLASS
// "calcul", "Calcul", WM_DELETE_WINDOW, _NET_WM_PID and WM_CLIENT_MACHINE,
// the input hint, the program's position (PPosition) and the desktop's size
// as the least (PMinSize), and the icon when there is one. Mapped at the
// first frame, or at once under a window manager (XcbBackend); its size
// then follows what the server reports.
#pragma once

#include <xcb/xcb.h>

#include "platform/backend/Backend.h"
#include "platform/backend/XcbConnection.h"
#include "platform/graphics/Icon.h"

namespace platform {

class XcbHostWindow {
public:
    // `icon` may be null; it must outlive the window. `mapNow`: mapped as
    // soon as it is made (see map()).
    XcbHostWindow(XcbConnection& connection, DesktopSize desktop, const IconTemplate* icon,
                  bool mapNow = false);
    // Destroys the window, unless it is gone already or the connection is.
    ~XcbHostWindow();
    XcbHostWindow(const XcbHostWindow&) = delete;
    XcbHostWindow& operator=(const XcbHostWindow&) = delete;

    xcb_window_t id() const { return window_; }
    // The scale the window was made for.
    int startScale() const { return startScale_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Asks for the map once; later calls do nothing.
    void map();
    // The size the server reports, clamped to what a window can be;
    // whether it differs from the last.
    bool resized(int width, int height);
    // Whether the message is the window manager's WM_DELETE_WINDOW for us.
    bool isDeleteRequest(const xcb_client_message_event_t& m) const;
    // Destroyed from outside: nothing is asked of it any more.
    void markGone() { gone_ = true; }
    bool gone() const { return gone_; }

private:
    void setProperties(DesktopSize desktop, const IconTemplate* icon);

    XcbConnection& connection_;
    xcb_window_t window_ = 0;
    int startScale_ = 1;
    int width_ = 0;
    int height_ = 0;
    bool gone_ = false;
    bool mapAsked_ = false;
};

}  // namespace platform
