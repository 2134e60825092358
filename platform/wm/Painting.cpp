#include "platform/wm/Painting.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/graphics/Palette.h"
#include "platform/wm/WindowTree.h"

namespace platform {

Painting::Painting(WindowTree& tree, Surface& surface, Backend& backend)
    : tree_(tree), surface_(surface), backend_(backend), accessibility_(backend.accessibility()) {}

void Painting::invalidate(HWND hwnd, const RECTL* r, bool includeChildren) {
    Window* w = tree_.find(hwnd);
    if (!w || (r && Rect(*r).malformed())) return;
    if (apart_ && hwnd == HWND_DESKTOP) return;  // never shown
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
    // Apart, nothing lies under a top-level window but the host's own.
    if (apart_ && parent == HWND_DESKTOP) return;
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
    POINTL origin = tree_.desktopOrigin(hwnd);
    Surface* surface = &surface_;
    Region* dirty = &dirty_;
    Region local;
    const Region* drawn = &clip;
    if (apart_) {
        // Drawn into its top-level window's own surface, in that window's
        // coordinates; what the desktop itself draws is never shown.
        Apart* a = apartFor(tree_.topLevelOf(hwnd));
        if (a) {
            const POINTL top = tree_.desktopOrigin(tree_.topLevelOf(hwnd));
            origin = {origin.x - top.x, origin.y - top.y};
            local = clip;
            local.offset(-top.x, -top.y);
            drawn = &local;
            surface = a->pixels.get();
            dirty = &a->dirty;
        } else {
            dirty = nullptr;
        }
    }
    const std::span<const RECTL> rects = drawn->rects();
    const HPS h = spaces_.add([&](HPS) {
        return std::make_unique<PresentationSpace>(hwnd, *surface, origin,
                                                   std::vector<RECTL>(rects.begin(), rects.end()));
    });
    if (h && dirty) dirty->add(*drawn);
    return h;
}

Painting::Apart* Painting::apartFor(HWND topLevel) {
    const Window* w = tree_.find(topLevel);
    if (!w) return nullptr;
    Apart& a = aparts_[topLevel];
    // A window larger than the desktop shows no more than the desktop's
    // size (a program's huge request costs no huge surface); an empty one
    // keeps a pixel, as a surface has one at least.
    const Rect desk = tree_.desktopBounds();
    const int cx =
        static_cast<int>(std::clamp<std::int64_t>(w->cx, 1, std::max<std::int64_t>(desk.width(), 1)));
    const int cy =
        static_cast<int>(std::clamp<std::int64_t>(w->cy, 1, std::max<std::int64_t>(desk.height(), 1)));
    if (!a.pixels) {
        a.pixels = std::make_unique<Surface>(cx, cy, kDesktopBackground);
    } else if (a.pixels->width() != cx || a.pixels->height() != cy) {
        // Resized: what it had stays where it was (lower left), and the
        // object stays the same, as spaces handed out draw into it.
        Surface resized(cx, cy, kDesktopBackground);
        for (int y = 0; y < std::min(cy, a.pixels->height()); ++y)
            for (int x = 0; x < std::min(cx, a.pixels->width()); ++x)
                resized.setPixel(x, y, a.pixels->pixel(x, y));
        *a.pixels = std::move(resized);
        a.dirty.intersectWith(RECTL{0, 0, cx, cy});
        a.presented = false;
    }
    return &a;
}

const Surface* Painting::topLevelSurface(HWND topLevel) const {
    auto it = aparts_.find(topLevel);
    return it == aparts_.end() ? nullptr : it->second.pixels.get();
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
    if (apart_) {
        presentApart();
    } else if (!dirty_.empty()) {
        backend_.present(surface_, dirty_.rects());
        dirty_.clear();
    }
    // After the picture, which it must not hold back; and even when nothing
    // was drawn, as a change of focus alone must still be told.
    if (accessibility_) semantics_.present(*accessibility_);
}

void Painting::presentApart() {
    for (auto it = aparts_.begin(); it != aparts_.end();) {
        const HWND top = it->first;
        Apart& a = it->second;
        if (!tree_.find(top)) {
            it = aparts_.erase(it);  // gone: its host window went with it
            continue;
        }
        ++it;
        // A hidden window shows nothing; shown again, it is painted whole.
        // An empty one has nothing to show.
        const Window* w = tree_.find(top);
        if (!tree_.isVisible(top) || w->cx <= 0 || w->cy <= 0) {
            a.dirty.clear();
            continue;
        }
        if (!a.presented) {
            a.dirty.clear();
            a.dirty.add(RECTL{0, 0, a.pixels->width(), a.pixels->height()});
        }
        if (a.dirty.empty()) continue;
        // The region is the host's to read until the call returns.
        const Region dirty = std::move(a.dirty);
        a.dirty.clear();
        a.presented = true;
        backend_.presentTopLevel(top, *a.pixels, dirty.rects());
    }
}

}  // namespace platform
