/*
 * Converts rectangles between root pixels, whose y grows downward, and layer coordinates, whose y
 * grows upward. A scale is parsed or chosen first; the constructor then fixes it with the origin
 * in viewport_, the only state both conversions read. They work out positions in 64 bits and clamp
 * last.
 */
#include "platform/backend/XcbHostGeometry.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// Plain division truncates toward zero, which would put a window just left of the origin in pixel
// 0: for -1 and 2 this gives -1. b must not be 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

LONG clampLong(std::int64_t v) {
    return static_cast<LONG>(std::clamp<std::int64_t>(v, -32768, 32767));
}

}  // namespace

XcbHostGeometry::XcbHostGeometry(const Viewport::HostRect& usable, int scale) {
    const int k = std::max(scale, 1);
    const int width = std::max(usable.w / k, 1);
    // A usable height of 1001 at scale 2 gives 500 rows and an origin 1 pixel lower.
    const int height = std::max(usable.h / k, 1);
    // The desktop sits on the usable area's lower edge: a few root rows
    // left over at the top (the area not a multiple of the scale) are
    // where no window goes.
    viewport_ = Viewport(width, height, k, usable.x, usable.y + usable.h - height * k);
}

int XcbHostGeometry::chooseScale(const Viewport::HostRect& usable, DesktopSize boxed,
                                 std::optional<int> requested) {
    if (requested && *requested >= 1 && usable.w / *requested >= 1 && usable.h / *requested >= 1)
        return *requested;
    return Viewport::scaleFor(boxed.width, boxed.height, usable.w, usable.h);
}

std::optional<int> XcbHostGeometry::parseScale(const char* text) {
    // At most four characters keep value within 9999, so the loop cannot overflow; leading zeros
    // pass ("0002" is 2).
    if (text == nullptr || *text == '\0' || std::strlen(text) > 4) return std::nullopt;
    int value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return std::nullopt;
        value = value * 10 + (*p - '0');
    }
    if (value < 1 || value > 1000) return std::nullopt;
    return value;
}

Viewport::HostRect XcbHostGeometry::toRoot(const RECTL& layer) const {
    const std::int64_t k = viewport_.scale();
    const std::int64_t x = viewport_.originX() + std::int64_t{layer.xLeft} * k;
    // With a desktop 500 high at scale 2, yTop 490 lands 20 pixels below the origin.
    const std::int64_t y = viewport_.originY() + (std::int64_t{viewport_.desktopHeight()} - layer.yTop) * k;
    const std::int64_t w = (std::int64_t{layer.xRight} - layer.xLeft) * k;
    const std::int64_t h = (std::int64_t{layer.yTop} - layer.yBottom) * k;
    // X refuses a window of zero width or height, hence sizes start at 1.
    return Viewport::HostRect{static_cast<int>(std::clamp<std::int64_t>(x, -32768, 32767)),
                              static_cast<int>(std::clamp<std::int64_t>(y, -32768, 32767)),
                              static_cast<int>(std::clamp<std::int64_t>(w, 1, 32767)),
                              static_cast<int>(std::clamp<std::int64_t>(h, 1, 32767))};
}

RECTL XcbHostGeometry::toLayer(const Viewport::HostRect& root) const {
    const std::int64_t k = viewport_.scale();
    const std::int64_t left = floorDiv(std::int64_t{root.x} - viewport_.originX(), k);
    const std::int64_t top =
        viewport_.desktopHeight() - floorDiv(std::int64_t{root.y} - viewport_.originY(), k);
    // A partial pixel is dropped: 7 root pixels at scale 2 become 3.
    const std::int64_t w = std::max<std::int64_t>(root.w / k, 1);
    const std::int64_t h = std::max<std::int64_t>(root.h / k, 1);
    return RECTL{clampLong(left), clampLong(top - h), clampLong(left + w), clampLong(top)};
}

}  // namespace platform
