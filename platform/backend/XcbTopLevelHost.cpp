#include "platform/backend/XcbTopLevelHost.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <xcb/xcbext.h>

#include "platform/backend/XcbHostPicture.h"
#include "platform/backend/XcbStartupNotify.h"
#include "platform/graphics/Codepage850.h"
#include "platform/graphics/Palette.h"

namespace platform {

enum XcbTopLevelHost::Atom : int {
    WmProtocols,
    WmDeleteWindow,
    WmTakeFocus,
    WmClientLeader,
    NetWmName,
    Utf8String,
    NetWmPid,
    NetWmIcon,
    MotifWmHints,
    NetWmWindowType,
    NetWmWindowTypeNormal,
    NetWmWindowTypeDialog,
    NetWmWindowTypeDropdownMenu,
    NetWmState,
    NetWmStateModal,
    NetWmStateSkipTaskbar,
    NetWmStateSkipPager,
    NetWmUserTime,
    NetActiveWindow,
    NetWmMoveresize,
    NetSupported,
    NetClientListStacking,
    NetSupportingWmCheck,
    NetWorkarea,
    NetCurrentDesktop,
    NetStartupId,
    AtomCount,
};

namespace {

// In the order of the Atom enumeration.
constexpr const char* kAtomNames[] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "WM_TAKE_FOCUS",
    "WM_CLIENT_LEADER",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "_NET_WM_PID",
    "_NET_WM_ICON",
    "_MOTIF_WM_HINTS",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_STATE",
    "_NET_WM_STATE_MODAL",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_SKIP_PAGER",
    "_NET_WM_USER_TIME",
    "_NET_ACTIVE_WINDOW",
    "_NET_WM_MOVERESIZE",
    "_NET_SUPPORTED",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WORKAREA",
    "_NET_CURRENT_DESKTOP",
    "_NET_STARTUP_ID",
};

// _NET_WM_MOVERESIZE's directions, and who asks (1: an application).
constexpr std::uint32_t kMoveResizeMove = 8;
constexpr std::uint32_t kMoveResizeCancel = 11;
constexpr std::uint32_t kSourceApplication = 1;
// _NET_WM_STATE's actions.
constexpr std::uint32_t kStateRemove = 0;
constexpr std::uint32_t kStateAdd = 1;
// WM_SIZE_HINTS flags, and StaticGravity: the window's own position is
// where it lands, whatever the window manager puts round it.
constexpr std::uint32_t kUSPosition = 1, kPPosition = 4, kPMinSize = 16, kPMaxSize = 32, kPWinGravity = 512;
constexpr std::uint32_t kStaticGravity = 10;
// Desktops beyond this many are taken for the first.
constexpr std::uint32_t kMaxDesktops = 1024;

// The shared segment all the windows' pixels go through. What is written
// to it stays resident, so it is no larger than the socket's scratch rows
// it replaces: 64 KB at scale 1, growing with the scale's square (256 KB
// at scale 2, which a dialog's first frame goes round four times), at most
// 1 MB; and at least one scaled row of a window as wide as the screen,
// unless that is over 4 MB (such rows go through the socket).
std::size_t sharedSegmentBytes(int screenWidth, int scale) {
    const auto k = static_cast<std::size_t>(std::max(scale, 1));
    const std::size_t bytes = std::min<std::size_t>((64u << 10) * std::min<std::size_t>(k * k, 16), 1u << 20);
    const std::size_t row = static_cast<std::size_t>(std::max(screenWidth, 1)) * 4 * k;
    return std::max(bytes, std::min<std::size_t>(row, 4u << 20));
}

std::uint8_t eventType(const xcb_generic_event_t* e) {
    return e->response_type & 0x7F;
}
bool sentByClient(const xcb_generic_event_t* e) {
    return (e->response_type & 0x80) != 0;
}

std::string latin1Of(std::string_view cp850Text) {
    std::string out;
    for (const char c : cp850Text) {
        const char32_t u = cp850::toUnicode(static_cast<unsigned char>(c));
        if (u <= 0xFF) out += static_cast<char>(u);
    }
    return out;
}

// The CARDINAL/WINDOW values of a property asked for with `cookie`; empty
// when it is absent, of another format, or the window is gone.
std::vector<std::uint32_t> cardsOf(xcb_connection_t* c, xcb_get_property_cookie_t cookie, xcb_atom_t type) {
    std::vector<std::uint32_t> values;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (reply != nullptr && reply->format == 32 && reply->type == type) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        values.assign(v, v + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// The window's first CARDINAL/WINDOW values of a property, as cardsOf.
std::vector<std::uint32_t> readCards(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                     xcb_atom_t type, std::uint32_t offset, std::uint32_t count) {
    if (property == XCB_ATOM_NONE) return {};
    return cardsOf(c, xcb_get_property(c, 0, window, property, type, offset, count), type);
}

}  // namespace

struct XcbTopLevelHost::Host {
    TopLevel d;
    xcb_window_t x = 0;
    std::unique_ptr<XcbHostPicture> picture;
    bool wantShown = false;
    bool mapped = false;
    bool presented = false;
    bool activateOnMap = false;
    bool geometryChanged = false;  // a ConfigureNotify came: read it back at the batch's end
    bool reparented = false;       // put in another window: its frames to watch at the batch's end
    bool modalShown = false;       // _NET_WM_STATE_MODAL as last set
    bool restackAsked = false;     // a restack asked for: the stacking to read at the answer
    RECTL believed{};              // where the layer thinks it is
    Viewport::HostRect root{};     // where it is on the root, as last known
    bool managed() const { return d.kind != TopLevel::Kind::Menu; }
};

// --- life ----------------------------------------------------------------

std::unique_ptr<XcbTopLevelHost> XcbTopLevelHost::create(const Screen& screen, DesktopSize boxed,
                                                         std::optional<int> scale, std::string startupId) {
    std::unique_ptr<XcbTopLevelHost> host(new XcbTopLevelHost(screen));
    host->startupId_ = std::move(startupId);
    if (!host->setUp(boxed, scale)) return nullptr;
    return host;
}

XcbTopLevelHost::XcbTopLevelHost(const Screen& screen) : screen_(screen), shm_(screen.connection) {}

XcbTopLevelHost::~XcbTopLevelHost() {
    xcb_connection_t* c = screen_.connection;
    if (stackingAsked_) xcb_discard_reply(c, stackingAsked_->sequence);
    if (xcb_connection_has_error(c)) return;
    if (grabbed_) xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    for (auto& [hwnd, host] : windows_) {
        host->picture.reset();
        if (host->x != 0) xcb_destroy_window(c, host->x);
    }
    xcb_flush(c);
}

xcb_atom_t XcbTopLevelHost::atom(Atom a) const {
    return atoms_[static_cast<std::size_t>(a)];
}

bool XcbTopLevelHost::setUp(DesktopSize boxed, std::optional<int> scale) {
    xcb_connection_t* c = screen_.connection;
    static_assert(std::size(kAtomNames) == AtomCount, "one name for each atom");
    xcb_intern_atom_cookie_t cookies[AtomCount];
    for (int i = 0; i < AtomCount; ++i)
        cookies[i] =
            xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(kAtomNames[i])), kAtomNames[i]);
    atoms_.resize(AtomCount);
    for (int i = 0; i < AtomCount; ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookies[i], nullptr);
        atoms_[static_cast<std::size_t>(i)] =
            reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
    }
    if (xcb_connection_has_error(c)) return false;

    // What the root says, all asked at once: one round trip, and one more
    // for the named window. A window manager that has gone may leave the
    // root naming a window that no longer exists, or one reused by someone
    // else: only a window that names itself counts.
    auto ask = [&](Atom property, xcb_atom_t type, std::uint32_t count) {
        return xcb_get_property(c, 0, screen_.root, atom(property), type, 0, count);
    };
    const auto namedCookie = ask(NetSupportingWmCheck, XCB_ATOM_WINDOW, 1);
    const auto supportedCookie = ask(NetSupported, XCB_ATOM_ATOM, 4096);
    const auto currentCookie = ask(NetCurrentDesktop, XCB_ATOM_CARDINAL, 1);
    const auto areaCookie = ask(NetWorkarea, XCB_ATOM_CARDINAL, 4 * kMaxDesktops);  // every desktop's
    const auto named = cardsOf(c, namedCookie, XCB_ATOM_WINDOW);
    const auto supported = cardsOf(c, supportedCookie, XCB_ATOM_ATOM);
    const auto current = cardsOf(c, currentCookie, XCB_ATOM_CARDINAL);
    const auto areas = cardsOf(c, areaCookie, XCB_ATOM_CARDINAL);
    if (named.size() != 1) return false;
    // The shared segment, asked for now: its answer comes with the reply
    // below, and the first present finds it without a round trip. Sized for
    // the scale on the whole screen, which the usable area's is never above.
    if (XcbShmSegment::offered(c)) {
        const int k = XcbHostGeometry::chooseScale(Viewport::HostRect{0, 0, screen_.width, screen_.height},
                                                   boxed, scale);
        shm_.request(sharedSegmentBytes(screen_.width, k));
    }
    const auto self = readCards(c, named[0], atom(NetSupportingWmCheck), XCB_ATOM_WINDOW, 0, 1);
    if (self.size() != 1 || self[0] != named[0]) return false;

    moveResizeSupported_ =
        std::find(supported.begin(), supported.end(), atom(NetWmMoveresize)) != supported.end();

    // The usable area of the current desktop, believed only inside the
    // screen (any client may write it); else the whole screen.
    Viewport::HostRect usable{0, 0, screen_.width, screen_.height};
    const std::size_t desktop = current.size() == 1 && current[0] < kMaxDesktops ? current[0] : 0;
    if (areas.size() >= desktop * 4 + 4) {
        const std::uint64_t x = areas[desktop * 4], y = areas[desktop * 4 + 1], w = areas[desktop * 4 + 2],
                            h = areas[desktop * 4 + 3];
        if (w > 0 && h > 0 && x + w <= static_cast<std::uint64_t>(screen_.width) &&
            y + h <= static_cast<std::uint64_t>(screen_.height))
            usable = Viewport::HostRect{static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                                        static_cast<int>(h)};
    }
    geometry_ = XcbHostGeometry(usable, XcbHostGeometry::chooseScale(usable, boxed, scale));

    // The stacking the window manager publishes.
    const std::uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, screen_.root, XCB_CW_EVENT_MASK, &rootEvents);
    return !xcb_connection_has_error(c);
}

