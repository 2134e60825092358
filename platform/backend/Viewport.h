// Where the desktop lies in a host window: drawn at a whole scale, each
// desktop pixel a scale × scale block, with its top-left corner at a host
// pixel of its own. Host pixels count from the window's top-left corner, y
// down; desktop pixels from the desktop's lower-left corner, y up.
//
// Every backend that shows the desktop in a window of the host's uses this
// one mapping both ways: desktop rectangles to the host pixels to copy, and
// the host's pointer positions back to desktop pixels (InputNormaliser).
#pragma once

#include <cstdint>
#include <limits>

#include "platform/Platform.h"

namespace platform {

class Viewport {
public:
    // A rectangle of host pixels: left, top, width, height.
    struct HostRect {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        bool operator==(const HostRect&) const = default;
    };

    Viewport() = default;
    // The desktop at the given scale (at least 1), its top-left corner at
    // host pixel (originX, originY).
    Viewport(int desktopWidth, int desktopHeight, int scale, int originX = 0, int originY = 0);

    // The largest whole factor at which a desktop of the given size fits the
    // given area; at least 1, so that a desktop is always shown.
    static int scaleFor(int desktopWidth, int desktopHeight, int areaWidth, int areaHeight);

    // The desktop in a host window of the given size: the largest whole
    // scale that fits, up to `maxScale`, centred. A window too small even for
    // scale 1 shows the desktop's top-left part (title bars and menus) rather
    // than its middle.
    static Viewport fit(int desktopWidth, int desktopHeight, int hostWidth, int hostHeight,
                        int maxScale = std::numeric_limits<int>::max());

    // Where a host window starts for a desktop of the given size, in the
    // usable area of a screen (what panels leave): at the largest whole
    // scale at which the desktop fits with room for what a window manager
    // puts round it (title bar, borders), centred in the area with that
    // frame. The area left for the desktop, and the position, stop at
    // `limit`.
    struct Placement {
        int x = 0;
        int y = 0;
        int scale = 1;
    };
    static Placement place(int desktopWidth, int desktopHeight, const HostRect& usable,
                           int limit = std::numeric_limits<int>::max());

    int desktopWidth() const { return desktopWidth_; }
    int desktopHeight() const { return desktopHeight_; }
    int scale() const { return scale_; }
    int originX() const { return originX_; }
    int originY() const { return originY_; }

    // The host size of the whole desktop at this scale.
    int hostWidth() const { return desktopWidth_ * scale_; }
    int hostHeight() const { return desktopHeight_ * scale_; }

    // The desktop pixel under a host pixel, rounded down (not towards zero)
    // outside the desktop, then clamped to -32768..32767: pointer positions
    // are packed into 16 bits further on, and a pointer dragged far outside
    // the window must not wrap round into the desktop.
    POINTL toDesktop(std::int64_t hostX, std::int64_t hostY) const;

    // The host pixels covered by a desktop rectangle (taken as it is: clip it
    // first to what is to be shown).
    HostRect toHost(const RECTL& desktop) const;

    bool operator==(const Viewport&) const = default;

private:
    int desktopWidth_ = 0;
    int desktopHeight_ = 0;
    int scale_ = 1;
    int originX_ = 0;
    int originY_ = 0;
};

}  // namespace platform
