// What needs painting and what draws: update regions (invalidate, validate,
// the area a window uncovers), the presentation spaces handed out for
// drawing, the area drawn since the last present, and presenting it. Which
// window paints next is decided here too; the message loop asks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/Platform.h"
#include "platform/graphics/PresentationSpace.h"
#include "platform/graphics/Region.h"
#include "platform/graphics/Surface.h"
#include "platform/wm/HandleTable.h"
#include "platform/wm/Semantics.h"

namespace platform {

class Backend;
struct Window;
class WindowTree;

class Painting {
public:
    Painting(WindowTree& tree, Surface& surface, Backend& backend);

    // r in window coordinates; null for the whole window. Invalidating a
    // hidden window does nothing (showing it invalidates it whole); a window
    // that does not clip its children passes the area on to them, as does
    // `includeChildren`.
    void invalidate(HWND hwnd, const RECTL* r, bool includeChildren);
    void validate(HWND hwnd, const RECTL* r, bool includeChildren);
    // Invalidates, in the parent and its children, an area (desktop
    // coordinates) that a window no longer covers.
    void expose(HWND parent, const Region& desktopArea);

    // Empties the update region and gives a space clipped to it and to the
    // visible part; the region's bounding box goes to *paintRect.
    HPS beginPaint(HWND hwnd, RECTL* paintRect);
    bool endPaint(HPS hps);
    // A space over the window's whole visible part, for drawing outside
    // WM_PAINT; release it with releasePresentationSpace.
    HPS getPresentationSpace(HWND hwnd);
    bool releasePresentationSpace(HPS hps);
    // Null for a stale space or one whose window is gone.
    PresentationSpace* presentationSpace(HPS hps);
    // Frees every space (the session is ending).
    void dropSpaces() { spaces_.clear(); }

    // The invalid visible window that should be painted next (within the
    // given window's family when it is not NULLHANDLE): the one invalidated
    // earliest, or its topmost invalid ancestor, so parents paint first.
    HWND nextWindowToPaint(HWND within = NULLHANDLE) const;

    // Shows what was drawn since the last present (and, to a backend that
    // takes one, the description of the windows when it changed).
    void present();
    const Region& dirty() const { return dirty_; }
    Semantics& semantics() { return semantics_; }

    // Each top-level window drawn into a surface of its own and presented
    // to the backend on its own (Backend rule H2); the desktop is never
    // shown. Set once, before anything is drawn.
    void setTopLevelsApart(bool apart) { apart_ = apart; }
    // A top-level window's own surface, null when it has none yet (or the
    // top-level windows share the desktop's).
    const Surface* topLevelSurface(HWND topLevel) const;

private:
    // What a top-level window drawn apart keeps: its pixels, what changed
    // in them since its last present (window coordinates), whether the
    // host has been given all of it once.
    struct Apart {
        std::unique_ptr<Surface> pixels;
        Region dirty;
        bool presented = false;
    };
    Apart* apartFor(HWND topLevel);
    void presentApart();

    void invalidateTree(Window& w, const Rect& r, bool includeChildren);
    void validateTree(Window& w, const Rect& r, bool includeChildren);
    HPS makePresentationSpace(HWND hwnd, const Region& clip);

    WindowTree& tree_;
    Surface& surface_;
    Backend& backend_;
    // Asked once: a backend either takes descriptions of the windows or
    // not, and most presents are of a backend that does not.
    AccessibilitySink* accessibility_;
    HandleTable<PresentationSpace> spaces_;
    Region dirty_;
    std::uint64_t serial_ = 0;  // invalidation order, for fair painting
    Semantics semantics_;
    bool apart_ = false;
    std::map<HWND, Apart> aparts_;
};

}  // namespace platform
