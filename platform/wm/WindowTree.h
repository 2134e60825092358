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
    // and, when asked, by its own shown children. With top-level windows
    // apart, the cutting stops at the window's top-level one: neither the
    // desktop nor the other top-level windows cut it.
    Region visibleRegion(HWND hwnd, bool clipChildren) const;
    // Each top-level window shown by a host window of its own.
    void setTopLevelsApart(bool apart) { topLevelsApart_ = apart; }
    bool topLevelsApart() const { return topLevelsApart_; }
    // Topmost visible window under a desktop point (the desktop when none;
    // NULLHANDLE off the desktop).
    HWND windowAt(POINTL desktopPoint) const;
    // The same within one top-level window (itself or a descendant), whatever
    // lies above it; NULLHANDLE when the point is outside it.
    HWND windowAtIn(HWND topLevel, POINTL desktopPoint) const;
    // The child with that id; the first one made when several share it.
    HWND childWithId(HWND parent, ULONG id) const;
    // The topmost shown child of the desktop whose class has CS_FRAME.
    HWND topmostFrame() const;

    // Puts the window among its siblings: on top (HWND_TOP, NULLHANDLE or
    // an unknown sibling), at the bottom, or just below a sibling. True when
    // the order changed.
    bool restack(HWND hwnd, HWND insertBehind);
    // Puts the window directly above a sibling (NULLHANDLE: at the bottom).
    // True when the order changed.
    bool placeAbove(HWND hwnd, HWND sibling);
    // Takes the window out of its parent's list of children.
    void unlink(HWND hwnd);

private:
    HWND descend(const Window* from, POINTL local) const;

    WindowTable table_;
    bool topLevelsApart_ = false;
};

}  // namespace platform
