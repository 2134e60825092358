// The one rectangle type of the windowing layer: a RECTL (inclusive lower
// left, exclusive upper right) with the handful of operations every part
// needs. Arithmetic saturates at the LONG range, so no input overflows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>

#include "platform/Platform.h"

namespace platform {

struct Rect : RECTL {
    constexpr Rect() : RECTL{0, 0, 0, 0} {}
    constexpr Rect(LONG left, LONG bottom, LONG right, LONG top) : RECTL{left, bottom, right, top} {}
    constexpr Rect(const RECTL& r) : RECTL(r) {}  // NOLINT(google-explicit-constructor): same value

    // 64-bit, since the far corners of the LONG range are 2^32 apart.
    constexpr std::int64_t width() const { return std::int64_t{xRight} - xLeft; }
    constexpr std::int64_t height() const { return std::int64_t{yTop} - yBottom; }

    // Covers no pixel (also true of a malformed one).
    constexpr bool empty() const { return xRight <= xLeft || yTop <= yBottom; }
    // Right of left or top below bottom: such rectangles are refused.
    constexpr bool malformed() const { return xRight < xLeft || yTop < yBottom; }

    constexpr bool contains(LONG x, LONG y) const {
        return x >= xLeft && x < xRight && y >= yBottom && y < yTop;
    }
    constexpr bool contains(POINTL p) const { return contains(p.x, p.y); }

    // The common part; the zero rectangle when there is none.
    constexpr Rect intersect(const Rect& o) const {
        const Rect r{std::max(xLeft, o.xLeft), std::max(yBottom, o.yBottom), std::min(xRight, o.xRight),
                     std::min(yTop, o.yTop)};
        return r.empty() ? Rect{} : r;
    }
    constexpr bool intersects(const Rect& o) const { return !intersect(o).empty(); }

    constexpr Rect offset(LONG dx, LONG dy) const {
        return {add(xLeft, dx), add(yBottom, dy), add(xRight, dx), add(yTop, dy)};
    }
    // Moved in by dx on the left and right and dy at the bottom and top; an
    // inset larger than the rectangle leaves the zero rectangle, not a
    // turned-over one.
    constexpr Rect inset(LONG dx, LONG dy) const {
        const Rect r{add(xLeft, dx), add(yBottom, dy), add(xRight, negate(dx)), add(yTop, negate(dy))};
        return r.empty() ? Rect{} : r;
    }
    constexpr Rect inset(LONG d) const { return inset(d, d); }

    friend constexpr bool operator==(const Rect& a, const Rect& b) {
        return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
    }

private:
    static constexpr LONG add(LONG v, LONG d) {
        const std::int64_t s = std::int64_t{v} + d;
        return static_cast<LONG>(
            std::clamp<std::int64_t>(s, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
    }
    static constexpr LONG negate(LONG d) {
        return d == std::numeric_limits<LONG>::min() ? std::numeric_limits<LONG>::max() : -d;
    }
};

// The smallest rectangle holding every one of `rects`; empty for none.
constexpr Rect boundsOf(std::span<const RECTL> rects) {
    if (rects.empty()) return {};
    RECTL b = rects.front();
    for (const RECTL& r : rects) {
        b.xLeft = std::min(b.xLeft, r.xLeft);
        b.yBottom = std::min(b.yBottom, r.yBottom);
        b.xRight = std::max(b.xRight, r.xRight);
        b.yTop = std::max(b.yTop, r.yTop);
    }
    return b;
}

}  // namespace platform
