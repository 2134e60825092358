// The window tree: which windows exist, where they are and what of them is
// on screen. It answers questions and restacks siblings; it sends no
// message, so it is complete without a session (the tests build trees of
// their own).
#pragma once

#include "platform/Platform.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/Region.h"
#include "platform/wm/Window.h"
#include "platform/wm/WindowTable.h"

namespace platform {

class WindowTree {
public:
    WindowTree(LONG desktopWidth, LONG desktopHeight);

    Window* find(HWND hwnd) const { return table_.find(hwnd); }
    WindowTable& table() { return table_; }
    const WindowTable& table() const { return table_; }
    Window& desktop() { return table_.desktop(); }
    const Window& desktop() const { return table_.desktop(); }
    Rect desktopBounds() const { return desktop().rect(); }

    // Shown, with every ancestor shown.
    bool isVisible(HWND hwnd) const;
    // Neither it nor any ancestor disabled.
    bool isEffectivelyEnabled(HWND hwnd) const;
    // The ancestor that is a child of the desktop (the window itself when it
    // is one); NULLHANDLE for the desktop and stale handles.
    HWND topLevelOf(HWND hwnd) const;
    bool isAncestorOrSelf(HWND ancestor, HWND hwnd) const;
    POINTL desktopOrigin(HWND hwnd) const;
    Rect desktopRect(HWND hwnd) const;
    // The part of the window that is on screen, in desktop coordinates:
    // cut by every ancestor, by the shown siblings above it at each level
    // and, when asked, by its own shown children.
    Region visibleRegion(HWND hwnd, bool clipChildren) const;
    // Topmost visible window under a desktop point (the desktop when none;
    // NULLHANDLE off the desktop).
    HWND windowAt(POINTL desktopPoint) const;
    // The child with that id; the first one made when several share it.
    HWND childWithId(HWND parent, ULONG id) const;
    // The topmost shown child of the desktop whose class has CS_FRAME.
    HWND topmostFrame() const;

    // Puts the window among its siblings: on top (HWND_TOP, NULLHANDLE or
    // an unknown sibling), at the bottom, or just below a sibling. True when
    // the order changed.
    bool restack(HWND hwnd, HWND insertBehind);
    // Takes the window out of its parent's list of children.
    void unlink(HWND hwnd);

private:
    WindowTable table_;
};

}  // namespace platform
