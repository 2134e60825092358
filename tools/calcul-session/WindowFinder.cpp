/*
 * Finds windows by going through the visible ones, topmost first, and following parent links.
 * Nothing is kept between calls, so each answer holds only for the desktop at that moment.
 */
#include "tools/calcul-session/WindowFinder.h"

namespace session {

namespace introspect = platform::introspect;

namespace {

bool isInside(HWND hwnd, HWND ancestor) {
    // The depth bound only guards against a broken tree.
    for (int depth = 0; hwnd != NULLHANDLE && depth < 64; ++depth) {
        // The parent is taken before the comparison, so a window does not count as inside itself.
        hwnd = WinQueryWindow(hwnd, QW_PARENT);
        if (hwnd == ancestor) return true;
    }
    return false;
}

}  // namespace

HWND mainFrame() {
    for (const auto& w : introspect::visibleWindows())
        if (w.className == "Principale") return WinQueryWindow(w.hwnd, QW_PARENT);
    return NULLHANDLE;
}

HWND activeFrame() {
    const HWND main = mainFrame();
    if (main == NULLHANDLE) return NULLHANDLE;
    // Only frames whose parent is the desktop qualify, which passes over a frame nested in the
    // main one.
    const HWND desktop = WinQueryWindow(main, QW_PARENT);
    for (const auto& w : introspect::visibleWindows())
        if (w.className == "Frame" && WinQueryWindow(w.hwnd, QW_PARENT) == desktop) return w.hwnd;
    return main;
}

std::vector<introspect::WindowInfo> visibleDescendants(HWND ancestor) {
    std::vector<introspect::WindowInfo> out;
    for (auto& w : introspect::visibleWindows())
        if (isInside(w.hwnd, ancestor)) out.push_back(std::move(w));
    return out;
}

POINTL centre(const RECTL& r) {
    return POINTL{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
}

}  // namespace session