XcbTopLevelHost::Host* XcbTopLevelHost::find(HWND window) {
    const auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : it->second.get();
}

const XcbTopLevelHost::Host* XcbTopLevelHost::find(HWND window) const {
    const auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : it->second.get();
}

xcb_window_t XcbTopLevelHost::xWindow(HWND window) const {
    const Host* h = find(window);
    return h != nullptr ? h->x : 0;
}

// --- requests ---------------------------------------------------------------

void XcbTopLevelHost::create(const TopLevel& d) {
    if (d.window == NULLHANDLE || find(d.window) != nullptr) return;
    xcb_connection_t* c = screen_.connection;
    auto host = std::make_unique<Host>();
    host->d = d;
    host->believed = d.rect;
    host->root = rootRect(*host, d.rect);
    host->x = xcb_generate_id(c);
    host->picture = std::make_unique<XcbHostPicture>(c, screen_.root, screen_.depth, screen_.format,
                                                     screen_.chunkBytes, &shm_);
    const std::uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                 XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                 XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                 XCB_EVENT_MASK_FOCUS_CHANGE;
    // Black until the first frame is put; menus pass the window manager by.
    const std::uint32_t overrideRedirect = host->managed() ? 0 : 1;
    const std::uint32_t values[] = {0, overrideRedirect, events};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, host->x, screen_.root, static_cast<std::int16_t>(host->root.x),
                      static_cast<std::int16_t>(host->root.y), static_cast<std::uint16_t>(host->root.w),
                      static_cast<std::uint16_t>(host->root.h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                      values);
    byX_[host->x] = d.window;
    Host& h = *host;
    windows_[d.window] = std::move(host);
    setProperties(h);
    xcb_flush(c);
}

