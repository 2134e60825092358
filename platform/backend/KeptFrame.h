// The last frame shown, kept by a backend so that it can show it again at
// any moment (an exposed window, a screenshot) without asking the program to
// repaint. Only what changed is copied in.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/Platform.h"
#include "platform/graphics/Surface.h"

namespace platform {

class KeptFrame {
public:
    // Brings the copy up to date with `desktop` and returns the rectangles
    // that were copied, clipped to the desktop and without empty ones. The
    // first frame, and a frame of another size, is copied whole: there is
    // nothing older to keep.
    std::vector<RECTL> update(const Surface& desktop, std::span<const RECTL> dirty);

    // Null before the first update.
    const Surface* surface() const { return frame_ ? &*frame_ : nullptr; }

private:
    std::optional<Surface> frame_;
};

}  // namespace platform
