// The layer's top-level windows as X windows of their own, each managed by
// the user's window manager (or, for menus, shown raised and unmanaged):
// their creation with the properties a window manager reads, the requests
// that place, show, stack and activate them, each one's picture, and the
// window manager's answers turned back into the layer's host events.
//
//  * Which windows. Frames are managed and undecorated (the layer draws its
//    own title bar), fixed in size (min = max), placed where the program
//    says (USPosition|PPosition, StaticGravity), in one group whose leader
//    is the backend's own unmapped window. Owned frames are transient for
//    their owner, dialogs kept off the taskbar and pager, modal while their
//    owner is disabled. Menus are override-redirect drop-down menus, kept
//    on the screen and raised when shown.
//  * Requests go out as requests: a move or a restack is a configure
//    request the window manager may grant or not, an activation is
//    _NET_ACTIVE_WINDOW. What it did comes back as events, read from the
//    server's own state at the end of each batch of events: where a window
//    now lies (after any ConfigureNotify, the window manager's synthetic
//    one after a move included), which of ours has the focus (the batch's
//    last state, pointer and keyboard grabs ignored), the stacking
//    (_NET_CLIENT_LIST_STACKING). Nothing that came from the window manager
//    is sent back to it, and what the layer asked and got is not told back
//    to it; a restack that was refused is, once the window manager has
//    answered the request (its ConfigureNotify). A window manager's frame moves our window on the
//    root without our window hearing of it (it has not moved in the frame),
//    and one that takes a window on may move the frame after the place was
//    read: the frames round each window are watched too, from the moment it
//    is put in one, so that a place read too early is read again.
//  * The program's first window is mapped when it is shown, so that the
//    window manager takes it on while its first frame is painted (black
//    until the frame is put); every later one, and any menu, at its first
//    present, with its picture in place.
//    Until every shown window has had its first present, nothing is asked
//    of the server (places and stacking wait): the window manager holds the
//    server while it takes a window on, and a question would wait for it.
//    The launch (DESKTOP_STARTUP_ID) ends once the main window is mapped
//    with its frame put.
//    While a menu is open the pointer is grabbed (owner events), so that a
//    click on another program reaches the layer and closes the menu; the
//    grab ends with the menu.
//  * A top-level window destroyed by anyone but us ends the program (quit
//    path); WM_DELETE_WINDOW asks the layer to close that one window.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/backend/XcbConnection.h"
#include "platform/backend/XcbHostGeometry.h"
#include "platform/backend/XcbShmSegment.h"

namespace platform {

class XcbHostPicture;

class XcbTopLevelHost {
public:
    // What the host needs of the backend's connection.
    struct Screen {
        xcb_connection_t* connection = nullptr;
        xcb_window_t root = 0;
        std::uint8_t depth = 0;
        int width = 0;  // the root's size
        int height = 0;
        XcbConnection::PixelFormat format;
        std::size_t chunkBytes = 0;  // what one request may carry
        xcb_window_t leader = 0;     // the group leader, unmapped, ours
    };

    // Null when no window manager manages the screen: the root names, in
    // _NET_SUPPORTING_WM_CHECK, a live window that names itself there.
    // `scale`: CALCUL_SCALE, when given. `startupId`: the launch to end
    // once the main window is mapped (empty: none).
    static std::unique_ptr<XcbTopLevelHost> create(const Screen& screen, DesktopSize boxed,
                                                   std::optional<int> scale, std::string startupId);
    ~XcbTopLevelHost();
    XcbTopLevelHost(const XcbTopLevelHost&) = delete;
    XcbTopLevelHost& operator=(const XcbTopLevelHost&) = delete;

    const XcbHostGeometry& geometry() const { return geometry_; }

    // The Backend's hosting calls (Backend.h, rules H1 to H4).
    void create(const TopLevel& description);
    void update(const TopLevel& description);
    void configure(HWND window, const RECTL& rect);
    void show(HWND window, bool shown);
    void restack(HWND window, HWND insertBehind);
    void activate(HWND window);
    void destroy(HWND window);
    void present(HWND window, const Surface& pixels, std::span<const RECTL> dirty);
    bool beginMove(HWND window, POINTL pointer);
    void cancelMove(HWND window);
    void grabPointer(HWND menu);

