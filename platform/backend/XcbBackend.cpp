#include "platform/backend/XcbBackend.h"

#include <poll.h>
#include <signal.h>
#include <sys/shm.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/backend/XcbKeyboard.h"
#include "platform/backend/XcbStartupNotify.h"
#include "platform/backend/XcbTopLevelHost.h"
#include "platform/graphics/Codepage850.h"
#include "platform/graphics/Palette.h"

namespace platform {

namespace {

// No clipboard text worth pasting is larger; a larger one is cut here.
constexpr std::size_t kMaxClipboardBytes = 16u << 20;
// Each answer of a clipboard owner (a reply, an INCR chunk) comes by then.
constexpr int kSelectionTimeoutMs = 2000;
// What one request carries at most (less on a server with a smaller
// limit): texts larger than this go in INCR chunks, frames without shared
// memory in several puts from a small buffer, reused, rather than a second
// copy of the frame.
constexpr std::size_t kRequestChunkBytes = 256u << 10;
// A paste, all its INCR chunks included, ends by then: an owner that
// trickles its text must not freeze the program.
constexpr int kPasteDeadlineMs = 5000;
// Each open INCR transfer holds on to a text until its requestor has taken
// it; requestors that ask and never take may not pile them up.
constexpr std::size_t kMaxOpenTransfers = 4;
constexpr std::chrono::seconds kTransferIdleLimit{10};

// In the order of the Atom enumeration.
constexpr const char* kAtomNames[] = {
    "WM_PROTOCOLS",  "WM_DELETE_WINDOW", "_NET_WM_NAME",    "_NET_WM_ICON",    "_NET_WM_PID",
    "_NET_WORKAREA", "UTF8_STRING",      "CLIPBOARD",       "TARGETS",         "INCR",
    "TEXT",          "TIMESTAMP",        "CALCUL_TRANSFER", "_NET_STARTUP_ID",
};

std::uint64_t monotonicNs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// The first event code of an event, without the bit that marks sent events.
std::uint8_t eventType(const xcb_generic_event_t* e) {
    return e->response_type & 0x7F;
}

std::string latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (const char c : latin1) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

// Latin-1 of the code page's text, for requestors that want STRING; what
// Latin-1 lacks (box drawing, ı, ƒ) is left out.
std::string cp850ToLatin1(std::string_view cp850Text) {
    std::string out;
    for (const char c : cp850Text) {
        const char32_t u = cp850::toUnicode(static_cast<unsigned char>(c));
        if (u <= 0xFF) out += static_cast<char>(u);
    }
    return out;
}

// The host pixel value of a channel value 0..255 under a mask.
std::uint32_t channel(std::uint32_t value8, std::uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const std::uint32_t v = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
    return (v << shift) & mask;
}

PointerButton pointerButtonOf(std::uint8_t detail) {
    switch (detail) {
        case XCB_BUTTON_INDEX_1:
            return PointerButton::Left;
        case XCB_BUTTON_INDEX_2:
            return PointerButton::Middle;
        case XCB_BUTTON_INDEX_3:
            return PointerButton::Right;
        default:
            return PointerButton::Other;  // the wheel and side buttons
    }
}

// Host modifier bits from a core state mask, for pointer events that come
// before the keyboard is read.
std::uint16_t coreModifiers(std::uint16_t state) {
    std::uint16_t mods = 0;
    if (state & XCB_MOD_MASK_SHIFT) mods |= hostmod::kShift;
    if (state & XCB_MOD_MASK_CONTROL) mods |= hostmod::kCtrl;
    if (state & XCB_MOD_MASK_1) mods |= hostmod::kLeftAlt;
    return mods;
}

}  // namespace

std::uint32_t XcbBackend::PixelFormat::pack(std::uint32_t rgb) const {
    const std::uint32_t v = channel((rgb >> 16) & 0xFF, redMask) | channel((rgb >> 8) & 0xFF, greenMask) |
                            channel(rgb & 0xFF, blueMask);
    return swap ? __builtin_bswap32(v) : v;
}

struct XcbBackend::OutgoingTransfer {
    std::uint32_t requestor = 0;
    std::uint32_t property = 0;
    std::uint32_t type = 0;
    std::shared_ptr<const std::string> data;
    std::size_t sent = 0;
    std::chrono::steady_clock::time_point lastActive;  // when the requestor last took a chunk
};

// --- life ----------------------------------------------------------------

std::unique_ptr<Backend> XcbBackend::create(DesktopSize desktop, const IconTemplate* icon) {
    Options options;
    options.icon = icon;
    return create(desktop, std::move(options));
}

std::unique_ptr<Backend> XcbBackend::create(DesktopSize desktop, Options options) {
    assert(desktop.width >= 1 && desktop.width <= 32767 && desktop.height >= 1 && desktop.height <= 32767 &&
           "an X window is 1..32767 pixels each way");
    if (desktop.width < 1 || desktop.width > 32767 || desktop.height < 1 || desktop.height > 32767)
        return nullptr;
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    std::unique_ptr<XcbBackend> backend(new XcbBackend(connection, screen, desktop));
    backend->icon_ = options.icon;
    backend->options_ = std::move(options);
    if (!backend->setUp()) return nullptr;
    return backend;
}

XcbBackend::XcbBackend(xcb_connection_t* connection, int screen, DesktopSize desktop)
    : connection_(connection), screenNumber_(screen), desktopSize_(desktop), startNs_(monotonicNs()) {}

XcbBackend::~XcbBackend() {
    beeper_.close();
    host_.reset();  // its windows before the connection
    if (!xcb_connection_has_error(connection_)) destroyShm();
    if (shmPixels_ != nullptr) shmdt(shmPixels_);
    for (xcb_generic_event_t* e : setAside_) std::free(e);
    keyboard_.reset();
    if (!xcb_connection_has_error(connection_)) {
        if (window_ != 0 && !windowGone_) xcb_destroy_window(connection_, window_);
        if (pixmap_ != 0) xcb_free_pixmap(connection_, pixmap_);
        if (gc_ != 0) xcb_free_gc(connection_, gc_);
        xcb_flush(connection_);
    }
    xcb_disconnect(connection_);
    if (signalFd_ >= 0) {
        // A signal still pending would end the process, with its status,
        // as soon as it is unblocked.
        signalfd_siginfo info;
        while (read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
        close(signalFd_);
    }
    if (signalsBlockedHere_) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
}

bool XcbBackend::setUp() {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber_ && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem == 0) return false;
    const xcb_screen_t* screen = it.data;
    root_ = screen->root;
    visual_ = screen->root_visual;
    depth_ = screen->root_depth;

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

    static_assert(std::size(kAtomNames) == AtomCount, "one name for each atom");
    // Every atom in one batch: all requests out, then all replies in.
    xcb_prefetch_maximum_request_length(connection_);
    xcb_prefetch_extension_data(connection_, &xcb_shm_id);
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
    if (xcb_connection_has_error(connection_)) return false;

    // What the window manager leaves of the screen, else the whole screen.
    screenWidth_ = screen->width_in_pixels;
    screenHeight_ = screen->height_in_pixels;
    int areaX = 0, areaY = 0, areaW = screenWidth_, areaH = screenHeight_;
    if (atoms_[NetWorkarea] != XCB_ATOM_NONE) {
        const auto cookie =
            xcb_get_property(connection_, 0, root_, atoms_[NetWorkarea], XCB_ATOM_CARDINAL, 0, 4);
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr)) {
            if (reply->format == 32 && xcb_get_property_value_length(reply) >= 16) {
                const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
                // Any client may write the property: only an area inside the
                // screen is believed (in 64 bits, so that no sum overflows),
                // which also keeps every later position and size in 16 bits.
                const std::uint64_t x = v[0], y = v[1], w = v[2], h = v[3];
                if (w > 0 && h > 0 && x + w <= static_cast<std::uint64_t>(areaW) &&
                    y + h <= static_cast<std::uint64_t>(areaH)) {
                    areaX = static_cast<int>(x), areaY = static_cast<int>(y);
                    areaW = static_cast<int>(w), areaH = static_cast<int>(h);
                }
            }
            std::free(reply);
        }
    }
    // A screen may be up to 65535 wide, a window no more than 32767, and
    // positions are 16-bit.
    const Viewport::Placement start = Viewport::place(desktopSize_.width, desktopSize_.height,
                                                      Viewport::HostRect{areaX, areaY, areaW, areaH}, 32767);
    windowWidth_ = desktopSize_.width * start.scale;
    windowHeight_ = desktopSize_.height * start.scale;
    viewport_ = Viewport(desktopSize_.width, desktopSize_.height, start.scale);
    normaliser_.setViewport(viewport_);
    maxRequestBytes_ = static_cast<std::size_t>(xcb_get_maximum_request_length(connection_)) * 4;
    if (options_.hostWhenManaged && setUpHost(screen)) {
        setUpSignals();
        return xcb_flush(connection_) > 0;
    }
    // Frames go through shared memory where the server offers it: a whole
    // frame through the socket costs the server and us several switches.
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection_, &xcb_shm_id);
    if (shm != nullptr && shm->present) createShm();

    pixmap_ = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, depth_, pixmap_, root_, static_cast<std::uint16_t>(windowWidth_),
                      static_cast<std::uint16_t>(windowHeight_));
    gc_ = xcb_generate_id(connection_);
    const std::uint32_t gcValues[] = {0, 0};  // black, no exposures
    xcb_create_gc(connection_, gc_, pixmap_, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, gcValues);

    window_ = xcb_generate_id(connection_);
    const std::uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                 XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                 XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                 XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_FOCUS_CHANGE;
    const std::uint32_t windowValues[] = {pixmap_, events};
    xcb_create_window(connection_, depth_, window_, root_, static_cast<std::int16_t>(start.x),
                      static_cast<std::int16_t>(start.y), static_cast<std::uint16_t>(windowWidth_),
                      static_cast<std::uint16_t>(windowHeight_), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual_,
                      XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, windowValues);
    setProperties();

    setUpSignals();
    // The window exists from here on, unmapped until the first frame.
    return xcb_flush(connection_) > 0;
}

