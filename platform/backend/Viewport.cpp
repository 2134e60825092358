#include "platform/backend/Viewport.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace platform {

namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

LONG clampShort(std::int64_t v) {
    return static_cast<LONG>(std::clamp<std::int64_t>(v, -32768, 32767));
}

// Host sizes come from the host; a size that is not positive fits nothing.
int positive(int v) {
    return std::max(v, 0);
}

}  // namespace

Viewport::Viewport(int desktopWidth, int desktopHeight, int scale, int originX, int originY)
    : desktopWidth_(positive(desktopWidth)),
      desktopHeight_(positive(desktopHeight)),
      scale_(scale),
      originX_(originX),
      originY_(originY) {
    assert(scale >= 1 && "the desktop is shown at least at its own size");
    scale_ = std::max(scale, 1);
}

int Viewport::scaleFor(int desktopWidth, int desktopHeight, int areaWidth, int areaHeight) {
    if (desktopWidth <= 0 || desktopHeight <= 0) return 1;
    return std::max(1, std::min(positive(areaWidth) / desktopWidth, positive(areaHeight) / desktopHeight));
}

Viewport Viewport::fit(int desktopWidth, int desktopHeight, int hostWidth, int hostHeight, int maxScale) {
    const int scale =
        std::min(scaleFor(desktopWidth, desktopHeight, hostWidth, hostHeight), std::max(maxScale, 1));
    // In 64 bits: a host may report any size, and the scale times the
    // desktop can then pass what an int holds only in the spare room.
    auto centre = [scale](int host, int desktop) {
        const std::int64_t spare = std::int64_t{host} - std::int64_t{positive(desktop)} * scale;
        return static_cast<int>(std::max<std::int64_t>(spare / 2, 0));
    };
    return Viewport(desktopWidth, desktopHeight, scale, centre(hostWidth, desktopWidth),
                    centre(hostHeight, desktopHeight));
}

Viewport::Placement Viewport::place(int desktopWidth, int desktopHeight, const HostRect& usable, int limit) {
    // Room for a window manager's frame, so that the framed window still fits.
    constexpr int kFrameWidth = 16;
    constexpr int kFrameHeight = 48;
    const int scale = scaleFor(desktopWidth, desktopHeight, std::min(usable.w - kFrameWidth, limit),
                               std::min(usable.h - kFrameHeight, limit));
    const int w = positive(desktopWidth) * scale;
    const int h = positive(desktopHeight) * scale;
    // The title bar is part of what is centred.
    return Placement{std::min(limit, usable.x + std::max(0, (usable.w - w) / 2)),
                     std::min(limit, usable.y + std::max(0, (usable.h - h + kFrameHeight / 2) / 2)), scale};
}

POINTL Viewport::toDesktop(std::int64_t hostX, std::int64_t hostY) const {
    // Hosts give pointer positions as 32-bit numbers; anything beyond that
    // is clamped before the arithmetic, which then cannot overflow.
    constexpr std::int64_t kLimit = std::int64_t{1} << 40;
    hostX = std::clamp(hostX, -kLimit, kLimit);
    hostY = std::clamp(hostY, -kLimit, kLimit);
    const std::int64_t x = floorDiv(hostX - originX_, scale_);
    const std::int64_t y = std::int64_t{desktopHeight_} - 1 - floorDiv(hostY - originY_, scale_);
    return POINTL{clampShort(x), clampShort(y)};
}

Viewport::HostRect Viewport::toHost(const RECTL& r) const {
    const std::int64_t k = scale_;
    auto toInt = [](std::int64_t v) {
        return static_cast<int>(
            std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    const std::int64_t left = originX_ + std::int64_t{r.xLeft} * k;
    const std::int64_t top = originY_ + (std::int64_t{desktopHeight_} - r.yTop) * k;
    const std::int64_t w = std::max<std::int64_t>(std::int64_t{r.xRight} - r.xLeft, 0) * k;
    const std::int64_t h = std::max<std::int64_t>(std::int64_t{r.yTop} - r.yBottom, 0) * k;
    return HostRect{toInt(left), toInt(top), toInt(w), toInt(h)};
}

}  // namespace platform