    // One event from the server: true when it was the host's, with what the
    // layer gets of it appended (or kept for finishBatch).
    bool handle(const xcb_generic_event_t* event, std::vector<InputEvent>& out);
    // The end of a batch of events: where windows now lie, the focus and the
    // stacking, as the server has them now.
    void finishBatch(std::vector<InputEvent>& out);
    // The top-level window a pointer event reported to `window` at (x, y),
    // window-relative, lies in; NULLHANDLE outside all of ours.
    HWND pointerWindow(xcb_window_t window, int x, int y) const;
    // A key or button pressed in `window` at server time `time`; its
    // _NET_WM_USER_TIME is written by writeUserTime, at the next present
    // or before the program waits, so that the answer goes out first.
    void noteUserInput(xcb_window_t window, xcb_timestamp_t time);
    // A button pressed at (x, y) on the root: where a move handed to the
    // window manager starts.
    void notePress(int rootX, int rootY) { pressedAt_ = {rootX, rootY}; }
    void writeUserTime();
    // True once, after one of our windows was destroyed by someone else.
    bool takeDestroyedFromOutside();

    // For tests: the X window of a top-level window (0: none).
    xcb_window_t xWindow(HWND window) const;
    bool movesSupported() const { return moveResizeSupported_; }

private:
    enum Atom : int;
    struct Host;

    explicit XcbTopLevelHost(const Screen& screen);
    bool setUp(DesktopSize boxed, std::optional<int> scale);
    Host* find(HWND window);
    const Host* find(HWND window) const;
    xcb_atom_t atom(Atom a) const;

    // Where a window goes on the root; menus within the screen.
    Viewport::HostRect rootRect(const Host& host, const RECTL& rect) const;
    // Every property, when the window is made.
    void setProperties(Host& host);
    void setTitle(Host& host);
    // WM_TRANSIENT_FOR; `initial`: nothing to remove yet.
    void setOwner(Host& host, bool initial);
    void setSizeHints(const Host& host);
    void setWmState(Host& host);
    void map(Host& host);
    // DESKTOP_STARTUP_ID's "remove", once the main window shows its frame.
    void endStartup(const Host& host);
    void sendToRoot(xcb_window_t window, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1,
                    std::uint32_t d2, std::uint32_t d3, std::uint32_t d4);
    void startGrab();
    void takeFocus(Host& host, xcb_timestamp_t time);
    void watchFrames(Host& host);
    void forgetFrames(HWND window);
    void readGeometry(std::vector<InputEvent>& out);
    // _NET_CLIENT_LIST_STACKING asked for, and its answer taken once it
    // has come (Restacked events for what differs).
    void askStacking();
    void takeStacking(std::vector<InputEvent>& out);
    void finishFocus(std::vector<InputEvent>& out);

    Screen screen_;
    XcbHostGeometry geometry_;
    std::vector<xcb_atom_t> atoms_;
    bool moveResizeSupported_ = false;
    std::string startupId_;
    // What every window's picture puts its pixels through; made before
    // the windows and gone after them.
    XcbShmSegment shm_;

    std::map<HWND, std::unique_ptr<Host>> windows_;
    std::unordered_map<xcb_window_t, HWND> byX_;
    std::unordered_map<xcb_window_t, HWND> frames_;  // the window manager's windows round each of ours
    HWND focused_ = NULLHANDLE;
    std::optional<HWND> pendingFocus_;  // the batch's last focus change
    bool stackingChanged_ = false;
    std::optional<xcb_get_property_cookie_t> stackingAsked_;  // the question out, not answered yet
    std::vector<HWND> stacking_;                              // ours, lowest first, as last told
    HWND grab_ = NULLHANDLE;
    bool grabbed_ = false;
    xcb_timestamp_t userTime_ = 0;                  // of the last key or button pressed
    xcb_window_t userTimeWindow_ = 0;               // where userTime_ is still to be written
    std::optional<std::pair<int, int>> pressedAt_;  // the last button press, on the root
    bool destroyedFromOutside_ = false;
    bool mappedOnce_ = false;  // a window of ours has been mapped
};

}  // namespace platform
