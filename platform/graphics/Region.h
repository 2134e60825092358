// An area as a list of disjoint rectangles (inclusive-exclusive, like RECTL).
// Update regions, clip areas and the presented-since-last-time area are all
// Regions; they stay small (a handful of rectangles), so plain vectors and
// quadratic splitting beat anything cleverer.
#pragma once

#include <span>
#include <vector>

#include "platform/Platform.h"
#include "platform/graphics/Rect.h"

namespace platform {

class Region {
public:
    Region() = default;
    explicit Region(const RECTL& r) { add(r); }

    bool empty() const { return rects_.empty(); }
    std::span<const RECTL> rects() const { return rects_; }
    RECTL bounds() const;

    void clear() { rects_.clear(); }
    void add(const RECTL& r);
    void add(const Region& other);
    void subtract(const RECTL& r);
    void intersectWith(const RECTL& r);
    void intersectWith(const Region& other);
    void offset(LONG dx, LONG dy);

    bool intersects(const RECTL& r) const;

private:
    std::vector<RECTL> rects_;
};

}  // namespace platform
