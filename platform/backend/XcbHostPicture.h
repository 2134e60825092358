// The picture of one hosted top-level window: a server-side pixmap of the
// window's size, the window's background, holding the last frame presented
// at the host's scale. The server repaints the window from it on its own
// (uncovered, moved, restacked), so no Expose is answered and the program
// keeps no second copy. Tiles of one colour are filled by the server; the
// rest travels as pixels: through the host's MIT-SHM segment, which all the
// windows share, where the server can share memory with us, else in plain
// requests within the server's limit.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/Platform.h"
#include "platform/backend/XcbConnection.h"
#include "platform/backend/XcbShmSegment.h"
#include "platform/graphics/Surface.h"

namespace platform {

class XcbHostPicture {
public:
    // `chunkBytes`: what one request may carry on this server. `shared`:
    // the segment the pixels go through where it is usable (none: always
    // the socket); it outlives the picture.
    XcbHostPicture(xcb_connection_t* connection, xcb_window_t root, std::uint8_t depth,
                   XcbConnection::PixelFormat format, std::size_t chunkBytes, XcbShmSegment* shared);
    ~XcbHostPicture();
    XcbHostPicture(const XcbHostPicture&) = delete;
    XcbHostPicture& operator=(const XcbHostPicture&) = delete;

    // Makes the pixmap anew for a window of `width` × `height` layer pixels
    // at `scale` (host sizes 1..32767) when that differs from the one held;
    // true when it did (the whole picture must then be put).
    bool resize(int width, int height, int scale);
    // Puts the rectangles of `pixels` (window coordinates, lower left)
    // into the pixmap.
    void put(const Surface& pixels, std::span<const RECTL> dirty);
    // The host rectangle a window rectangle covers, for clearing the window.
    xcb_rectangle_t toHost(const RECTL& r) const;

    xcb_pixmap_t pixmap() const { return pixmap_; }

private:
    void putPixels(const Surface& pixels, const RECTL& r);
    void fill(std::uint32_t pixel, std::vector<xcb_rectangle_t>& rects);

    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::uint8_t depth_;
    XcbConnection::PixelFormat format_;
    std::size_t chunkBytes_;
    XcbShmSegment* shared_;
    xcb_pixmap_t pixmap_ = 0;
    xcb_gcontext_t gc_ = 0;
    int width_ = 0;  // layer pixels
    int height_ = 0;
    int scale_ = 1;
    std::vector<std::uint32_t> scratch_;  // one request's pixels, through the socket
};

}  // namespace platform
