// Window trees built by hand, without a session: for the tests of the tree
// and of painting, which need windows but no procedures.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/graphics/Rect.h"
#include "platform/wm/WindowTree.h"

namespace platform::testing {

struct TreeBuilder {
    WindowTree tree{640, 480};
    std::uint64_t serial = 0;

    // A window on top of its siblings; rectangle in the parent.
    HWND add(HWND parent, Rect r, ULONG style = WS_VISIBLE, ULONG classStyle = 0, ULONG id = 0) {
        Window* w = tree.table().allocate();
        w->parent = parent;
        w->x = r.xLeft;
        w->y = r.yBottom;
        w->cx = r.xRight - r.xLeft;
        w->cy = r.yTop - r.yBottom;
        w->style = style;
        w->classStyle = classStyle;
        w->id = id;
        w->createdSerial = ++serial;
        tree.find(parent)->children.push_back(w->handle);
        return w->handle;
    }
    Window& at(HWND h) { return *tree.find(h); }
};

// Whether a point lies in any rectangle of the list.
inline bool covers(std::span<const RECTL> rects, POINTL p) {
    for (const RECTL& r : rects)
        if (Rect(r).contains(p)) return true;
    return false;
}

}  // namespace platform::testing