void XcbTopLevelHost::update(const TopLevel& d) {
    Host* h = find(d.window);
    if (h == nullptr) return;
    const TopLevel old = h->d;
    h->d = d;
    h->d.kind = old.kind;  // what a window is is fixed when it is made
    if (old.rect.xRight - old.rect.xLeft != d.rect.xRight - d.rect.xLeft ||
        old.rect.yTop - old.rect.yBottom != d.rect.yTop - d.rect.yBottom)
        setSizeHints(*h);
    // Only what changed: the window manager reads a property again (and
    // draws its title again) on every change, even to the same value, and
    // a dialog opening updates its owner.
    if (old.title != d.title) setTitle(*h);
    if (old.owner != d.owner) setOwner(*h, false);
    setWmState(*h);
    xcb_flush(screen_.connection);
}

void XcbTopLevelHost::setTitle(Host& h) {
    const std::string name = cp850::toUtf8(h.d.title);
    const std::string latin1 = latin1Of(h.d.title);
    xcb_connection_t* c = screen_.connection;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, h.x, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(latin1.size()), latin1.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, h.x, atom(NetWmName), atom(Utf8String), 8,
                        static_cast<std::uint32_t>(name.size()), name.data());
}

void XcbTopLevelHost::setOwner(Host& h, bool initial) {
    const xcb_window_t owner = xWindow(h.d.owner);
    if (owner != 0) {
        xcb_change_property(screen_.connection, XCB_PROP_MODE_REPLACE, h.x, XCB_ATOM_WM_TRANSIENT_FOR,
                            XCB_ATOM_WINDOW, 32, 1, &owner);
    } else if (!initial) {
        xcb_delete_property(screen_.connection, h.x, XCB_ATOM_WM_TRANSIENT_FOR);
    }
}