void XcbBackend::setUpSignals() {
    // SIGINT and SIGTERM end the program by its quit path, read in the same
    // poll as the connection.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigset_t old;
    if (pthread_sigmask(SIG_BLOCK, &set, &old) == 0) {
        signalFd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
        if (signalFd_ >= 0) {
            signalsBlockedHere_ = !sigismember(&old, SIGINT) || !sigismember(&old, SIGTERM);
        } else {
            // Nothing would read them: blocked, they would never end the
            // program at all.
            pthread_sigmask(SIG_SETMASK, &old, nullptr);
        }
    }
}

bool XcbBackend::setUpHost(const xcb_screen_t* screen) {
    // Our own window, never mapped: the group leader of the top-level
    // windows, the clipboard's owner, and where pastes are put.
    const xcb_window_t leader = xcb_generate_id(connection_);
    XcbTopLevelHost::Screen s;
    s.connection = connection_;
    s.root = root_;
    s.depth = depth_;
    s.width = screen->width_in_pixels;
    s.height = screen->height_in_pixels;
    s.format = format_;
    s.chunkBytes = requestChunkBytes();
    s.leader = leader;
    host_ = XcbTopLevelHost::create(s, desktopSize_, options_.scale, options_.startupId);
    if (host_ == nullptr) return false;
    window_ = leader;
    const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, 0, window_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    setProperties();
    // Pointer positions come from the root's pixels.
    viewport_ = host_->geometry().viewport();
    normaliser_.setViewport(viewport_);
    return true;
}

