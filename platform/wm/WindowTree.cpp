/*
 * Answers questions of place, order and visibility by walking the tree: up through parent, down
 * through children. Links are handles looked up again at each step, so a stale one ends the walk
 * or is skipped. A window's index in its parent's list is its z-order: visibleRegion subtracts the
 * siblings after it, descend searches from the end, and restack rewrites the list. Positions are
 * relative to the parent, so walks up add them and walks down subtract them.
 */
#include "platform/wm/WindowTree.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/wm/WindowExtra.h"

namespace platform {

WindowTree::WindowTree(LONG desktopWidth, LONG desktopHeight) {
    Window& desk = table_.desktop();
    desk.style = WS_VISIBLE | WS_CLIPCHILDREN;
    desk.cx = desktopWidth;
    desk.cy = desktopHeight;
}

bool WindowTree::isVisible(HWND hwnd) const {
    for (const Window* w = find(hwnd); w; w = find(w->parent)) {
        if (!w->shown()) return false;
        if (w->handle == HWND_DESKTOP) return true;
    }
    // The chain broke before it reached the desktop, so the window counts as not on screen.
    return false;
}

bool WindowTree::isEffectivelyEnabled(HWND hwnd) const {
    const Window* w = find(hwnd);
    if (!w) return false;
    for (; w; w = find(w->parent))
        if (w->disabled()) return false;
    return true;
}

HWND WindowTree::topLevelOf(HWND hwnd) const {
    const Window* w = find(hwnd);
    if (!w || w->handle == HWND_DESKTOP) return NULLHANDLE;
    while (w->parent != HWND_DESKTOP) {
        w = find(w->parent);
        if (!w) return NULLHANDLE;
    }
    return w->handle;
}

bool WindowTree::isAncestorOrSelf(HWND ancestor, HWND hwnd) const {
    if (ancestor == NULLHANDLE) return false;
    for (const Window* w = find(hwnd); w; w = find(w->parent))
        if (w->handle == ancestor) return true;
    return false;
}

POINTL WindowTree::desktopOrigin(HWND hwnd) const {
    std::int64_t x = 0, y = 0;
    for (const Window* w = find(hwnd); w && w->handle != HWND_DESKTOP; w = find(w->parent)) {
        x += w->x;
        y += w->y;
    }
    // The sums are made in 64 bits, since deep nesting can exceed a LONG. Clamping to half the
    // range leaves callers room to add a window's size to the origin.
    constexpr std::int64_t lo = std::numeric_limits<LONG>::min() / 2,
                           hi = std::numeric_limits<LONG>::max() / 2;
    return {static_cast<LONG>(std::clamp(x, lo, hi)), static_cast<LONG>(std::clamp(y, lo, hi))};
}

Rect WindowTree::desktopRect(HWND hwnd) const {
    const Window* w = find(hwnd);
    if (!w) return {};
    const POINTL o = desktopOrigin(hwnd);
    return Rect(w->rect()).offset(o.x, o.y);
}

Region WindowTree::visibleRegion(HWND hwnd, bool clipChildren) const {
    const Window* w = find(hwnd);
    if (!w || !isVisible(hwnd)) return {};
    const POINTL o = desktopOrigin(hwnd);
    Region region(Rect(w->rect()).offset(o.x, o.y));
    if (!topLevelsApart_) region.intersectWith(desktopBounds());

    const Window* cur = w;
    POINTL curOrigin = o;
    while (cur->handle != HWND_DESKTOP && !region.empty()) {
        // The window is now cut down to its top-level ancestor. Going on would cut it by the
        // desktop and by the other top-level windows.
        if (topLevelsApart_ && cur->parent == HWND_DESKTOP) break;
        const Window* p = find(cur->parent);
        if (!p) return {};
        // Taking the child's position off its origin gives the parent's: a child at 20 whose
        // origin is 120 has a parent at 100.
        const POINTL po{curOrigin.x - cur->x, curOrigin.y - cur->y};
        region.intersectWith(Rect(p->rect()).offset(po.x, po.y));
        auto it = std::find(p->children.begin(), p->children.end(), cur->handle);
        if (it != p->children.end())
            for (++it; it != p->children.end(); ++it) {
                // Later entries lie higher, so only these can cover the current window; those
                // before it are beneath.
                const Window* s = find(*it);
                if (s && s->shown()) region.subtract(Rect(s->rectInParent()).offset(po.x, po.y));
            }
        cur = p;
        curOrigin = po;
    }
    if (clipChildren)
        for (HWND c : w->children) {
            const Window* cw = find(c);
            if (cw && cw->shown()) region.subtract(Rect(cw->rectInParent()).offset(o.x, o.y));
        }
    return region;
}

HWND WindowTree::windowAt(POINTL p) const {
    if (!desktopBounds().contains(p)) return NULLHANDLE;
    return descend(&desktop(), p);
}

HWND WindowTree::windowAtIn(HWND topLevel, POINTL p) const {
    const Window* w = find(topLevel);
    if (!w || w->parent != HWND_DESKTOP || !w->shown() || !Rect(w->rectInParent()).contains(p))
        return NULLHANDLE;
    return descend(w, {p.x - w->x, p.y - w->y});
}

HWND WindowTree::descend(const Window* w, POINTL local) const {
    for (;;) {
        const Window* hit = nullptr;
        // Searched from the top down, so the first shown child containing the point wins. The
        // point then becomes relative to that child: (130, 90) in a child at (100, 50) becomes
        // (30, 40). Disabled windows are hit like enabled ones.
        for (auto it = w->children.rbegin(); it != w->children.rend() && !hit; ++it) {
            const Window* c = find(*it);
            if (c && c->shown() && Rect(c->rectInParent()).contains(local)) hit = c;
        }
        if (!hit) return w->handle;
        local = {local.x - hit->x, local.y - hit->y};
        w = hit;
    }
}

HWND WindowTree::childWithId(HWND parent, ULONG id) const {
    const Window* p = find(parent);
    if (!p) return NULLHANDLE;
    const Window* best = nullptr;
    for (HWND c : p->children) {
        const Window* cw = find(c);
        // List order changes with every restack, so the creation serial decides between equal ids.
        if (cw && cw->id == id && (!best || cw->createdSerial < best->createdSerial)) best = cw;
    }
    return best ? best->handle : NULLHANDLE;
}

HWND WindowTree::topmostFrame() const {
    const Window& desk = desktop();
    for (auto it = desk.children.rbegin(); it != desk.children.rend(); ++it) {
        const Window* c = find(*it);
        if (c && c->shown() && (c->classStyle & CS_FRAME)) return *it;
    }
    return NULLHANDLE;
}

bool WindowTree::restack(HWND hwnd, HWND insertBehind) {
    const Window* w = find(hwnd);
    Window* p = w ? find(w->parent) : nullptr;
    if (!p) return false;
    auto& list = p->children;  // bottom first
    const std::vector<HWND> before = list;
    // The window leaves the list before the place is looked up, so the iterator stays valid for
    // the insert. Inserting before a sibling means just below it: with A, B, C from the bottom,
    // putting A behind C gives B, A, C.
    std::erase(list, hwnd);
    auto at = list.end();
    if (insertBehind == HWND_BOTTOM) {
        at = list.begin();
    } else if (insertBehind != HWND_TOP && insertBehind != NULLHANDLE) {
        at = std::find(list.begin(), list.end(), insertBehind);  // just below that sibling, if it is one
    }
    list.insert(at, hwnd);
    return list != before;
}

bool WindowTree::placeAbove(HWND hwnd, HWND sibling) {
    const Window* w = find(hwnd);
    const Window* p = w ? find(w->parent) : nullptr;
    if (!p || sibling == hwnd) return false;
    if (sibling == NULLHANDLE) return restack(hwnd, HWND_BOTTOM);
    const auto& list = p->children;  // bottom first
    auto at = std::find(list.begin(), list.end(), sibling);
    if (at == list.end()) return false;
    // Just below whatever lies directly above the sibling, itself excepted.
    ++at;
    // Without this test restack would be told to put the window behind itself, would not find it
    // after the erase, and would move it to the top.
    if (at != list.end() && *at == hwnd) return false;  // there already
    return restack(hwnd, at == list.end() ? HWND_TOP : *at);
}

// Needs the window still in the table, as its parent is found through its record; call it before
// the handle is released. The record keeps its parent handle.
void WindowTree::unlink(HWND hwnd) {
    const Window* w = find(hwnd);
    if (Window* p = w ? find(w->parent) : nullptr) std::erase(p->children, hwnd);
}

}  // namespace platform