void XcbTopLevelHost::setProperties(Host& h) {
    xcb_connection_t* c = screen_.connection;
    auto set = [&](xcb_atom_t property, xcb_atom_t type, std::uint8_t format, std::size_t count,
                   const void* data) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, h.x, property, type, format,
                            static_cast<std::uint32_t>(count), data);
    };
    const TopLevel& d = h.d;
    setTitle(h);
    setOwner(h, true);
    setWmState(h);

    // What never changes after the window is made.
    constexpr char wmClass[] = "calcul\0Calcul";  // instance, then class
    set(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
    const xcb_atom_t type = d.kind == TopLevel::Kind::Menu         ? atom(NetWmWindowTypeDropdownMenu)
                            : d.kind == TopLevel::Kind::OwnedFrame ? atom(NetWmWindowTypeDialog)
                                                                   : atom(NetWmWindowTypeNormal);
    set(atom(NetWmWindowType), XCB_ATOM_ATOM, 32, 1, &type);
    set(atom(WmClientLeader), XCB_ATOM_WINDOW, 32, 1, &screen_.leader);
    const auto pid = static_cast<std::uint32_t>(getpid());
    set(atom(NetWmPid), XCB_ATOM_CARDINAL, 32, 1, &pid);
    char hostName[256] = {};
    if (gethostname(hostName, sizeof hostName - 1) == 0)
        set(XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, std::strlen(hostName), hostName);
    if (!h.managed()) return;

    // The layer draws the title bar and border: the window manager adds none.
    const std::uint32_t motif[5] = {2, 0, 0, 0, 0};  // flags: decorations; decorations: none
    set(atom(MotifWmHints), atom(MotifWmHints), 32, 5, motif);
    const xcb_atom_t protocols[] = {atom(WmDeleteWindow), atom(WmTakeFocus)};
    set(atom(WmProtocols), XCB_ATOM_ATOM, 32, 2, protocols);
    // WM_HINTS: takes the keyboard focus (InputHint), one group (WindowGroupHint).
    std::uint32_t hints[9] = {1 | 64, 1, 0, 0, 0, 0, 0, 0, 0};
    hints[8] = screen_.leader;
    set(XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    setSizeHints(h);
    if (d.icon != nullptr) {
        // _NET_WM_ICON: width, height, then ARGB pixels row by row.
        std::vector<std::uint32_t> argb;
        argb.reserve(2 + IconTemplate::kSize * IconTemplate::kSize);
        argb.push_back(IconTemplate::kSize);
        argb.push_back(IconTemplate::kSize);
        for (std::size_t row = 0; row < IconTemplate::kSize; ++row)
            for (std::size_t col = 0; col < IconTemplate::kSize; ++col)
                argb.push_back(
                    d.icon->opaque[row][col] ? 0xFF000000u | kPalette[d.icon->colour[row][col] & 0x0F] : 0u);
        set(atom(NetWmIcon), XCB_ATOM_CARDINAL, 32, argb.size(), argb.data());
    }
    if (d.kind == TopLevel::Kind::Frame && d.owner == NULLHANDLE && !startupId_.empty())
        set(atom(NetStartupId), atom(Utf8String), 8, startupId_.size(), startupId_.data());
}

void XcbTopLevelHost::setSizeHints(const Host& h) {
    if (!h.managed()) return;
    const Viewport::HostRect r = geometry_.toRoot(h.d.rect);
    std::uint32_t size[18] = {};
    size[0] = kUSPosition | kPPosition | kPMinSize | kPMaxSize | kPWinGravity;
    size[1] = static_cast<std::uint32_t>(r.x);
    size[2] = static_cast<std::uint32_t>(r.y);
    size[3] = size[5] = size[7] = static_cast<std::uint32_t>(r.w);
    size[4] = size[6] = size[8] = static_cast<std::uint32_t>(r.h);
    size[17] = kStaticGravity;
    xcb_change_property(screen_.connection, XCB_PROP_MODE_REPLACE, h.x, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, size);
}

void XcbTopLevelHost::setWmState(Host& h) {
    if (h.d.kind != TopLevel::Kind::OwnedFrame) return;
    const bool modal = h.d.modal;
    if (!h.mapped) {
        // Before the window manager knows the window, the property itself.
        std::vector<xcb_atom_t> state = {atom(NetWmStateSkipTaskbar), atom(NetWmStateSkipPager)};
        if (modal) state.push_back(atom(NetWmStateModal));
        xcb_change_property(screen_.connection, XCB_PROP_MODE_REPLACE, h.x, atom(NetWmState), XCB_ATOM_ATOM,
                            32, static_cast<std::uint32_t>(state.size()), state.data());
    } else if (modal != h.modalShown) {
        // Once it is managed, the window manager owns the property: ask it.
        sendToRoot(h.x, atom(NetWmState), modal ? kStateAdd : kStateRemove, atom(NetWmStateModal), 0,
                   kSourceApplication, 0);
    }
    h.modalShown = modal;
}

void XcbTopLevelHost::sendToRoot(xcb_window_t window, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1,
                                 std::uint32_t d2, std::uint32_t d3, std::uint32_t d4) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = window;
    m.type = type;
    m.data.data32[0] = d0;
    m.data.data32[1] = d1;
    m.data.data32[2] = d2;
    m.data.data32[3] = d3;
    m.data.data32[4] = d4;
    xcb_send_event(screen_.connection, 0, screen_.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&m));
}

Viewport::HostRect XcbTopLevelHost::rootRect(const Host& h, const RECTL& rect) const {
    Viewport::HostRect r = geometry_.toRoot(rect);
    if (!h.managed()) {
        // Kept on the screen: nothing manages a menu, so nothing else would.
        r.x = std::clamp(r.x, 0, std::max(0, screen_.width - r.w));
        r.y = std::clamp(r.y, 0, std::max(0, screen_.height - r.h));
    }
    return r;
}

void XcbTopLevelHost::configure(HWND window, const RECTL& rect) {
    Host* h = find(window);
    if (h == nullptr) return;
    const bool resized = rect.xRight - rect.xLeft != h->d.rect.xRight - h->d.rect.xLeft ||
                         rect.yTop - rect.yBottom != h->d.rect.yTop - h->d.rect.yBottom;
    h->d.rect = rect;
    h->believed = rect;
    // The fixed size goes first: a window manager holds the window to the
    // hints it last read.
    if (resized) setSizeHints(*h);
    const Viewport::HostRect r = rootRect(*h, rect);
    const std::uint32_t values[] = {static_cast<std::uint32_t>(r.x), static_cast<std::uint32_t>(r.y),
                                    static_cast<std::uint32_t>(r.w), static_cast<std::uint32_t>(r.h)};
    xcb_configure_window(
        screen_.connection, h->x,
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
        values);
    xcb_flush(screen_.connection);
}