void XcbBackend::setProperties() {
    auto set = [this](xcb_atom_t property, xcb_atom_t type, std::uint8_t format, std::size_t count,
                      const void* data) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, property, type, format,
                            static_cast<std::uint32_t>(count), data);
    };
    constexpr char title[] = "Calcul";
    set(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof title - 1, title);
    set(atoms_[NetWmName], atoms_[Utf8String], 8, sizeof title - 1, title);
    constexpr char wmClass[] = "calcul\0Calcul";  // instance, then class
    set(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
    set(atoms_[WmProtocols], XCB_ATOM_ATOM, 32, 1, &atoms_[WmDeleteWindow]);
    // Which process owns the window (window managers kill a hung one by it),
    // on which machine.
    const auto pid = static_cast<std::uint32_t>(getpid());
    set(atoms_[NetWmPid], XCB_ATOM_CARDINAL, 32, 1, &pid);
    // The launch this window ends, for launchers that match the two.
    if (!options_.startupId.empty())
        set(atoms_[NetStartupId], atoms_[Utf8String], 8, options_.startupId.size(),
            options_.startupId.data());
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
    size[5] = static_cast<std::uint32_t>(desktopSize_.width);
    size[6] = static_cast<std::uint32_t>(desktopSize_.height);
    set(XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, size);

    if (const IconTemplate* icon = icon_) {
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
        set(atoms_[NetWmIcon], XCB_ATOM_CARDINAL, 32, argb.size(), argb.data());
    }
}

void XcbBackend::loadKeyboard() {
    keyboardTried_ = true;
    keyboard_ = XcbKeyboard::fromServer(connection_);
    xcb_flush(connection_);  // the keyboard's event selection takes effect now
}

ULONG XcbBackend::nowMs() {
    return static_cast<ULONG>((monotonicNs() - startNs_) / 1000000);
}

// --- picture -------------------------------------------------------------------

void XcbBackend::present(const Surface& desktop, std::span<const RECTL> dirty) {
    desktop_ = &desktop;
    if (!shown_) {
        const RECTL whole{0, 0, desktop.width(), desktop.height()};
        putRects(desktop, std::span<const RECTL>(&whole, 1));
        xcb_map_window(connection_, window_);
        if (!options_.startupId.empty()) {
            // The launcher stops showing the program as starting.
            sendStartupMessage(connection_, root_, startupRemoveMessage(options_.startupId));
            options_.startupId.clear();
        }
        xcb_flush(connection_);
        shown_ = true;
        return;
    }
    putRects(desktop, dirty);
    for (const RECTL& r : dirty) clearWindow(viewport_.toHost(r));
    xcb_flush(connection_);
}

namespace {

// Writes `cols` desktop pixels `k` times across and `k` times down, into
// rows of `stride` host pixels from `dst`.
template <typename Pack>
void writeScaled(const Color* src, int cols, int k, std::uint32_t* dst, std::size_t stride, Pack pack) {
    const std::size_t hostCols = static_cast<std::size_t>(cols) * k;
    if (k == 1) {
        for (int c = 0; c < cols; ++c) dst[c] = pack(src[c]);
    } else {
        std::uint32_t* out = dst;
        for (int c = 0; c < cols; ++c) {
            const std::uint32_t v = pack(src[c]);
            for (int s = 0; s < k; ++s) *out++ = v;
        }
    }
    for (int s = 1; s < k; ++s) std::memcpy(dst + s * stride, dst, hostCols * 4);
}

constexpr std::size_t kShmBytes = 512u << 10;

}  // namespace

template <typename Pack>
void XcbBackend::putPixels(const Surface& desktop, const RECTL& r, Pack pack) {
    const int k = viewport_.scale();
    const int cols = static_cast<int>(r.xRight - r.xLeft);
    const std::size_t hostCols = static_cast<std::size_t>(cols) * k;
    const std::size_t bytesPerRow = hostCols * 4 * static_cast<std::size_t>(k);  // one desktop row, scaled
    const Viewport::HostRect at = viewport_.toHost(r);
    const std::size_t plainRows = std::max<std::size_t>(1, requestChunkBytes() / bytesPerRow);
    // Platform y counts up from the bottom, both pictures' rows down from the top.
    for (LONG top = r.yTop; top > r.yBottom;) {
        std::size_t rows = static_cast<std::size_t>(top - r.yBottom);
        std::uint32_t* out = nullptr;
        if (shmSegment_ != 0) {
            // Each piece a compact image of its own in the shared segment;
            // when it is full, the server is let to read it first.
            if ((shmBytes_ - shmUsed_) / bytesPerRow == 0) syncShm();
            rows = std::min(rows, std::max<std::size_t>(1, (shmBytes_ - shmUsed_) / bytesPerRow));
            out = shmPixels_ + shmUsed_ / 4;
        } else {
            rows = std::min(rows, plainRows);
            scratch_.resize(hostCols * rows * k);
            out = scratch_.data();
        }
        for (std::size_t i = 0; i < rows; ++i) {
            const Color* src =
                desktop.topRow(desktop.height() - static_cast<int>(top) + static_cast<int>(i)) + r.xLeft;
            writeScaled(src, cols, k, out + i * k * hostCols, hostCols, pack);
        }
        const auto w = static_cast<std::uint16_t>(hostCols);
        const auto h = static_cast<std::uint16_t>(rows * k);
        const auto x = static_cast<std::int16_t>(at.x);
        const auto y = static_cast<std::int16_t>(at.y + static_cast<int>(r.yTop - top) * k);
        if (shmSegment_ != 0) {
            xcb_shm_put_image(connection_, pixmap_, gc_, w, h, 0, 0, w, h, x, y, depth_,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, 0, shmSegment_,
                              static_cast<std::uint32_t>(shmUsed_));
            shmUsed_ += rows * bytesPerRow;
        } else {
            xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, gc_, w, h, x, y, 0, depth_,
                          static_cast<std::uint32_t>(scratch_.size() * 4),
                          reinterpret_cast<const std::uint8_t*>(scratch_.data()));
        }
        top -= static_cast<LONG>(rows);
    }
}

void XcbBackend::syncShm() {
    // Requests are handled in order: once this is answered, every put
    // before it has been read from the segment.
    if (shmUsed_ != 0)
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    shmUsed_ = 0;
}

