/*
 * Keeps an area as a list of rectangles that do not overlap. Adding and subtracting both cut
 * rectangles up with pushDifference: add trims the newcomer against what is stored, subtract trims
 * what is stored against the cut. Intersecting and moving work rectangle by rectangle.
 * Neighbouring pieces are not joined again, so the same area can end up as different lists,
 * depending on the order of the calls.
 */
#include "platform/graphics/Region.h"

#include <algorithm>

namespace platform {

namespace {
// Pushes the parts of r outside cut (up to four bands).
void pushDifference(const RECTL& r, const RECTL& cut, std::vector<RECTL>& out) {
    const Rect c = Rect(r).intersect(cut);
    if (c.empty()) {
        out.push_back(r);
        return;
    }
    // The bands above and below the cut take the full width, the left and right pieces just the
    // cut's height, so no two overlap. {0,0,10,10} less {3,4,6,8} gives {0,8,10,10}, {0,0,10,4},
    // {0,4,3,8} and {6,4,10,8}.
    if (r.yTop > c.yTop) out.push_back({r.xLeft, c.yTop, r.xRight, r.yTop});
    if (c.yBottom > r.yBottom) out.push_back({r.xLeft, r.yBottom, r.xRight, c.yBottom});
    if (c.xLeft > r.xLeft) out.push_back({r.xLeft, c.yBottom, c.xLeft, c.yTop});
    if (r.xRight > c.xRight) out.push_back({c.xRight, c.yBottom, r.xRight, c.yTop});
}
}  // namespace

RECTL Region::bounds() const {
    return boundsOf(rects_);
}

void Region::add(const RECTL& r) {
    if (Rect(r).empty()) return;
    // Keep the rectangles disjoint: add only the parts of r that nothing
    // covers yet. A rectangle that swallows existing ones replaces them.
    std::erase_if(rects_, [&](const RECTL& e) {
        return e.xLeft >= r.xLeft && e.xRight <= r.xRight && e.yBottom >= r.yBottom && e.yTop <= r.yTop;
    });
    // What is left of r after the rectangles seen so far; once nothing is left, r was already
    // covered.
    std::vector<RECTL> pieces{r};
    std::vector<RECTL> next;
    for (const RECTL& e : rects_) {
        next.clear();
        for (const RECTL& p : pieces) pushDifference(p, e, next);
        pieces.swap(next);
        if (pieces.empty()) return;
    }
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
}

void Region::add(const Region& other) {
    for (const RECTL& r : other.rects_) add(r);
}

void Region::subtract(const RECTL& r) {
    if (Rect(r).empty() || rects_.empty()) return;
    std::vector<RECTL> out;
    out.reserve(rects_.size() + 4);
    // An entry that lies wholly inside r yields no pieces and so drops out.
    for (const RECTL& e : rects_) pushDifference(e, r, out);
    rects_.swap(out);
}

void Region::intersectWith(const RECTL& r) {
    std::vector<RECTL> out;
    out.reserve(rects_.size());
    for (const RECTL& e : rects_) {
        const Rect c = Rect(e).intersect(r);
        if (!c.empty()) out.push_back(c);
    }
    rects_.swap(out);
}

void Region::intersectWith(const Region& other) {
    std::vector<RECTL> out;
    for (const RECTL& e : rects_)
        for (const RECTL& o : other.rects_) {
            const Rect c = Rect(e).intersect(o);
            if (!c.empty()) out.push_back(c);  // disjoint inputs give disjoint pieces
        }
    rects_.swap(out);
}

void Region::offset(LONG dx, LONG dy) {
    for (RECTL& r : rects_) r = Rect(r).offset(dx, dy);
}

bool Region::intersects(const RECTL& r) const {
    return std::any_of(rects_.begin(), rects_.end(), [&](const RECTL& e) { return Rect(e).intersects(r); });
}

}  // namespace platform
