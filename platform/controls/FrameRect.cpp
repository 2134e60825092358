/*
 * Outlines the rectangle in the window text colour and fills nothing.
 */
#include "platform/controls/FrameRect.h"

#include "platform/graphics/Palette.h"

namespace platform {

void FrameRect::paint(PresentationSpace& ps, const Rect& r) {
    ps.frameRect(r, kWindowText);
}

}  // namespace platform