namespace {

constexpr int kTile = 32;

bool uniform(const Surface& desktop, LONG x0, LONG x1, LONG y0, LONG y1, Color& colour) {
    colour = desktop.topRow(desktop.height() - 1 - static_cast<int>(y0))[x0];
    for (LONG y = y0; y < y1; ++y) {
        const Color* row = desktop.topRow(desktop.height() - 1 - static_cast<int>(y));
        for (LONG x = x0; x < x1; ++x)
            if (row[x] != colour) return false;
    }
    return true;
}

}  // namespace

void XcbBackend::putRects(const Surface& desktop, std::span<const RECTL> rects) {
    syncShm();
    const LONG width = std::min<LONG>(desktop.width(), viewport_.desktopWidth());
    const LONG height = std::min<LONG>(desktop.height(), viewport_.desktopHeight());
    // Most of a frame is flat colour (the desktop, a client's white): tiles
    // of one colour become rectangles filled by the server, and only the
    // others travel as pixels. Fills by colour, in host pixels.
    std::vector<std::pair<Color, std::vector<xcb_rectangle_t>>> fills;
    auto fill = [&](Color colour, const RECTL& r) {
        const Viewport::HostRect h = viewport_.toHost(r);
        auto it =
            std::find_if(fills.begin(), fills.end(), [colour](const auto& f) { return f.first == colour; });
        if (it == fills.end()) it = fills.insert(fills.end(), {colour, {}});
        it->second.push_back(xcb_rectangle_t{static_cast<std::int16_t>(h.x), static_cast<std::int16_t>(h.y),
                                             static_cast<std::uint16_t>(h.w),
                                             static_cast<std::uint16_t>(h.h)});
    };
    auto put = [&](const RECTL& r) {
        if (format_.identity()) {
            putPixels(desktop, r, [](Color c) { return c; });
        } else {
            putPixels(desktop, r, [this](Color c) { return format_.pack(c); });
        }
    };
    for (const RECTL& r : rects) {
        const LONG x0 = std::max<LONG>(r.xLeft, 0), x1 = std::min<LONG>(r.xRight, width);
        const LONG y0 = std::max<LONG>(r.yBottom, 0), y1 = std::min<LONG>(r.yTop, height);
        if (x0 >= x1 || y0 >= y1) continue;
        for (LONG bandTop = y1; bandTop > y0;) {
            // Bands and tiles on the desktop's own grid, counted from its top.
            const LONG fromTop = height - bandTop;
            const LONG bandBottom = std::max(y0, height - (fromTop / kTile + 1) * kTile);
            LONG runStart = -1;  // a run of tiles that must travel as pixels
            for (LONG tx = x0; tx < x1;) {
                const LONG tileEnd = std::min(x1, (tx / kTile + 1) * kTile);
                Color colour = 0;
                if (uniform(desktop, tx, tileEnd, bandBottom, bandTop, colour)) {
                    if (runStart >= 0) put(RECTL{runStart, bandBottom, tx, bandTop});
                    runStart = -1;
                    fill(colour, RECTL{tx, bandBottom, tileEnd, bandTop});
                } else if (runStart < 0) {
                    runStart = tx;
                }
                tx = tileEnd;
            }
            if (runStart >= 0) put(RECTL{runStart, bandBottom, x1, bandTop});
            bandTop = bandBottom;
        }
    }
    for (const auto& [colour, list] : fills) {
        const std::uint32_t pixel = format_.pack(colour);
        xcb_change_gc(connection_, gc_, XCB_GC_FOREGROUND, &pixel);
        xcb_poly_fill_rectangle(connection_, pixmap_, gc_, static_cast<std::uint32_t>(list.size()),
                                list.data());
    }
}

void XcbBackend::clearWindow(const Viewport::HostRect& a) {
    if (windowGone_ || a.w <= 0 || a.h <= 0) return;
    xcb_clear_area(connection_, 0, window_, static_cast<std::int16_t>(a.x), static_cast<std::int16_t>(a.y),
                   static_cast<std::uint16_t>(a.w), static_cast<std::uint16_t>(a.h));
}

void XcbBackend::fillPixmapBlack() {
    const std::uint32_t black = 0;
    xcb_change_gc(connection_, gc_, XCB_GC_FOREGROUND, &black);
    const xcb_rectangle_t all{0, 0, static_cast<std::uint16_t>(windowWidth_),
                              static_cast<std::uint16_t>(windowHeight_)};
    xcb_poly_fill_rectangle(connection_, pixmap_, gc_, 1, &all);
}

