// What a window draws with. A presentation space belongs to one window: its
// coordinates are that window's (origin lower left), and everything it draws
// is clipped to the window's visible part and, from WinBeginPaint, to the
// update region. HPS handles name these objects; controls and frames use the
// C++ interface directly through PresentationSpace::fromHandle.
//
// Drawing needs nothing of the window manager: it hands out the spaces, with
// the surface, origin and clip to draw with.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Surface.h"

namespace platform {

namespace text {
class Font;
}

class PresentationSpace {
public:
    // Null for a stale or unknown handle. The window manager keeps the
    // handles, so this is defined there (wm/Session.cpp) and links with it.
    static PresentationSpace* fromHandle(HPS hps);

    HWND window() const { return window_; }

    // --- the graphics operations the program uses -------------------------
    void move(POINTL p) { current_ = p; }
    POINTL currentPosition() const { return current_; }
    // One-pixel solid lines from the current position through each point,
    // end points included; the current position ends at the last point.
    void polyLine(std::span<const POINTL> points);

    // --- primitives for the platform's own windows ------------------------
    void fillRect(const RECTL& r, Color c);
    void frameRect(const RECTL& r, Color c);                  // one-pixel outline inside r
    void edge3d(const RECTL& r, bool raised, int width = 1);  // light top-left, dark bottom-right when raised
    void line(POINTL a, POINTL b, Color c);
    void drawIcon(POINTL lowerLeft, const IconTemplate& icon);
    // Text laid out in r by the DT_* flags; with DT_MNEMONIC the '~' is not
    // drawn and the letter after it is underlined. Clipped to r as well.
    void drawText(const RECTL& r, std::string_view cp850, ULONG dtFlags, const text::Font& font, Color fg);

    // The clip rectangles in desktop coordinates, and the window's origin on
    // the desktop; for the text layer.
    std::span<const RECTL> clipRects() const { return clip_; }
    POINTL origin() const { return origin_; }
    Surface& surface() { return *surface_; }

    // Used by the window manager when it hands out and takes back spaces.
    PresentationSpace(HWND window, Surface& surface, POINTL origin, std::vector<RECTL> clip);

private:
    // The program's lines are black: it never chooses a colour.
    static constexpr Color kLineColour = 0x000000;

    void plot(LONG x, LONG y, Color c);  // window coordinates, clipped

    HWND window_;
    Surface* surface_;
    POINTL origin_;
    std::vector<RECTL> clip_;
    POINTL current_{0, 0};
};

}  // namespace platform
