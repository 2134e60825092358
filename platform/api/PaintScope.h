// One WM_PAINT of a window: begins the paint when made and ends it when
// gone, so no return path can leave a window invalid forever.
//
//     PaintScope paint(hwnd);
//     if (!paint) return;  // a stale window or nothing to draw on
//     paint.ps().fillRect(paint.windowRect(), kDialogBackground);
#pragma once

#include <cassert>

#include "platform/Platform.h"
#include "platform/graphics/PresentationSpace.h"
#include "platform/graphics/Rect.h"

namespace platform {

class PaintScope {
public:
    explicit PaintScope(HWND hwnd) : hwnd_(hwnd) {
        RECTL update{};
        hps_ = WinBeginPaint(hwnd, NULLHANDLE, &update);
        update_ = update;
        ps_ = PresentationSpace::fromHandle(hps_);
    }
    ~PaintScope() { WinEndPaint(hps_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

    explicit operator bool() const { return ps_ != nullptr; }
    PresentationSpace& ps() const {
        assert(ps_ && "PaintScope::ps() on a paint that has no presentation space");
        return *ps_;
    }
    HPS hps() const { return hps_; }
    // The bounding box of what is being repainted, in window coordinates.
    const Rect& update() const { return update_; }
    // The whole window, in its own coordinates.
    Rect windowRect() const {
        RECTL r{};
        WinQueryWindowRect(hwnd_, &r);
        return r;
    }

private:
    HWND hwnd_;
    HPS hps_ = NULLHANDLE;
    PresentationSpace* ps_ = nullptr;
    Rect update_;
};

}  // namespace platform