bool XcbBackend::createShm() {
    // Enough for the pixels of an ordinary first frame (its flat parts are
    // filled, not sent) and at least one desktop row; a larger present
    // waits once for the server to read the segment, and goes on.
    const auto k = static_cast<std::size_t>(viewport_.scale());
    const std::size_t bytes =
        std::min(kShmBytes, static_cast<std::size_t>(desktopSize_.width) * desktopSize_.height * 4 * k * k);
    const std::size_t row = static_cast<std::size_t>(desktopSize_.width) * 4 * k * k;
    shmBytes_ = std::max(bytes, row);
    const int id = shmget(IPC_PRIVATE, shmBytes_, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* at = shmat(id, nullptr, 0);
    // Marked for removal at once, so that nothing (a crash in the round trip
    // below included) can leave it behind; it goes once both sides have let
    // go, and the server may still attach it meanwhile.
    shmctl(id, IPC_RMID, nullptr);
    const xcb_shm_seg_t segment = xcb_generate_id(connection_);
    // Read-only for the server; a server on another machine cannot attach
    // at all, and the plain requests are used instead.
    xcb_generic_error_t* error =
        at == reinterpret_cast<void*>(-1)
            ? nullptr
            : xcb_request_check(connection_, xcb_shm_attach_checked(connection_, segment,
                                                                    static_cast<std::uint32_t>(id), 1));
    if (at == reinterpret_cast<void*>(-1) || error != nullptr || xcb_connection_has_error(connection_)) {
        std::free(error);
        if (at != reinterpret_cast<void*>(-1)) shmdt(at);
        return false;
    }
    shmSegment_ = segment;
    shmPixels_ = static_cast<std::uint32_t*>(at);
    return true;
}

void XcbBackend::destroyShm() {
    if (shmSegment_ == 0) return;
    syncShm();  // the server may still be reading the segment
    xcb_shm_detach(connection_, shmSegment_);
    shmdt(shmPixels_);
    shmSegment_ = 0;
    shmPixels_ = nullptr;
}

namespace {

// The read-back after a resize asks for strips of at most this much, so that
// no reply (nor the memory that holds it) grows with the window.
constexpr std::size_t kReadBackBytes = 4u << 20;

}  // namespace

std::optional<Surface> XcbBackend::readBackFrame(const Viewport& old) {
    // One pixel of each scale × scale block, kept as the server's own pixel
    // values. A strip is whole blocks but the last, of which only the first
    // host row is needed; a host row (at most 32767 pixels) is always
    // within the budget.
    const auto k = static_cast<std::size_t>(old.scale());
    const auto stride = static_cast<std::size_t>(old.hostWidth());
    const std::size_t rowBytes = stride * 4;
    const std::size_t perStrip = (std::max<std::size_t>(kReadBackBytes / rowBytes, 1) - 1) / k + 1;
    const auto height = static_cast<std::size_t>(desktopSize_.height);
    auto rowsAt = [&](std::size_t first) { return std::min(perStrip, height - first); };
    auto ask = [&](std::size_t first) {
        return xcb_get_image(
            connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, static_cast<std::int16_t>(old.originX()),
            static_cast<std::int16_t>(static_cast<std::size_t>(old.originY()) + first * k),
            static_cast<std::uint16_t>(stride), static_cast<std::uint16_t>((rowsAt(first) - 1) * k + 1), ~0u);
    };
    Surface frame(desktopSize_.width, desktopSize_.height);
    // The next strip is asked for before this one is read: one round trip
    // in all, and at most two strips held.
    xcb_get_image_cookie_t next = ask(0);
    for (std::size_t first = 0; first < height;) {
        const xcb_get_image_cookie_t cookie = next;
        const std::size_t rows = rowsAt(first);
        const bool more = first + rows < height;
        if (more) next = ask(first + rows);
        xcb_get_image_reply_t* reply = xcb_get_image_reply(connection_, cookie, nullptr);
        const bool whole = reply != nullptr && static_cast<std::size_t>(xcb_get_image_data_length(reply)) >=
                                                   ((rows - 1) * k + 1) * rowBytes;
        if (whole) {
            const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
            for (std::size_t i = 0; i < rows; ++i) {
                Color* to = frame.topRow(static_cast<int>(first + i));
                for (std::size_t col = 0; col < static_cast<std::size_t>(desktopSize_.width); ++col)
                    to[col] = data[i * k * stride + col * k];
            }
        }
        std::free(reply);
        if (!whole) {
            if (more) xcb_discard_reply(connection_, next.sequence);
            return std::nullopt;
        }
        first += rows;
    }
    return frame;
}

void XcbBackend::handleResize(int width, int height) {
    if (width == windowWidth_ && height == windowHeight_) return;
    const Viewport old = viewport_;
    // The last frame shown, read back from the pixmap.
    std::optional<Surface> frame;
    if (shown_) frame = readBackFrame(old);
    windowWidth_ = std::clamp(width, 1, 32767);
    windowHeight_ = std::clamp(height, 1, 32767);
    // A window larger than the screen gets the picture no larger than the
    // screen can show, centred: what is put and read back stays bounded by
    // the screen, however large a window the server allows.
    viewport_ = Viewport::fit(
        desktopSize_.width, desktopSize_.height, windowWidth_, windowHeight_,
        Viewport::scaleFor(desktopSize_.width, desktopSize_.height, screenWidth_, screenHeight_));
    normaliser_.setViewport(viewport_);
    if (viewport_.scale() != old.scale() && shmSegment_ != 0) {
        destroyShm();
        createShm();
    }

    const std::uint32_t oldPixmap = pixmap_;
    pixmap_ = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, depth_, pixmap_, root_, static_cast<std::uint16_t>(windowWidth_),
                      static_cast<std::uint16_t>(windowHeight_));
    fillPixmapBlack();
    if (frame) {
        // Already the server's own pixel values.
        const RECTL whole{0, 0, desktopSize_.width, desktopSize_.height};
        putPixels(*frame, whole, [](Color c) { return c; });
    } else if (shown_ && desktop_ != nullptr) {
        const RECTL whole{0, 0, desktop_->width(), desktop_->height()};
        putRects(*desktop_, std::span<const RECTL>(&whole, 1));
    }
    if (!windowGone_) {
        xcb_change_window_attributes(connection_, window_, XCB_CW_BACK_PIXMAP, &pixmap_);
        clearWindow(Viewport::HostRect{0, 0, windowWidth_, windowHeight_});
    }
    xcb_free_pixmap(connection_, oldPixmap);
    xcb_flush(connection_);
}

// --- events -------------------------------------------------------------------------

xcb_generic_event_t* XcbBackend::nextEvent() {
    if (!setAside_.empty()) {
        xcb_generic_event_t* e = setAside_.front();
        setAside_.pop_front();
        return e;
    }
    return xcb_poll_for_event(connection_);
}

void XcbBackend::sendQuit(std::vector<InputEvent>& out) {
    if (quitSent_) return;
    quitSent_ = true;
    InputEvent e;
    e.kind = InputEvent::Kind::Quit;
    out.push_back(e);
}

