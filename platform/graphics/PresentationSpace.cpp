#include "platform/graphics/PresentationSpace.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "platform/graphics/Palette.h"
#include "platform/graphics/Rect.h"

namespace platform {

namespace {
using i64 = std::int64_t;

// n * t / d rounded to the nearest integer, halves away from zero, for
// |n| <= d, 0 <= t <= d and d < 2^32. The product of two coordinate spans
// can need all 64 bits, so it is formed unsigned.
i64 scaledRound(i64 n, i64 t, i64 d) {
    using u64 = std::uint64_t;
    const u64 p = static_cast<u64>(n < 0 ? -n : n) * static_cast<u64>(t);
    const u64 q = p / static_cast<u64>(d) + (2 * (p % static_cast<u64>(d)) >= static_cast<u64>(d) ? 1 : 0);
    return n < 0 ? -static_cast<i64>(q) : static_cast<i64>(q);
}
}  // namespace

PresentationSpace::PresentationSpace(HWND window, Surface& surface, POINTL origin, std::vector<RECTL> clip)
    : window_(window), surface_(&surface), origin_(origin), clip_(std::move(clip)) {}

void PresentationSpace::plot(LONG x, LONG y, Color c) {
    const i64 dx = static_cast<i64>(x) + origin_.x, dy = static_cast<i64>(y) + origin_.y;
    for (const RECTL& r : clip_)
        if (dx >= r.xLeft && dx < r.xRight && dy >= r.yBottom && dy < r.yTop) {
            surface_->setPixel(static_cast<LONG>(dx), static_cast<LONG>(dy), c);
            return;
        }
}

void PresentationSpace::line(POINTL a, POINTL b, Color c) {
    // Every pixel is the one nearest the ideal line along the major axis;
    // only the stretch that can meet the clip area is walked, so a line of
    // any length costs at most the width of the screen.
    if (clip_.empty()) return;
    const RECTL box = boundsOf(clip_);
    // The box in window coordinates, inclusive.
    const i64 minX = static_cast<i64>(box.xLeft) - origin_.x,
              maxX = static_cast<i64>(box.xRight) - 1 - origin_.x;
    const i64 minY = static_cast<i64>(box.yBottom) - origin_.y,
              maxY = static_cast<i64>(box.yTop) - 1 - origin_.y;

    const i64 dx = static_cast<i64>(b.x) - a.x, dy = static_cast<i64>(b.y) - a.y;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const i64 steps = xMajor ? std::llabs(dx) : std::llabs(dy);
    if (steps == 0) {
        plot(a.x, a.y, c);
        return;
    }
    const i64 major0 = xMajor ? a.x : a.y;
    const i64 dir = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const i64 lo = xMajor ? minX : minY, hi = xMajor ? maxX : maxY;
    // t ranges over the steps whose major coordinate lies within [lo, hi].
    i64 t0 = 0, t1 = steps;
    if (dir > 0) {
        t0 = std::max<i64>(t0, lo - major0);
        t1 = std::min<i64>(t1, hi - major0);
    } else {
        t0 = std::max<i64>(t0, major0 - hi);
        t1 = std::min<i64>(t1, major0 - lo);
    }
    const i64 minorDelta = xMajor ? dy : dx;
    const i64 minor0 = xMajor ? a.y : a.x;
    for (i64 t = t0; t <= t1; ++t) {
        const i64 major = major0 + dir * t;
        const i64 minor = minor0 + scaledRound(minorDelta, t, steps);
        const i64 px = xMajor ? major : minor, py = xMajor ? minor : major;
        if (px < minX || px > maxX || py < minY || py > maxY) continue;
        plot(static_cast<LONG>(px), static_cast<LONG>(py), c);
    }
}

void PresentationSpace::polyLine(std::span<const POINTL> points) {
    for (const POINTL& p : points) {
        line(current_, p, kLineColour);
        current_ = p;
    }
}

void PresentationSpace::fillRect(const RECTL& r, Color c) {
    if (Rect(r).empty()) return;
    const Rect d = Rect(r).offset(origin_.x, origin_.y);
    for (const RECTL& clip : clip_) {
        const Rect part = d.intersect(clip);
        if (!part.empty()) surface_->fill(part, c);
    }
}

void PresentationSpace::frameRect(const RECTL& r, Color c) {
    if (Rect(r).empty()) return;
    fillRect({r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, c);
    fillRect({r.xLeft, r.yTop - 1, r.xRight, r.yTop}, c);
    fillRect({r.xLeft, r.yBottom, r.xLeft + 1, r.yTop}, c);
    fillRect({r.xRight - 1, r.yBottom, r.xRight, r.yTop}, c);
}

void PresentationSpace::edge3d(const RECTL& r, bool raised, int width) {
    const Color topLeft = raised ? kEdgeLight : kEdgeDark;
    const Color bottomRight = raised ? kEdgeDark : kEdgeLight;
    Rect e = r;
    for (int i = 0; i < width && !e.empty(); ++i) {
        fillRect({e.xLeft, e.yBottom, e.xRight, e.yBottom + 1}, bottomRight);  // bottom
        fillRect({e.xRight - 1, e.yBottom, e.xRight, e.yTop}, bottomRight);    // right
        fillRect({e.xLeft, e.yTop - 1, e.xRight - 1, e.yTop}, topLeft);        // top
        fillRect({e.xLeft, e.yBottom + 1, e.xLeft + 1, e.yTop}, topLeft);      // left
        e = e.inset(1);
    }
}

void PresentationSpace::drawIcon(POINTL lowerLeft, const IconTemplate& icon) {
    for (int row = 0; row < IconTemplate::kSize; ++row)
        for (int col = 0; col < IconTemplate::kSize; ++col) {
            if (!icon.opaque[row][col]) continue;
            const UCHAR index = icon.colour[row][col];
            const Color c = index < kPalette.size() ? kPalette[index] : kWindowText;
            const i64 x = static_cast<i64>(lowerLeft.x) + col;
            const i64 y = static_cast<i64>(lowerLeft.y) + (IconTemplate::kSize - 1 - row);
            if (x > std::numeric_limits<LONG>::max() || y > std::numeric_limits<LONG>::max()) continue;
            plot(static_cast<LONG>(x), static_cast<LONG>(y), c);
        }
}

}  // namespace platform
