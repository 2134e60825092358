#include "platform/backend/XcbHostPicture.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/backend/PictureTiles.h"

namespace platform {

namespace {

using picture::walkTiles;
using picture::writeScaled;

// A fill request's rectangles are 8 bytes each; this many stay far within
// any server's request limit.
constexpr std::size_t kFillsPerRequest = 4096;

}  // namespace

XcbHostPicture::XcbHostPicture(xcb_connection_t* connection, xcb_window_t root, std::uint8_t depth,
                               XcbConnection::PixelFormat format, std::size_t chunkBytes,
                               XcbShmSegment* shared)
    : connection_(connection),
      root_(root),
      depth_(depth),
      format_(format),
      chunkBytes_(chunkBytes),
      shared_(shared) {}

XcbHostPicture::~XcbHostPicture() {
    if (xcb_connection_has_error(connection_)) return;
    if (pixmap_ != 0) xcb_free_pixmap(connection_, pixmap_);
    if (gc_ != 0) xcb_free_gc(connection_, gc_);
}

bool XcbHostPicture::resize(int width, int height, int scale) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    scale = std::max(scale, 1);
    if (pixmap_ != 0 && width == width_ && height == height_ && scale == scale_) return false;
    width_ = width;
    height_ = height;
    scale_ = scale;
    if (pixmap_ != 0) xcb_free_pixmap(connection_, pixmap_);
    pixmap_ = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, depth_, pixmap_, root_,
                      static_cast<std::uint16_t>(std::clamp(width_ * scale_, 1, 32767)),
                      static_cast<std::uint16_t>(std::clamp(height_ * scale_, 1, 32767)));
    if (gc_ == 0) {
        gc_ = xcb_generate_id(connection_);
        const std::uint32_t values[] = {0, 0};  // black, no exposures
        xcb_create_gc(connection_, gc_, pixmap_, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
    }
    return true;
}

xcb_rectangle_t XcbHostPicture::toHost(const RECTL& r) const {
    const int k = scale_;
    auto clamp16 = [](long v) { return static_cast<std::int16_t>(std::clamp<long>(v, -32768, 32767)); };
    auto clampU = [](long v) { return static_cast<std::uint16_t>(std::clamp<long>(v, 0, 32767)); };
    return xcb_rectangle_t{clamp16(long{r.xLeft} * k), clamp16((long{height_} - r.yTop) * k),
                           clampU((long{r.xRight} - r.xLeft) * k), clampU((long{r.yTop} - r.yBottom) * k)};
}

void XcbHostPicture::put(const Surface& pixels, std::span<const RECTL> dirty) {
    if (pixmap_ == 0) return;
    // Nothing beyond what an X pixmap can hold.
    const LONG width = std::min({pixels.width(), width_, 32767 / scale_});
    const LONG height = std::min({pixels.height(), height_, 32767 / scale_});
    // Fills by colour, in host pixels.
    std::vector<std::pair<std::uint32_t, std::vector<xcb_rectangle_t>>> fills;
    auto flat = [&](Color colour, const RECTL& tile) {
        const std::uint32_t pixel = format_.pack(colour);
        auto it =
            std::find_if(fills.begin(), fills.end(), [pixel](const auto& f) { return f.first == pixel; });
        if (it == fills.end()) it = fills.insert(fills.end(), {pixel, {}});
        it->second.push_back(toHost(tile));
    };
    auto run = [&](const RECTL& r) { putPixels(pixels, r); };
    // Tiles on the window's own grid, counted from its top.
    for (const RECTL& r : dirty) walkTiles(pixels, r, width, height, pixels.height(), flat, run);
    for (auto& [pixel, rects] : fills) fill(pixel, rects);
}

void XcbHostPicture::fill(std::uint32_t pixel, std::vector<xcb_rectangle_t>& rects) {
    xcb_change_gc(connection_, gc_, XCB_GC_FOREGROUND, &pixel);
    for (std::size_t i = 0; i < rects.size(); i += kFillsPerRequest) {
        const std::size_t n = std::min(kFillsPerRequest, rects.size() - i);
        xcb_poly_fill_rectangle(connection_, pixmap_, gc_, static_cast<std::uint32_t>(n), rects.data() + i);
    }
}

void XcbHostPicture::putPixels(const Surface& pixels, const RECTL& r) {
    const int k = scale_;
    const int cols = static_cast<int>(r.xRight - r.xLeft);
    const std::size_t hostCols = static_cast<std::size_t>(cols) * k;
    const std::size_t bytesPerRow = hostCols * 4 * static_cast<std::size_t>(k);
    // Through the shared segment where one scaled row fits it. The segment
    // is not waited for at each present, only when it is full: a present
    // goes on from where the last one ended.
    const bool sharedPut = shared_ != nullptr && shared_->usable() && bytesPerRow <= shared_->bytes();
    // At least one layer row per request: a row of a window at most 32767
    // host pixels wide, k times, may exceed the chunk only on a tiny limit.
    const std::size_t rowsPerPut =
        std::max<std::size_t>(1, chunkBytes_ / std::max<std::size_t>(bytesPerRow, 1));
    const xcb_rectangle_t at = toHost(r);
    for (LONG top = r.yTop; top > r.yBottom;) {
        std::size_t rows = static_cast<std::size_t>(top - r.yBottom);
        std::uint32_t* out = nullptr;
        if (sharedPut) {
            rows = std::min(rows, std::max<std::size_t>(1, shared_->makeRoom(bytesPerRow) / bytesPerRow));
            out = shared_->next();
        } else {
            rows = std::min(rows, rowsPerPut);
            scratch_.resize(hostCols * rows * k);
            out = scratch_.data();
        }
        for (std::size_t i = 0; i < rows; ++i) {
            const Color* src =
                pixels.topRow(pixels.height() - static_cast<int>(top) + static_cast<int>(i)) + r.xLeft;
            std::uint32_t* dst = out + i * k * hostCols;
            if (format_.identity()) {
                writeScaled(src, cols, k, dst, hostCols, [](Color c) { return c; });
            } else {
                // Packing a colour is a handful of shifts and counts: done
                // once for each run of one colour, not for every pixel.
                Color last = src[0];
                std::uint32_t packed = format_.pack(last);
                writeScaled(src, cols, k, dst, hostCols, [&](Color c) {
                    if (c != last) {
                        last = c;
                        packed = format_.pack(c);
                    }
                    return packed;
                });
            }
        }
        const auto w = static_cast<std::uint16_t>(hostCols);
        const auto h = static_cast<std::uint16_t>(rows * k);
        const auto y = static_cast<std::int16_t>(at.y + static_cast<int>(r.yTop - top) * k);
        if (sharedPut) {
            xcb_shm_put_image(connection_, pixmap_, gc_, w, h, 0, 0, w, h, at.x, y, depth_,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, 0, shared_->id(), shared_->offset());
            shared_->used(rows * bytesPerRow);
        } else {
            xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, gc_, w, h, at.x, y, 0, depth_,
                          static_cast<std::uint32_t>(scratch_.size() * 4),
                          reinterpret_cast<const std::uint8_t*>(scratch_.data()));
        }
        top -= static_cast<LONG>(rows);
    }
}

}  // namespace platform