void XcbBackend::handleHostedPointer(const xcb_generic_event_t* event, std::vector<InputEvent>& out) {
    // Button and motion events share their layout up to the state. Positions
    // are taken from the root, where the layer's desktop lies.
    const auto* b = reinterpret_cast<const xcb_button_press_event_t*>(event);
    const std::uint8_t type = eventType(event);
    normaliser_.setHeldModifiers(keyboard_ ? keyboard_->modifiers(b->state) : coreModifiers(b->state));
    const std::size_t before = out.size();
    if (type == XCB_MOTION_NOTIFY) {
        normaliser_.pointerMove(b->root_x, b->root_y, out);
    } else {
        lastTime_ = b->time;
        if (type == XCB_BUTTON_PRESS) host_->noteUserInput(b->event, b->time);
        normaliser_.pointerButton(pointerButtonOf(b->detail), type == XCB_BUTTON_PRESS, b->root_x, b->root_y,
                                  out);
    }
    const HWND under = host_->pointerWindow(b->event, b->event_x, b->event_y);
    for (std::size_t i = before; i < out.size(); ++i) out[i].window = under;
}

void XcbBackend::handleKey(const void* event, bool down, std::vector<InputEvent>& out) {
    const auto* key = static_cast<const xcb_key_press_event_t*>(event);
    lastTime_ = key->time;
    if (host_ != nullptr && down) host_->noteUserInput(key->event, key->time);
    if (!keyboardTried_) loadKeyboard();
    if (keyboard_ == nullptr) return;  // a server without XKB: no keys
    const XcbKeyboard::Press press = keyboard_->key(key->detail, down, key->state);
    normaliser_.key(press.key, out);
    if (!press.text.empty()) normaliser_.text(press.text, out);
}

void XcbBackend::handle(xcb_generic_event_t* event, std::vector<InputEvent>& out) {
    const std::uint8_t type = eventType(event);
    if (host_ != nullptr) {
        if (host_->handle(event, out)) return;
        if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE || type == XCB_MOTION_NOTIFY) {
            handleHostedPointer(event, out);
            return;
        }
    }
    switch (type) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
            handleKey(event, type == XCB_KEY_PRESS, out);
            return;
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            const auto* b = reinterpret_cast<const xcb_button_press_event_t*>(event);
            lastTime_ = b->time;
            normaliser_.setHeldModifiers(keyboard_ ? keyboard_->modifiers(b->state)
                                                   : coreModifiers(b->state));
            normaliser_.pointerButton(pointerButtonOf(b->detail), type == XCB_BUTTON_PRESS, b->event_x,
                                      b->event_y, out);
            return;
        }
        case XCB_MOTION_NOTIFY: {
            const auto* m = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
            normaliser_.setHeldModifiers(keyboard_ ? keyboard_->modifiers(m->state)
                                                   : coreModifiers(m->state));
            normaliser_.pointerMove(m->event_x, m->event_y, out);
            return;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* c = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            // The leader of hosted windows is never shown: nothing to resize.
            if (c->window == window_ && host_ == nullptr) handleResize(c->width, c->height);
            return;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (m->window == window_ && m->type == atoms_[WmProtocols] && m->format == 32 &&
                m->data.data32[0] == atoms_[WmDeleteWindow])
                sendQuit(out);
            return;
        }
        case XCB_DESTROY_NOTIFY: {
            const xcb_window_t gone = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
            if (gone == window_) {
                windowGone_ = true;
                sendQuit(out);
            } else {
                dropTransfersTo(gone);  // a requestor that will never take the rest
            }
            return;
        }
        case XCB_FOCUS_OUT:
            if (keyboard_ != nullptr) keyboard_->forgetHeldKeys();
            return;
        case XCB_SELECTION_REQUEST:
            answerSelectionRequest(event);
            return;
        case XCB_SELECTION_CLEAR:
            if (reinterpret_cast<const xcb_selection_clear_event_t*>(event)->selection == atoms_[Clipboard]) {
                ownedText_.reset();
                ownedLatin1_.reset();
            }
            return;
        case XCB_PROPERTY_NOTIFY: {
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (p->window == window_) lastTime_ = p->time;
            if (p->state == XCB_PROPERTY_DELETE) continueTransfer(p->window, p->atom);
            return;
        }
        default:
            if (keyboard_ != nullptr && type == keyboard_->xkbEventBase()) keyboard_->handleXkbEvent(event);
            return;  // errors (type 0) included: nothing to tell anyone
    }
}

void XcbBackend::pollEvents(std::vector<InputEvent>& out) {
    while (xcb_generic_event_t* e = nextEvent()) {
        handle(e, out);
        std::free(e);
    }
    if (host_ != nullptr) {
        host_->finishBatch(out);
        if (host_->takeDestroyedFromOutside()) sendQuit(out);
    }
    if (xcb_connection_has_error(connection_)) sendQuit(out);
    // A program that only polls must hear SIGINT and SIGTERM too.
    if (takeSignals()) sendQuit(out);
}

bool XcbBackend::takeSignals() {
    if (signalFd_ < 0) return false;
    bool any = false;
    signalfd_siginfo info;
    while (read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) any = true;
    return any;
}

