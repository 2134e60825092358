#include "platform/backend/XcbPicture.h"

#include <xcb/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/backend/PictureTiles.h"

namespace platform {

XcbPicture::XcbPicture(XcbConnection& server, const XcbHostWindow& host, DesktopSize desktop)
    : server_(server),
      connection_(server.get()),
      host_(host),
      desktopSize_(desktop),
      viewport_(desktop.width, desktop.height, host.startScale()),
      shm_(server.get()) {
    // Frames go through shared memory where the server offers it: a whole
    // frame through the socket costs the server and us several switches.
    if (server.hasShm()) createShm();
    pixmap_ = createPixmap();
    gc_ = xcb_generate_id(connection_);
    const std::uint32_t gcValues[] = {0, 0};  // black, no exposures
    xcb_create_gc(connection_, gc_, pixmap_, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, gcValues);
    // A child window of the pixmap's size where the viewport puts it, the
    // pixmap its background. It selects no events, so that input over it
    // goes to the host window, in the host window's coordinates.
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, server.depth(), window_, host.id(), 0, 0,
                      static_cast<std::uint16_t>(viewport_.hostWidth()),
                      static_cast<std::uint16_t>(viewport_.hostHeight()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      server.visual(), XCB_CW_BACK_PIXMAP, &pixmap_);
    // Mapped at the first present, once the pixmap holds the frame: the
    // host window may be on the screen before that.
}

XcbPicture::~XcbPicture() {
    // The child window goes with the host window, the segment by itself.
    if (!server_.failed()) {
        xcb_free_pixmap(connection_, pixmap_);
        xcb_free_gc(connection_, gc_);
    }
}

void XcbPicture::present(const Surface& desktop, std::span<const RECTL> dirty) {
    desktop_ = &desktop;
    if (!shown_) {
        // The whole frame, then the child window that shows it.
        const RECTL whole{0, 0, desktop.width(), desktop.height()};
        putRects(desktop, std::span<const RECTL>(&whole, 1));
        xcb_map_window(connection_, window_);
        shown_ = true;
        return;
    }
    putRects(desktop, dirty);
    for (const RECTL& r : dirty) clearPicture(inPixmap(r));
}

namespace {

constexpr std::size_t kShmBytes = 512u << 10;
using picture::walkTiles;
using picture::writeScaled;

}  // namespace

template <typename Pack>
void XcbPicture::putPixels(const Surface& desktop, const RECTL& r, Pack pack) {
    const int k = viewport_.scale();
    const int cols = static_cast<int>(r.xRight - r.xLeft);
    const std::size_t hostCols = static_cast<std::size_t>(cols) * k;
    const std::size_t bytesPerRow = hostCols * 4 * static_cast<std::size_t>(k);  // one desktop row, scaled
    const std::size_t chunk = server_.requestChunkBytes();
    if (!shm_.usable() && bytesPerRow > chunk) {
        // One scaled desktop row is over the server's request limit (a
        // large scale without BIG-REQUESTS): put it in columns, each a run of
        // whole desktop pixels where one fits a request, else in pieces of
        // host pixels.
        const std::size_t blockBytes = static_cast<std::size_t>(k) * k * 4;
        if (blockBytes > chunk) {
            putHostPieces(desktop, r, pack);
            return;
        }
        const auto step = static_cast<LONG>(chunk / blockBytes);
        for (LONG x = r.xLeft; x < r.xRight; x += step)
            putPixels(desktop, RECTL{x, r.yBottom, std::min(x + step, r.xRight), r.yTop}, pack);
        return;
    }
    const Viewport::HostRect at = inPixmap(r);
    const std::size_t plainRows = std::max<std::size_t>(1, chunk / bytesPerRow);
    // Platform y counts up from the bottom, both pictures' rows down from the top.
    for (LONG top = r.yTop; top > r.yBottom;) {
        std::size_t rows = static_cast<std::size_t>(top - r.yBottom);
        std::uint32_t* out = nullptr;
        if (shm_.usable()) {
            // Each piece a compact image of its own in the shared segment;
            // when it is full, the server is let to read it first.
            rows = std::min(rows, std::max<std::size_t>(1, shm_.makeRoom(bytesPerRow) / bytesPerRow));
            out = shm_.next();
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
        if (shm_.usable()) {
            xcb_shm_put_image(connection_, pixmap_, gc_, w, h, 0, 0, w, h, x, y, server_.depth(),
                              XCB_IMAGE_FORMAT_Z_PIXMAP, 0, shm_.id(), shm_.offset());
            shm_.used(rows * bytesPerRow);
        } else {
            putScratch(x, y, w, h);
        }
        top -= static_cast<LONG>(rows);
    }
}

template <typename Pack>
void XcbPicture::putHostPieces(const Surface& desktop, const RECTL& r, Pack pack) {
    // Only at scales of 256 and more, where a single desktop pixel is over
    // the limit: each host pixel looked up on its own is fast enough there.
    const int k = viewport_.scale();
    const Viewport::HostRect at = inPixmap(r);
    const int pieceW = std::min(at.w, static_cast<int>(server_.requestChunkBytes() / 4));
    const int pieceH =
        std::max(1, static_cast<int>(server_.requestChunkBytes() / 4 / static_cast<std::size_t>(pieceW)));
    const int firstRow = desktop.height() - static_cast<int>(r.yTop);  // counted from the top
    for (int py = 0; py < at.h; py += pieceH) {
        const int h = std::min(pieceH, at.h - py);
        for (int px = 0; px < at.w; px += pieceW) {
            const int w = std::min(pieceW, at.w - px);
            scratch_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
            for (int i = 0; i < h; ++i) {
                const Color* src = desktop.topRow(firstRow + (py + i) / k) + r.xLeft;
                std::uint32_t* out =
                    scratch_.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(w);
                for (int j = 0; j < w; ++j) out[j] = pack(src[(px + j) / k]);
            }
            putScratch(static_cast<std::int16_t>(at.x + px), static_cast<std::int16_t>(at.y + py),
                       static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
        }
    }
}

void XcbPicture::putScratch(std::int16_t x, std::int16_t y, std::uint16_t w, std::uint16_t h) {
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, gc_, w, h, x, y, 0, server_.depth(),
                  static_cast<std::uint32_t>(scratch_.size() * 4),
                  reinterpret_cast<const std::uint8_t*>(scratch_.data()));
}

void XcbPicture::putRects(const Surface& desktop, std::span<const RECTL> rects) {
    // No wait for the server to have read the present before: the segment
    // writes after what it may still read (its halves keep the two apart).
    const LONG width = std::min<LONG>(desktop.width(), viewport_.desktopWidth());
    const LONG height = std::min<LONG>(desktop.height(), viewport_.desktopHeight());
    // Most of a frame is flat colour (the desktop, a client's white): tiles
    // of one colour become rectangles filled by the server, and only the
    // others travel as pixels. Fills by colour, in host pixels.
    std::vector<std::pair<Color, std::vector<xcb_rectangle_t>>> fills;
    auto fill = [&](Color colour, const RECTL& r) {
        const Viewport::HostRect h = inPixmap(r);
        auto it =
            std::find_if(fills.begin(), fills.end(), [colour](const auto& f) { return f.first == colour; });
        if (it == fills.end()) it = fills.insert(fills.end(), {colour, {}});
        it->second.push_back(xcb_rectangle_t{static_cast<std::int16_t>(h.x), static_cast<std::int16_t>(h.y),
                                             static_cast<std::uint16_t>(h.w),
                                             static_cast<std::uint16_t>(h.h)});
    };
    auto put = [&](const RECTL& r) {
        if (server_.format().identity()) {
            putPixels(desktop, r, [](Color c) { return c; });
        } else {
            putPixels(desktop, r, [this](Color c) { return server_.format().pack(c); });
        }
    };
    // Bands and tiles on the desktop's own grid, counted from its top.
    for (const RECTL& r : rects) walkTiles(desktop, r, width, height, height, fill, put);
    // A list of rectangles is within the request limit too (a very large
    // desktop has more tiles than one request may carry).
    const std::size_t perRequest = server_.requestChunkBytes() / sizeof(xcb_rectangle_t);
    for (const auto& [colour, list] : fills) {
        const std::uint32_t pixel = server_.format().pack(colour);
        xcb_change_gc(connection_, gc_, XCB_GC_FOREGROUND, &pixel);
        for (std::size_t i = 0; i < list.size(); i += perRequest)
            xcb_poly_fill_rectangle(connection_, pixmap_, gc_,
                                    static_cast<std::uint32_t>(std::min(perRequest, list.size() - i)),
                                    list.data() + i);
    }
}

Viewport::HostRect XcbPicture::inPixmap(const RECTL& r) const {
    return Viewport(viewport_.desktopWidth(), viewport_.desktopHeight(), viewport_.scale()).toHost(r);
}

std::uint32_t XcbPicture::createPixmap() {
    const std::uint32_t pixmap = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, server_.depth(), pixmap, server_.root(),
                      static_cast<std::uint16_t>(viewport_.hostWidth()),
                      static_cast<std::uint16_t>(viewport_.hostHeight()));
    return pixmap;
}

void XcbPicture::clearPicture(const Viewport::HostRect& a) {
    if (host_.gone() || a.w <= 0 || a.h <= 0) return;
    xcb_clear_area(connection_, 0, window_, static_cast<std::int16_t>(a.x), static_cast<std::int16_t>(a.y),
                   static_cast<std::uint16_t>(a.w), static_cast<std::uint16_t>(a.h));
}

void XcbPicture::fillPixmapBlack() {
    const std::uint32_t black = 0;
    xcb_change_gc(connection_, gc_, XCB_GC_FOREGROUND, &black);
    const xcb_rectangle_t all{0, 0, static_cast<std::uint16_t>(viewport_.hostWidth()),
                              static_cast<std::uint16_t>(viewport_.hostHeight())};
    xcb_poly_fill_rectangle(connection_, pixmap_, gc_, 1, &all);
}

bool XcbPicture::createShm() {
    // Enough for the pixels of an ordinary first frame (its flat parts are
    // filled, not sent) and at least one desktop row; a larger present
    // waits once for the server to read the segment, and goes on.
    const auto k = static_cast<std::size_t>(viewport_.scale());
    const std::size_t bytes =
        std::min(kShmBytes, static_cast<std::size_t>(desktopSize_.width) * desktopSize_.height * 4 * k * k);
    const std::size_t row = static_cast<std::size_t>(desktopSize_.width) * 4 * k * k;
    return shm_.attach(std::max(bytes, row));
}

namespace {

// The read-back after a resize asks for strips of at most this much, so that
// no reply (nor the memory that holds it) grows with the window.
constexpr std::size_t kReadBackBytes = 4u << 20;

}  // namespace

std::optional<Surface> XcbPicture::readBackFrame(const Viewport& old) {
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
        return xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, 0,
                             static_cast<std::int16_t>(first * k), static_cast<std::uint16_t>(stride),
                             static_cast<std::uint16_t>((rowsAt(first) - 1) * k + 1), ~0u);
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

void XcbPicture::fitTo(int width, int height) {
    const Viewport old = viewport_;
    // A window larger than the screen gets the picture no larger than the
    // screen can show, centred: what is put, read back and kept by the
    // server stays bounded by the screen, however large a window it allows.
    viewport_ = Viewport::fit(desktopSize_.width, desktopSize_.height, width, height,
                              Viewport::scaleFor(desktopSize_.width, desktopSize_.height,
                                                 server_.screenWidth(), server_.screenHeight()));
    if (viewport_.scale() == old.scale()) {
        // The same picture in another place: the child window moves, and
        // the server paints what it uncovers black.
        movePicture();
        return;
    }
    // The last frame shown, read back from the pixmap.
    std::optional<Surface> frame;
    if (shown_) frame = readBackFrame(old);
    if (shm_.usable()) createShm();

    const std::uint32_t oldPixmap = pixmap_;
    pixmap_ = createPixmap();
    fillPixmapBlack();
    if (frame) {
        // Already the server's own pixel values.
        const RECTL whole{0, 0, desktopSize_.width, desktopSize_.height};
        putPixels(*frame, whole, [](Color c) { return c; });
    } else if (shown_ && desktop_ != nullptr) {
        const RECTL whole{0, 0, desktop_->width(), desktop_->height()};
        putRects(*desktop_, std::span<const RECTL>(&whole, 1));
    }
    if (!host_.gone()) {
        xcb_change_window_attributes(connection_, window_, XCB_CW_BACK_PIXMAP, &pixmap_);
        movePicture();
        clearPicture(Viewport::HostRect{0, 0, viewport_.hostWidth(), viewport_.hostHeight()});
    }
    xcb_free_pixmap(connection_, oldPixmap);
}

void XcbPicture::movePicture() {
    if (host_.gone()) return;
    const std::uint32_t values[] = {static_cast<std::uint32_t>(viewport_.originX()),
                                    static_cast<std::uint32_t>(viewport_.originY()),
                                    static_cast<std::uint32_t>(viewport_.hostWidth()),
                                    static_cast<std::uint32_t>(viewport_.hostHeight())};
    xcb_configure_window(
        connection_, window_,
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
        values);
}

}  // namespace platform
