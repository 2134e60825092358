/*
 * Keeps the desktop record outside the handle table, so find and release test for HWND_DESKTOP
 * before they turn to the slots.
 */
#include "platform/wm/WindowTable.h"

namespace platform {

WindowTable::WindowTable() : desktop_(std::make_unique<Window>()) {
    desktop_->handle = HWND_DESKTOP;
}

Window* WindowTable::find(HWND hwnd) const {
    if (hwnd == HWND_DESKTOP) return desktop_.get();
    return windows_.find(hwnd);
}

Window* WindowTable::allocate() {
    const HWND h = windows_.add([](HWND handle) {
        auto w = std::make_unique<Window>();
        w->handle = handle;
        return w;
    });
    return windows_.find(h);
}

std::unique_ptr<Window> WindowTable::release(HWND hwnd) {
    if (hwnd == HWND_DESKTOP) return nullptr;
    return windows_.release(hwnd);
}

void WindowTable::clear() {
    windows_.clear();
    // The desktop record outlives the clearing, so its list must drop the handles that have just
    // gone stale.
    desktop_->children.clear();
}

}  // namespace platform