bool XcbBackend::waitEvents(std::vector<InputEvent>& out) {
    // Nothing plays while we wait, and nothing may wake.
    beeper_.close();
    // The first frame is out: now the keyboard map is worth its time.
    if (shown_ && !keyboardTried_) loadKeyboard();
    const std::size_t before = out.size();
    for (;;) {
        pollEvents(out);
        if (out.size() > before) return true;
        if (xcb_connection_has_error(connection_)) return false;  // the Quit has gone already
        xcb_flush(connection_);
        pollfd fds[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {signalFd_, POLLIN, 0}};
        if (poll(fds, signalFd_ >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) return false;
        // A signal is read (and its Quit sent) by the next pollEvents.
    }
}

// --- top-level windows, each an X window of its own ------------------------------

DesktopSize XcbBackend::offeredDesktop(DesktopSize boxed) const {
    return host_ != nullptr ? host_->geometry().desktop() : boxed;
}
void XcbBackend::createTopLevel(const TopLevel& description) {
    if (host_ != nullptr) host_->create(description);
}
void XcbBackend::updateTopLevel(const TopLevel& description) {
    if (host_ != nullptr) host_->update(description);
}
void XcbBackend::configureTopLevel(HWND window, const RECTL& rect) {
    if (host_ != nullptr) host_->configure(window, rect);
}
void XcbBackend::showTopLevel(HWND window, bool shown) {
    if (host_ != nullptr) host_->show(window, shown);
}
void XcbBackend::restackTopLevel(HWND window, HWND insertBehind) {
    if (host_ != nullptr) host_->restack(window, insertBehind);
}
void XcbBackend::activateTopLevel(HWND window) {
    if (host_ != nullptr) host_->activate(window);
}
void XcbBackend::destroyTopLevel(HWND window) {
    if (host_ != nullptr) host_->destroy(window);
}
void XcbBackend::presentTopLevel(HWND window, const Surface& pixels, std::span<const RECTL> dirty) {
    if (host_ == nullptr) return;
    host_->present(window, pixels, dirty);
    shown_ = true;  // the keyboard map is worth reading from here on
}
bool XcbBackend::beginHostMove(HWND window, POINTL pointer) {
    return host_ != nullptr && host_->beginMove(window, pointer);
}
void XcbBackend::cancelHostMove(HWND window) {
    if (host_ != nullptr) host_->cancelMove(window);
}
void XcbBackend::grabPointer(HWND menu) {
    if (host_ != nullptr) host_->grabPointer(menu);
}

// --- sound -----------------------------------------------------------------------------

void XcbBackend::beep(ULONG hz, ULONG ms) {
    xcb_flush(connection_);  // what was drawn before the beep is seen during it
    beeper_.play(hz, ms);
}

// --- clipboard ---------------------------------------------------------------------------

void XcbBackend::setClipboardText(std::string_view cp850Text) {
    ownedText_ = std::make_shared<const std::string>(cp850::toUtf8(cp850Text));
    ownedLatin1_.reset();
    ownedSince_ = lastTime_;
    xcb_set_selection_owner(connection_, window_, atoms_[Clipboard], lastTime_);
    if (!serverNamesUsOwner()) ownedText_.reset();
}

bool XcbBackend::serverNamesUsOwner() {
    const auto cookie = xcb_get_selection_owner(connection_, atoms_[Clipboard]);
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(connection_, cookie, nullptr);
    const bool ours = reply != nullptr && reply->owner == window_;
    std::free(reply);
    return ours;
}

std::size_t XcbBackend::requestChunkBytes() const {
    // A request over the server's limit closes the connection; 64 bytes
    // leave room for the request's header.
    return std::min(kRequestChunkBytes, maxRequestBytes_ > 64 ? maxRequestBytes_ - 64 : 0);
}

void XcbBackend::answerSelectionRequest(const void* event) {
    const auto* req = static_cast<const xcb_selection_request_event_t*>(event);
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = req->time;
    notify.requestor = req->requestor;
    notify.selection = req->selection;
    notify.target = req->target;
    notify.property = XCB_ATOM_NONE;  // refused, unless answered below
    // Old clients name no property: the target is the property then.
    const xcb_atom_t property = req->property != XCB_ATOM_NONE ? req->property : req->target;
    // We never ask ourselves (clipboardText reads our own text directly), so
    // a request naming our window comes from someone else, and answering it
    // would write on our window, or for INCR change what we listen to there.
    const bool ours = ownedText_ != nullptr && req->selection == atoms_[Clipboard] && req->owner == window_ &&
                      req->requestor != window_;
    if (ours) {
        auto put = [&](xcb_atom_t type, std::uint8_t format, std::uint32_t count, const void* data) {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, req->requestor, property, type, format,
                                count, data);
            notify.property = property;
        };
        if (req->target == atoms_[Targets]) {
            const xcb_atom_t targets[] = {atoms_[Targets], atoms_[Timestamp], atoms_[Utf8String],
                                          XCB_ATOM_STRING, atoms_[Text]};
            put(XCB_ATOM_ATOM, 32, std::size(targets), targets);
        } else if (req->target == atoms_[Timestamp]) {
            put(XCB_ATOM_INTEGER, 32, 1, &ownedSince_);
        } else if (req->target == atoms_[Utf8String] || req->target == atoms_[Text] ||
                   req->target == XCB_ATOM_STRING) {
            const bool latin1 = req->target == XCB_ATOM_STRING;
            if (latin1 && ownedLatin1_ == nullptr)
                ownedLatin1_ =
                    std::make_shared<const std::string>(cp850ToLatin1(cp850::fromUtf8(*ownedText_)));
            const std::shared_ptr<const std::string>& data = latin1 ? ownedLatin1_ : ownedText_;
            const xcb_atom_t type = latin1 ? static_cast<xcb_atom_t>(XCB_ATOM_STRING) : atoms_[Utf8String];
            if (data->size() <= requestChunkBytes()) {
                put(type, 8, static_cast<std::uint32_t>(data->size()), data->data());
            } else {
                // Too large for one request: announced as INCR, then sent in
                // chunks, each when the requestor has deleted the last.
                const auto total = static_cast<std::uint32_t>(data->size());
                put(atoms_[Incr], 32, 1, &total);
                startTransfer(req->requestor, property, type, data);
            }
        }
    }
    xcb_send_event(connection_, 0, req->requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(connection_);
}

void XcbBackend::startTransfer(std::uint32_t requestor, std::uint32_t property, std::uint32_t type,
                               std::shared_ptr<const std::string> data) {
    dropIdleTransfers();
    // A second request into the same property starts that transfer afresh.
    std::erase_if(transfers_, [&](const OutgoingTransfer& t) {
        return t.requestor == requestor && t.property == property;
    });
    if (transfers_.size() >= kMaxOpenTransfers) transfers_.erase(transfers_.begin());  // the oldest
    // This selects events for our connection only (each client has its own
    // mask on a window): property deletes ask for the next chunk, the
    // window's destruction ends the transfer.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, requestor, XCB_CW_EVENT_MASK, &mask);
    transfers_.push_back(
        OutgoingTransfer{requestor, property, type, std::move(data), 0, std::chrono::steady_clock::now()});
}

void XcbBackend::continueTransfer(std::uint32_t window, std::uint32_t property) {
    dropIdleTransfers();
    for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
        if (it->requestor != window || it->property != property) continue;
        const std::string& data = *it->data;
        const std::size_t n = std::min(requestChunkBytes(), data.size() - it->sent);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, property, it->type, 8,
                            static_cast<std::uint32_t>(n), data.data() + it->sent);
        it->sent += n;
        it->lastActive = std::chrono::steady_clock::now();
        if (n == 0) transfers_.erase(it);  // the empty chunk ends the transfer
        xcb_flush(connection_);
        return;
    }
}

