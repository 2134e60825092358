#include "platform/backend/XcbHostWindow.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/graphics/Palette.h"

namespace platform {

XcbHostWindow::XcbHostWindow(XcbConnection& connection, DesktopSize desktop, const IconTemplate* icon,
                             bool mapNow)
    : connection_(connection) {
    // A screen may be up to 65535 wide, a window no more than 32767, and
    // positions are 16-bit.
    const Viewport::Placement start =
        Viewport::place(desktop.width, desktop.height, connection.usableArea(), 32767);
    startScale_ = start.scale;
    width_ = desktop.width * start.scale;
    height_ = desktop.height * start.scale;

    window_ = xcb_generate_id(connection.get());
    const std::uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                 XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                 XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                 XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_FOCUS_CHANGE;
    // Black wherever the picture is not, painted by the server from a pixel
    // value alone.
    const std::uint32_t values[] = {connection.format().pack(0), events};
    xcb_create_window(connection.get(), connection.depth(), window_, connection.root(),
                      static_cast<std::int16_t>(start.x), static_cast<std::int16_t>(start.y),
                      static_cast<std::uint16_t>(width_), static_cast<std::uint16_t>(height_), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, connection.visual(),
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    setProperties(desktop, icon);
    if (mapNow) map();
}

XcbHostWindow::~XcbHostWindow() {
    if (!gone_ && !connection_.failed()) xcb_destroy_window(connection_.get(), window_);
}

void XcbHostWindow::setProperties(DesktopSize desktop, const IconTemplate* icon) {
    auto set = [this](xcb_atom_t property, xcb_atom_t type, std::uint8_t format, std::size_t count,
                      const void* data) {
        xcb_change_property(connection_.get(), XCB_PROP_MODE_REPLACE, window_, property, type, format,
                            static_cast<std::uint32_t>(count), data);
    };
    using A = XcbConnection;
    constexpr char title[] = "Calcul";
    set(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof title - 1, title);
    set(connection_.atom(A::NetWmName), connection_.atom(A::Utf8String), 8, sizeof title - 1, title);
    constexpr char wmClass[] = "calcul\0Calcul";  // instance, then class
    set(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
    const xcb_atom_t deleteWindow = connection_.atom(A::WmDeleteWindow);
    set(connection_.atom(A::WmProtocols), XCB_ATOM_ATOM, 32, 1, &deleteWindow);
    // Which process owns the window (window managers kill a hung one by it),
    // on which machine.
    const auto pid = static_cast<std::uint32_t>(getpid());
    set(connection_.atom(A::NetWmPid), XCB_ATOM_CARDINAL, 32, 1, &pid);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        set(XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, std::strlen(host), host);
    // WM_HINTS: the window takes the keyboard focus (InputHint).
    const std::uint32_t hints[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0};
    set(XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    // WM_NORMAL_HINTS: placed by the program (PPosition), never smaller than
    // the desktop (PMinSize).
    std::uint32_t size[18] = {};
    size[0] = 4 | 16;
    size[5] = static_cast<std::uint32_t>(desktop.width);
    size[6] = static_cast<std::uint32_t>(desktop.height);
    set(XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, size);

    if (icon != nullptr) {
        // _NET_WM_ICON: width, height, then ARGB pixels row by row.
        std::vector<std::uint32_t> argb;
        argb.reserve(2 + IconTemplate::kSize * IconTemplate::kSize);
        argb.push_back(IconTemplate::kSize);
        argb.push_back(IconTemplate::kSize);
        for (int row = 0; row < IconTemplate::kSize; ++row)
            for (int col = 0; col < IconTemplate::kSize; ++col) {
                const auto r = static_cast<std::size_t>(row), c = static_cast<std::size_t>(col);
                argb.push_back(icon->opaque[r][c] ? 0xFF000000u | kPalette[icon->colour[r][c] & 0x0F] : 0u);
            }
        set(connection_.atom(A::NetWmIcon), XCB_ATOM_CARDINAL, 32, argb.size(), argb.data());
    }
}

void XcbHostWindow::map() {
    if (mapAsked_) return;  // a second request would reach a window manager as a second MapRequest
    mapAsked_ = true;
    xcb_map_window(connection_.get(), window_);
}

bool XcbHostWindow::resized(int width, int height) {
    if (width == width_ && height == height_) return false;
    width_ = std::clamp(width, 1, 32767);
    height_ = std::clamp(height, 1, 32767);
    return true;
}

bool XcbHostWindow::isDeleteRequest(const xcb_client_message_event_t& m) const {
    return m.window == window_ && m.type == connection_.atom(XcbConnection::WmProtocols) && m.format == 32 &&
           m.data.data32[0] == connection_.atom(XcbConnection::WmDeleteWindow);
}

}  // namespace platform