void XcbTopLevelHost::show(HWND window, bool shown) {
    Host* h = find(window);
    if (h == nullptr || h->wantShown == shown) return;
    h->wantShown = shown;
    xcb_connection_t* c = screen_.connection;
    if (shown) {
        // The program's first window is mapped at once: the window manager
        // takes it on while its first frame is painted and put, and it
        // shows black (its background) until then, so that start-up does
        // not wait for the one and then the other. Later windows, and any
        // menu (shown the moment it is mapped), wait for their picture.
        if (h->presented || (h->managed() && !mappedOnce_)) map(*h);
    } else if (h->mapped) {
        h->mapped = false;
        xcb_unmap_window(c, h->x);
        if (h->managed()) {
            // A managed window is withdrawn by a synthetic UnmapNotify to
            // the root as well.
            xcb_unmap_notify_event_t u{};
            u.response_type = XCB_UNMAP_NOTIFY;
            u.event = screen_.root;
            u.window = h->x;
            xcb_send_event(c, 0, screen_.root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char*>(&u));
        }
        if (grab_ == window && grabbed_) {
            xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
            grabbed_ = false;
        }
    }
    xcb_flush(c);
}

void XcbTopLevelHost::map(Host& h) {
    xcb_connection_t* c = screen_.connection;
    if (h.managed() && userTime_ != 0) {
        // Time 0 would ask the window manager not to focus the window.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, h.x, atom(NetWmUserTime), XCB_ATOM_CARDINAL, 32, 1,
                            &userTime_);
    }
    if (!h.managed()) {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, h.x, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    setWmState(h);
    xcb_map_window(c, h.x);
    h.mapped = true;
    mappedOnce_ = true;
    if (grab_ == h.d.window) startGrab();
    if (h.activateOnMap) {
        h.activateOnMap = false;
        activate(h.d.window);
    }
    if (h.presented) endStartup(h);
    xcb_flush(c);
}

void XcbTopLevelHost::endStartup(const Host& h) {
    if (h.d.kind != TopLevel::Kind::Frame || h.d.owner != NULLHANDLE || startupId_.empty()) return;
    // The launcher stops showing the program as starting. Once the main
    // window is mapped with its frame put: the message waits for a round
    // trip, which must not hold that frame back.
    sendStartupMessage(screen_.connection, screen_.root, startupRemoveMessage(startupId_));
    startupId_.clear();
}

void XcbTopLevelHost::restack(HWND window, HWND insertBehind) {
    Host* h = find(window);
    if (h == nullptr) return;
    std::uint32_t values[2] = {0, 0};
    std::uint16_t mask = XCB_CONFIG_WINDOW_STACK_MODE;
    if (insertBehind == HWND_TOP) {
        values[0] = XCB_STACK_MODE_ABOVE;
    } else if (insertBehind == HWND_BOTTOM) {
        values[0] = XCB_STACK_MODE_BELOW;
    } else if (const Host* below = find(insertBehind); below != nullptr && below != h) {
        values[0] = below->x;
        values[1] = XCB_STACK_MODE_BELOW;
        mask = XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE;
    } else {
        return;
    }
    xcb_configure_window(screen_.connection, h->x, mask, values);
    xcb_flush(screen_.connection);
    // The layer takes its request as done. A window manager may refuse it
    // (fluxbox raises a window above the focused one only within the
    // focused one's transients) and then publishes no new stacking; its
    // answer to the request is a ConfigureNotify all the same, after which
    // the stacking is read and what differs from the request told.
    h->restackAsked = true;
    const bool named = insertBehind == HWND_TOP || insertBehind == HWND_BOTTOM ||
                       std::find(stacking_.begin(), stacking_.end(), insertBehind) != stacking_.end();
    if (!named || std::find(stacking_.begin(), stacking_.end(), window) == stacking_.end()) return;
    std::erase(stacking_, window);
    if (insertBehind == HWND_TOP)
        stacking_.push_back(window);
    else if (insertBehind == HWND_BOTTOM)
        stacking_.insert(stacking_.begin(), window);
    else
        stacking_.insert(std::find(stacking_.begin(), stacking_.end(), insertBehind), window);
}

void XcbTopLevelHost::activate(HWND window) {
    Host* h = find(window);
    if (h == nullptr || !h->managed()) return;
    writeUserTime();
    if (!h->mapped) {
        h->activateOnMap = true;
        return;
    }
    sendToRoot(h->x, atom(NetActiveWindow), kSourceApplication, userTime_, xWindow(focused_), 0, 0);
    xcb_flush(screen_.connection);
}