std::size_t XcbBackend::openTransfers() const {
    return transfers_.size();
}

void XcbBackend::dropTransfersTo(std::uint32_t window) {
    std::erase_if(transfers_, [&](const OutgoingTransfer& t) { return t.requestor == window; });
}

void XcbBackend::dropIdleTransfers() {
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(transfers_,
                  [&](const OutgoingTransfer& t) { return now - t.lastActive > kTransferIdleLimit; });
}

template <typename Wanted>
xcb_generic_event_t* XcbBackend::waitFor(Wanted wanted, std::chrono::steady_clock::time_point deadline) {
    deadline =
        std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(kSelectionTimeoutMs));
    xcb_flush(connection_);
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
            if (wanted(e)) return e;
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            if (eventType(e) == XCB_SELECTION_REQUEST) {
                // Another program may ask for our own clipboard meanwhile.
                answerSelectionRequest(e);
                std::free(e);
            } else if (eventType(e) == XCB_PROPERTY_NOTIFY && p->window == window_ &&
                       p->atom == atoms_[Transfer]) {
                // The paste's own traffic, one or two for each chunk: kept,
                // they would pile up for as long as an owner trickles.
                lastTime_ = p->time;
                std::free(e);
            } else {
                setAside_.push_back(e);
            }
        }
        if (xcb_connection_has_error(connection_)) return nullptr;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) return nullptr;
        pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left));
    }
}

XcbBackend::Read XcbBackend::readSelection(std::uint32_t target,
                                           std::chrono::steady_clock::time_point deadline,
                                           std::string& bytes) {
    const xcb_atom_t property = atoms_[Transfer];
    // Whatever an earlier, abandoned transfer left there would look like an answer.
    xcb_delete_property(connection_, window_, property);
    xcb_convert_selection(connection_, window_, atoms_[Clipboard], target, property, lastTime_);
    // Only the answer to this request: a late one to an earlier request
    // (another target, or put elsewhere) would be read as this one.
    xcb_generic_event_t* e = waitFor(
        [&](xcb_generic_event_t* ev) {
            const auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(ev);
            return eventType(ev) == XCB_SELECTION_NOTIFY && n->requestor == window_ &&
                   n->selection == atoms_[Clipboard] && n->target == target &&
                   (n->property == property || n->property == XCB_ATOM_NONE);
        },
        deadline);
    if (e == nullptr) return Read::Failed;
    const bool refused = reinterpret_cast<xcb_selection_notify_event_t*>(e)->property == XCB_ATOM_NONE;
    std::free(e);
    if (refused) return Read::Refused;

    // Reads the property whole and deletes it; false when it is gone.
    auto take = [&](xcb_atom_t& type, std::string& into) {
        const auto cookie = xcb_get_property(connection_, 1, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                             static_cast<std::uint32_t>(kMaxClipboardBytes / 4));
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
        if (reply == nullptr) return false;
        type = reply->type;
        const auto* value = static_cast<const char*>(xcb_get_property_value(reply));
        const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply));
        into.append(value, std::min(length, kMaxClipboardBytes - std::min(into.size(), kMaxClipboardBytes)));
        std::free(reply);
        return true;
    };
    xcb_atom_t type = XCB_ATOM_NONE;
    std::string first;
    if (!take(type, first)) return Read::Failed;
    if (type != atoms_[Incr]) {
        bytes = std::move(first);
        return Read::Taken;
    }
    // INCR: each new value of the property is the next chunk, the empty one
    // the last. A transfer cut short by the owner or the deadline pastes
    // nothing rather than the part that came.
    bytes.clear();
    for (;;) {
        xcb_generic_event_t* next = waitFor(
            [&](xcb_generic_event_t* ev) {
                const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
                return eventType(ev) == XCB_PROPERTY_NOTIFY && p->window == window_ && p->atom == property &&
                       p->state == XCB_PROPERTY_NEW_VALUE;
            },
            deadline);
        if (next == nullptr) return Read::Failed;
        std::free(next);
        const std::size_t had = bytes.size();
        std::string chunk;
        if (!take(type, chunk)) return Read::Failed;
        if (chunk.empty()) return Read::Taken;
        bytes += chunk;
        // Enough: the owner gives up on the rest by itself.
        if (bytes.size() >= kMaxClipboardBytes || bytes.size() == had) {
            bytes.resize(std::min(bytes.size(), kMaxClipboardBytes));
            return Read::Taken;
        }
    }
}

std::string XcbBackend::clipboardText() {
    if (ownedText_ != nullptr) {
        // Another program may have taken it, its SelectionClear not read yet.
        if (serverNamesUsOwner()) return cp850::fromUtf8(*ownedText_);
        ownedText_.reset();
        ownedLatin1_.reset();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPasteDeadlineMs);
    std::string bytes;
    switch (readSelection(atoms_[Utf8String], deadline, bytes)) {
        case Read::Taken:
            return cp850::fromUtf8(bytes);
        case Read::Failed:
            return {};  // an owner that did not answer in time would only be waited for again
        case Read::Refused:
            break;
    }
    if (readSelection(XCB_ATOM_STRING, deadline, bytes) == Read::Taken)
        return cp850::fromUtf8(latin1ToUtf8(bytes));
    return {};
}

}  // namespace platform
