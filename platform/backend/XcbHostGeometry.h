// Where the layer's desktop lies on the X screen when each top-level window
// is an X window of its own: the usable area (what panels leave) divided
// by a whole scale, its lower-left corner the layer's (0,0). One mapping,
// used both ways: layer rectangles to the root window's pixels for
// configure requests, and the root's pixels back to layer coordinates for
// the pointer and for where the window manager put a window.
#pragma once

#include <optional>

#include "platform/Platform.h"
#include "platform/backend/Backend.h"
#include "platform/backend/Viewport.h"

namespace platform {

class XcbHostGeometry {
public:
    XcbHostGeometry() = default;
    // `usable` in root pixels; `scale` at least 1 and at most the usable
    // area's smaller side.
    XcbHostGeometry(const Viewport::HostRect& usable, int scale);

    // The scale for a usable area: `requested` when it leaves a desktop of
    // at least one pixel each way, else the largest whole scale at which
    // the boxed desktop fits (at least 1).
    static int chooseScale(const Viewport::HostRect& usable, DesktopSize boxed, std::optional<int> requested);
    // CALCUL_SCALE's text as a scale: plain decimal digits, 1..1000; none
    // for anything else (absent, empty, signs, spaces, too large).
    static std::optional<int> parseScale(const char* text);

    int scale() const { return viewport_.scale(); }
    DesktopSize desktop() const { return {viewport_.desktopWidth(), viewport_.desktopHeight()}; }
    // Root pixels to layer pixels (the pointer).
    const Viewport& viewport() const { return viewport_; }

    // A layer rectangle as root pixels, kept within what an X window may
    // be: positions in 16 bits, sizes 1..32767.
    Viewport::HostRect toRoot(const RECTL& layer) const;
    // Root pixels of a window back to a layer rectangle: its top-left
    // corner rounded down to the layer pixel it lies in, its size in whole
    // layer pixels (at least one).
    RECTL toLayer(const Viewport::HostRect& root) const;

private:
    Viewport viewport_;
};

}  // namespace platform