void XcbTopLevelHost::destroy(HWND window) {
    const auto it = windows_.find(window);
    if (it == windows_.end()) return;
    Host& h = *it->second;
    xcb_connection_t* c = screen_.connection;
    if (grab_ == window) {
        if (grabbed_) xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        grab_ = NULLHANDLE;
        grabbed_ = false;
    }
    // Forgotten first: its DestroyNotify is then no one's.
    byX_.erase(h.x);
    forgetFrames(window);
    xcb_destroy_window(c, h.x);
    if (focused_ == window) focused_ = NULLHANDLE;
    if (pendingFocus_ && *pendingFocus_ == window) pendingFocus_ = NULLHANDLE;
    std::erase(stacking_, window);
    windows_.erase(it);
    xcb_flush(c);
}

void XcbTopLevelHost::present(HWND window, const Surface& pixels, std::span<const RECTL> dirty) {
    Host* h = find(window);
    if (h == nullptr || h->x == 0) return;
    xcb_connection_t* c = screen_.connection;
    const int k = geometry_.scale();
    if (h->picture->resize(pixels.width(), pixels.height(), k)) {
        // A new pixmap: all of it, then the window's background.
        const RECTL whole{0, 0, pixels.width(), pixels.height()};
        h->picture->put(pixels, std::span<const RECTL>(&whole, 1));
        const xcb_pixmap_t pixmap = h->picture->pixmap();
        xcb_change_window_attributes(c, h->x, XCB_CW_BACK_PIXMAP, &pixmap);
        xcb_clear_area(c, 0, h->x, 0, 0, 0, 0);
    } else {
        h->picture->put(pixels, dirty);
        for (const RECTL& r : dirty) {
            const xcb_rectangle_t a = h->picture->toHost(r);
            if (a.width > 0 && a.height > 0) xcb_clear_area(c, 0, h->x, a.x, a.y, a.width, a.height);
        }
    }
    const bool first = !h->presented;
    h->presented = true;
    writeUserTime();  // after the pixels, in the same flush
    if (h->wantShown && !h->mapped) {
        map(*h);
    } else if (first && h->mapped) {
        endStartup(*h);
    }
    xcb_flush(c);
}

bool XcbTopLevelHost::beginMove(HWND window, POINTL pointer) {
    Host* h = find(window);
    if (!moveResizeSupported_ || h == nullptr || !h->managed() || !h->mapped) return false;
    xcb_connection_t* c = screen_.connection;
    // The window manager cannot grab the pointer while we hold it.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    // The window manager moves the window by how far the pointer goes from
    // the point given: the press itself, where it is known to the root
    // pixel, and not the layer's pixel, k root pixels wide, that holds it
    // (the window would jump by up to k - 1 as the move starts).
    const Viewport::HostRect layerPixel =
        geometry_.viewport().toHost(RECTL{pointer.x, pointer.y, pointer.x + 1, pointer.y + 1});
    std::pair<int, int> at{layerPixel.x, layerPixel.y};
    if (pressedAt_ && pressedAt_->first >= layerPixel.x && pressedAt_->first < layerPixel.x + layerPixel.w &&
        pressedAt_->second >= layerPixel.y && pressedAt_->second < layerPixel.y + layerPixel.h)
        at = *pressedAt_;
    sendToRoot(h->x, atom(NetWmMoveresize), static_cast<std::uint32_t>(at.first),
               static_cast<std::uint32_t>(at.second), kMoveResizeMove, XCB_BUTTON_INDEX_1,
               kSourceApplication);
    // At once: the button may come up any moment, and the window manager
    // starts the move only while it is held.
    xcb_flush(c);
    return true;
}

void XcbTopLevelHost::cancelMove(HWND window) {
    Host* h = find(window);
    if (!moveResizeSupported_ || h == nullptr || !h->managed()) return;
    sendToRoot(h->x, atom(NetWmMoveresize), 0, 0, kMoveResizeCancel, 0, kSourceApplication);
    xcb_flush(screen_.connection);
}

void XcbTopLevelHost::grabPointer(HWND menu) {
    xcb_connection_t* c = screen_.connection;
    if (menu == grab_) return;
    if (grabbed_) xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    grabbed_ = false;
    grab_ = find(menu) != nullptr ? menu : NULLHANDLE;
    // Only a viewable window can hold a grab: one not mapped yet takes it
    // when it is.
    if (const Host* h = find(grab_); h != nullptr && h->mapped) startGrab();
    xcb_flush(c);
}

