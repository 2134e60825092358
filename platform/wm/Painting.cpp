#include "platform/wm/Painting.h"

#include <utility>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/wm/WindowTree.h"

namespace platform {

Painting::Painting(WindowTree& tree, Surface& surface, Backend& backend)
    : tree_(tree), surface_(surface), backend_(backend) {}

void Painting::invalidate(HWND hwnd, const RECTL* r, bool includeChildren) {
    Window* w = tree_.find(hwnd);
    if (!w || (r && Rect(*r).malformed())) return;
    // A window off the screen has nothing to repaint; showing it again
    // invalidates it whole.
    if (!tree_.isVisible(hwnd)) return;
    const Rect whole = w->rect();
    invalidateTree(*w, r ? whole.intersect(*r) : whole, includeChildren);
}

void Painting::invalidateTree(Window& w, const Rect& r, bool includeChildren) {
    if (r.empty()) return;
    if (w.update.empty()) w.invalidSince = ++serial_;
    w.update.add(r);
    if (!includeChildren && (w.style & WS_CLIPCHILDREN)) return;
    for (HWND c : w.children) {
        Window* cw = tree_.find(c);
        if (!cw || !cw->shown()) continue;
        invalidateTree(*cw, r.offset(-cw->x, -cw->y).intersect(cw->rect()), includeChildren);
    }
}

void Painting::validate(HWND hwnd, const RECTL* r, bool includeChildren) {
    Window* w = tree_.find(hwnd);
    if (!w || (r && Rect(*r).malformed())) return;
    const Rect whole = w->rect();
    validateTree(*w, r ? whole.intersect(*r) : whole, includeChildren);
}

void Painting::validateTree(Window& w, const Rect& r, bool includeChildren) {
    if (r.empty()) return;
    w.update.subtract(r);
    if (!includeChildren) return;
    for (HWND c : w.children)
        if (Window* cw = tree_.find(c))
            validateTree(*cw, r.offset(-cw->x, -cw->y).intersect(cw->rect()), true);
}

void Painting::expose(HWND parent, const Region& desktopArea) {
    if (!tree_.find(parent)) return;
    const POINTL o = tree_.desktopOrigin(parent);
    for (const RECTL& d : desktopArea.rects()) {
        const RECTL r = Rect(d).offset(-o.x, -o.y);
        invalidate(parent, &r, true);
    }
}

HWND Painting::nextWindowToPaint(HWND within) const {
    const Window* best = nullptr;
    auto consider = [&](const Window& w) {
        if (w.update.empty() || (best && w.invalidSince >= best->invalidSince)) return;
        if (within != NULLHANDLE && !tree_.isAncestorOrSelf(within, w.handle)) return;
        if (!tree_.isVisible(w.handle)) return;
        best = &w;
    };
    consider(tree_.desktop());
    tree_.table().forEach([&](const Window& w) { consider(w); });
    if (!best) return NULLHANDLE;
    // A parent paints before its children.
    const Window* pick = best;
    for (const Window* a = tree_.find(best->parent); a; a = tree_.find(a->parent)) {
        if (within != NULLHANDLE && !tree_.isAncestorOrSelf(within, a->handle)) break;
        if (!a->update.empty()) pick = a;
    }
    return pick->handle;
}

HPS Painting::makePresentationSpace(HWND hwnd, const Region& clip) {
    const POINTL origin = tree_.desktopOrigin(hwnd);
    const std::span<const RECTL> rects = clip.rects();
    const HPS h = spaces_.add([&](HPS) {
        return std::make_unique<PresentationSpace>(hwnd, surface_, origin,
                                                   std::vector<RECTL>(rects.begin(), rects.end()));
    });
    if (h) dirty_.add(clip);
    return h;
}

HPS Painting::beginPaint(HWND hwnd, RECTL* paintRect) {
    Window* w = tree_.find(hwnd);
    if (!w) {
        if (paintRect) *paintRect = Rect{};
        return NULLHANDLE;
    }
    Region update;
    std::swap(update, w->update);
    if (paintRect) *paintRect = update.bounds();
    Region clip = tree_.visibleRegion(hwnd, (w->style & WS_CLIPCHILDREN) != 0);
    const POINTL o = tree_.desktopOrigin(hwnd);
    update.offset(o.x, o.y);
    clip.intersectWith(update);
    return makePresentationSpace(hwnd, clip);
}

bool Painting::endPaint(HPS hps) {
    return spaces_.release(hps) != nullptr;
}

HPS Painting::getPresentationSpace(HWND hwnd) {
    const Window* w = tree_.find(hwnd);
    if (!w) return NULLHANDLE;
    return makePresentationSpace(hwnd, tree_.visibleRegion(hwnd, (w->style & WS_CLIPCHILDREN) != 0));
}

bool Painting::releasePresentationSpace(HPS hps) {
    return endPaint(hps);
}

PresentationSpace* Painting::presentationSpace(HPS hps) {
    PresentationSpace* ps = spaces_.find(hps);
    return ps && tree_.find(ps->window()) ? ps : nullptr;
}

void Painting::present() {
    if (!dirty_.empty()) {
        backend_.present(surface_, dirty_.rects());
        dirty_.clear();
    }
    // After the picture, which it must not hold back; and even when nothing
    // was drawn, as a change of focus alone must still be told.
    semantics_.present(backend_);
}

}  // namespace platform
