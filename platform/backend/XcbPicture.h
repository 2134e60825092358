// What the host window shows: the last frame presented, kept by the server.
//
// A server-side pixmap of the picture's size (the desktop at the viewport's
// scale) holds the last frame; it is the background of a child window of
// the host window, at the viewport's place, and the host window's own
// background is plain black, so the server never holds more than the
// picture, however large the window. Presenting puts the changed rectangles
// into the pixmap and clears those areas of the child, which the server
// then repaints from the pixmap; an uncovered window is repainted by the
// server itself, so there are no Expose events to answer and no second copy
// of the frame in the program.
//
// What is put: each 32 × 32 tile of a changed rectangle that is all one
// colour becomes a rectangle the server fills; runs of the other tiles go
// as pixels, through a 512 KB MIT-SHM segment where the server can share
// memory (each present after the last, without waiting for the server to
// have read the one before), else in plain requests of at most 256 KB and never over the
// server's limit (split by rows, and by columns where one scaled desktop row
// is larger than a request, as at scale 11 without BIG-REQUESTS). When the
// window is resized at the same scale, the child only moves; at another
// scale the last frame is read back from the old pixmap (in strips of at
// most 4 MB) and put at the new scale, which is never more than the screen
// can show.
#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/backend/Viewport.h"
#include "platform/backend/XcbConnection.h"
#include "platform/backend/XcbHostWindow.h"
#include "platform/backend/XcbShmSegment.h"

namespace platform {

class XcbPicture {
public:
    // At the host window's start scale, filling it.
    XcbPicture(XcbConnection& server, const XcbHostWindow& host, DesktopSize desktop);
    ~XcbPicture();
    XcbPicture(const XcbPicture&) = delete;
    XcbPicture& operator=(const XcbPicture&) = delete;

    // The first present puts the whole frame and then maps the child window
    // (never shown before it holds a frame); later ones the dirty rectangles. `desktop` is kept, to put
    // again when a resize cannot read the frame back.
    void present(const Surface& desktop, std::span<const RECTL> dirty);
    bool shown() const { return shown_; }
    // The host window has that size now: the picture placed in it anew.
    void fitTo(int width, int height);

    const Viewport& viewport() const { return viewport_; }
    std::uint32_t pixmap() const { return pixmap_; }

private:
    // Puts desktop rectangles of the surface into the pixmap.
    void putRects(const Surface& desktop, std::span<const RECTL> rects);
    // `pack` gives the server's pixel value of a desktop colour.
    template <typename Pack>
    void putPixels(const Surface& desktop, const RECTL& clipped, Pack pack);
    template <typename Pack>
    void putHostPieces(const Surface& desktop, const RECTL& clipped, Pack pack);
    // One plain PutImage of what scratch_ holds, w × h at (x, y) of the pixmap.
    void putScratch(std::int16_t x, std::int16_t y, std::uint16_t w, std::uint16_t h);
    // The shared image (MIT-SHM), of a size for the viewport's scale; false
    // when the server cannot share memory with us.
    bool createShm();
    // The frame shown at `old`, read back from the pixmap; none when the
    // server does not give it.
    std::optional<Surface> readBackFrame(const Viewport& old);
    // Where a desktop rectangle lies in the pixmap (and the child window).
    Viewport::HostRect inPixmap(const RECTL& r) const;
    // A pixmap of the viewport's picture size, its contents undefined.
    std::uint32_t createPixmap();
    void clearPicture(const Viewport::HostRect& area);
    void fillPixmapBlack();
    // The child window to the viewport's place and size.
    void movePicture();

    XcbConnection& server_;
    xcb_connection_t* connection_;
    const XcbHostWindow& host_;
    DesktopSize desktopSize_;
    Viewport viewport_;
    std::uint32_t pixmap_ = 0;
    std::uint32_t gc_ = 0;
    xcb_window_t window_ = 0;             // the child the pixmap is the background of
    std::vector<std::uint32_t> scratch_;  // one request's pixels, without shared memory
    XcbShmSegment shm_;
    const Surface* desktop_ = nullptr;
    bool shown_ = false;
};

}  // namespace platform