void XcbTopLevelHost::startGrab() {
    const Host* h = find(grab_);
    if (h == nullptr) return;
    xcb_connection_t* c = screen_.connection;
    // Owner events: over our own windows the pointer reports to them as
    // ever; anywhere else, to the menu.
    const auto cookie = xcb_grab_pointer(
        c, 1, h->x,
        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
    xcb_discard_reply(c, cookie.sequence);
    grabbed_ = true;
}

// --- events ---------------------------------------------------------------------

void XcbTopLevelHost::noteUserInput(xcb_window_t window, xcb_timestamp_t time) {
    userTime_ = time;
    const auto it = byX_.find(window);
    if (it == byX_.end()) return;
    const Host* h = find(it->second);
    // Written once the answer to the input is out (writeUserTime): the
    // window manager wakes up for it, and the user waits for the pixels.
    if (h != nullptr && h->managed()) userTimeWindow_ = window;
}

void XcbTopLevelHost::writeUserTime() {
    if (userTimeWindow_ == 0) return;
    // Only to a window still ours.
    if (byX_.count(userTimeWindow_) != 0)
        xcb_change_property(screen_.connection, XCB_PROP_MODE_REPLACE, userTimeWindow_, atom(NetWmUserTime),
                            XCB_ATOM_CARDINAL, 32, 1, &userTime_);
    userTimeWindow_ = 0;
}

HWND XcbTopLevelHost::pointerWindow(xcb_window_t window, int x, int y) const {
    const auto it = byX_.find(window);
    if (it == byX_.end()) return NULLHANDLE;
    const Host* h = find(it->second);
    // Reported to a window it is not in: held by a grab or a pressed button.
    if (h == nullptr || x < 0 || y < 0 || x >= h->root.w || y >= h->root.h) return NULLHANDLE;
    return it->second;
}

bool XcbTopLevelHost::takeDestroyedFromOutside() {
    return std::exchange(destroyedFromOutside_, false);
}

void XcbTopLevelHost::takeFocus(Host& h, xcb_timestamp_t time) {
    // A frame disabled by its modal dialog hands the focus to the dialog.
    Host* target = &h;
    if (h.d.disabled) {
        for (auto& [hwnd, other] : windows_)
            if (other->d.kind == TopLevel::Kind::OwnedFrame && other->d.owner == h.d.window &&
                other->d.modal && other->mapped)
                target = other.get();
    }
    xcb_set_input_focus(screen_.connection, XCB_INPUT_FOCUS_PARENT, target->x, time);
    xcb_flush(screen_.connection);
}

bool XcbTopLevelHost::handle(const xcb_generic_event_t* event, std::vector<InputEvent>& out) {
    auto ours = [this](xcb_window_t w) -> Host* {
        const auto it = byX_.find(w);
        return it == byX_.end() ? nullptr : find(it->second);
    };
    switch (eventType(event)) {
        case XCB_CONFIGURE_NOTIFY: {
            // Real or the window manager's synthetic one, of the window or
            // of a frame round it: either way, where the window is is read
            // from the server at the batch's end.
            const xcb_window_t w = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window;
            Host* h = ours(w);
            if (const auto frame = frames_.find(w); h == nullptr && frame != frames_.end())
                h = find(frame->second);
            if (h == nullptr) return false;
            h->geometryChanged = true;
            if (std::exchange(h->restackAsked, false)) stackingChanged_ = true;
            return true;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto* r = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
            Host* h = ours(r->window);
            if (h == nullptr || r->event != r->window) return h != nullptr;
            h->reparented = true;
            h->geometryChanged = true;
            return true;
        }
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT: {
            const auto* f = reinterpret_cast<const xcb_focus_in_event_t*>(event);
            Host* h = ours(f->event);
            if (h == nullptr) return false;
            // The focus does not move for a grab and its end (a window
            // manager's Alt+Tab, a menu); nor for the pointer's window
            // while the focus is the pointer's.
            if (sentByClient(event) || f->mode == XCB_NOTIFY_MODE_GRAB || f->mode == XCB_NOTIFY_MODE_UNGRAB ||
                f->detail == XCB_NOTIFY_DETAIL_POINTER || f->detail == XCB_NOTIFY_DETAIL_INFERIOR)
                return eventType(event) == XCB_FOCUS_IN;
            if (eventType(event) == XCB_FOCUS_IN) {
                pendingFocus_ = h->d.window;
                return true;
            }
            if (pendingFocus_.value_or(focused_) == h->d.window) pendingFocus_ = NULLHANDLE;
            // The backend forgets the keys held, as for any focus lost.
            return false;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
            Host* h = ours(m->window);
            if (h == nullptr) return false;
            if (m->type != atom(WmProtocols) || m->format != 32 || !h->managed()) return true;
            if (m->data.data32[0] == atom(WmDeleteWindow)) {
                InputEvent e;
                e.kind = InputEvent::Kind::Close;
                e.window = h->d.window;
                out.push_back(e);
            } else if (m->data.data32[0] == atom(WmTakeFocus)) {
                takeFocus(*h, m->data.data32[1]);
            }
            return true;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* d = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            frames_.erase(d->window);
            Host* h = ours(d->window);
            if (h == nullptr || sentByClient(event)) return h != nullptr;
            // Not by us (ours are forgotten before they go): the program ends.
            byX_.erase(h->x);
            h->x = 0;
            h->mapped = false;
            destroyedFromOutside_ = true;
            return true;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (p->window != screen_.root) return false;
            if (!sentByClient(event) && p->atom == atom(NetClientListStacking)) stackingChanged_ = true;
            return true;
        }
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_GRAVITY_NOTIFY:
            return ours(reinterpret_cast<const xcb_map_notify_event_t*>(event)->window) != nullptr;
        default:
            return false;
    }
}

void XcbTopLevelHost::finishBatch(std::vector<InputEvent>& out) {
    finishFocus(out);
    takeStacking(out);
    // While a window manager takes on a window that is still to get its
    // first frame, it holds the server: a question now would wait for it
    // and hold that frame back. The places and the stacking are read once
    // the frame is out (the flags stay set until then). The stacking is
    // asked for and not waited for: the window manager restacks on a click
    // before the click reaches us, and the click's answer must not wait a
    // round trip for it. Its reply is taken at a later batch (the reply
    // wakes the wait), or after the places' round trip below, which brings
    // it too.
    for (const auto& [hwnd, h] : windows_)
        if (h->mapped && !h->presented) return;
    if (stackingChanged_ && !stackingAsked_) askStacking();
    readGeometry(out);
    takeStacking(out);
}

void XcbTopLevelHost::forgetFrames(HWND window) {
    std::erase_if(frames_, [window](const auto& f) { return f.second == window; });
}

void XcbTopLevelHost::watchFrames(Host& h) {
    h.reparented = false;
    forgetFrames(h.d.window);
    xcb_connection_t* c = screen_.connection;
    // Every window between ours and the root, however deep the window
    // manager nests them; asked before the place is read, so that a move
    // after the read is heard of. A window gone meanwhile answers nothing
    // (or an error, which no one reads) and ends the walk.
    const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_window_t w = h.x;
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        const xcb_window_t parent = tree != nullptr ? tree->parent : 0;
        std::free(tree);
        if (parent == 0 || parent == screen_.root) return;
        xcb_change_window_attributes(c, parent, XCB_CW_EVENT_MASK, &events);
        frames_[parent] = h.d.window;
        w = parent;
    }
}

void XcbTopLevelHost::readGeometry(std::vector<InputEvent>& out) {
    xcb_connection_t* c = screen_.connection;
    for (auto& [hwnd, h] : windows_)
        if (h->reparented && h->x != 0) watchFrames(*h);
    struct Ask {
        Host* host;
        xcb_get_geometry_cookie_t size;
        xcb_translate_coordinates_cookie_t place;
    };
    std::vector<Ask> asks;
    for (auto& [hwnd, h] : windows_) {
        if (!h->geometryChanged || h->x == 0) continue;
        h->geometryChanged = false;
        asks.push_back(
            {h.get(), xcb_get_geometry(c, h->x), xcb_translate_coordinates(c, h->x, screen_.root, 0, 0)});
    }
    // All asked at once, then all answers: one round trip for the batch.
    for (const Ask& a : asks) {
        xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(c, a.size, nullptr);
        xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(c, a.place, nullptr);
        if (size != nullptr && place != nullptr) {
            a.host->root = Viewport::HostRect{place->dst_x, place->dst_y, size->width, size->height};
            const RECTL at = geometry_.toLayer(a.host->root);
            const RECTL& was = a.host->believed;
            if (at.xLeft != was.xLeft || at.yBottom != was.yBottom || at.xRight != was.xRight ||
                at.yTop != was.yTop) {
                a.host->believed = at;
                a.host->d.rect = at;
                InputEvent e;
                e.kind = InputEvent::Kind::Configured;
                e.window = a.host->d.window;
                e.x = at.xLeft;
                e.y = at.yBottom;
                e.cx = at.xRight - at.xLeft;
                e.cy = at.yTop - at.yBottom;
                out.push_back(e);
            }
        }
        std::free(size);
        std::free(place);
    }
}

void XcbTopLevelHost::finishFocus(std::vector<InputEvent>& out) {
    if (!pendingFocus_) return;
    const HWND now = *pendingFocus_;
    pendingFocus_.reset();
    if (now == focused_) return;
    if (focused_ != NULLHANDLE) {
        InputEvent e;
        e.kind = InputEvent::Kind::FocusOut;
        e.window = focused_;
        out.push_back(e);
    }
    focused_ = now;
    if (now != NULLHANDLE) {
        InputEvent e;
        e.kind = InputEvent::Kind::FocusIn;
        e.window = now;
        out.push_back(e);
    }
}

void XcbTopLevelHost::askStacking() {
    stackingChanged_ = false;
    stackingAsked_ = xcb_get_property(screen_.connection, 0, screen_.root, atom(NetClientListStacking),
                                      XCB_ATOM_WINDOW, 0, 65536);
    xcb_flush(screen_.connection);
}

void XcbTopLevelHost::takeStacking(std::vector<InputEvent>& out) {
    if (!stackingAsked_) return;
    void* answer = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply(screen_.connection, stackingAsked_->sequence, &answer, &error) == 0) return;
    stackingAsked_.reset();
    std::free(error);
    auto* reply = static_cast<xcb_get_property_reply_t*>(answer);
    std::vector<std::uint32_t> list;
    if (reply != nullptr && reply->format == 32 && reply->type == XCB_ATOM_WINDOW) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        list.assign(v, v + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    // A change heard of while the question was out: asked again.
    if (stackingChanged_) askStacking();
    std::vector<HWND> order;
    for (const std::uint32_t x : list) {
        const auto it = byX_.find(x);
        if (it != byX_.end() && std::find(order.begin(), order.end(), it->second) == order.end())
            order.push_back(it->second);
    }
    if (order == stacking_) return;
    stacking_ = order;
    HWND below = NULLHANDLE;
    for (const HWND w : order) {
        InputEvent e;
        e.kind = InputEvent::Kind::Restacked;
        e.window = w;
        e.sibling = below;
        out.push_back(e);
        below = w;
    }
}

}  // namespace platform
