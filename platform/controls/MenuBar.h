// The window side of menu mode, for a frame's menu bar (class "Menu", id
// FID_MENU) and for its system-menu button (class "SysMenu", the same with
// a single item drawn as a button). MenuMode decides; this window turns
// messages into its keys and hits, and shows what it says: the lit item,
// the open pull-down (a PopupMenu it owns), the keyboard focus and the
// mouse capture held while menu mode lasts. The bar and the system menu of
// one frame are neighbours: the arrows hand menu mode from one to the other.
// The "Menu" and "SysMenu" windows keep one as their state (Menu, SysMenu).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/Platform.h"
#include "platform/controls/MenuMode.h"
#include "platform/graphics/Rect.h"
#include "platform/wm/Resources.h"

namespace platform {

class PopupMenu;

class MenuBar {
public:
    enum class Look : std::uint8_t { Bar, SystemButton };

    MenuBar(HWND hwnd, std::vector<MenuItemTemplate> items, Look look);

    MRESULT handle(ULONG msg, MPARAM mp1, MPARAM mp2);

    std::span<const MenuItemTemplate> items() const { return mode_.line(); }
    // In the window's own coordinates.
    std::optional<Rect> itemRect(int index) const;
    const MenuMode& mode() const { return mode_; }

private:
    MRESULT onPaint();
    MRESULT onButtonDown(MPARAM mp1);
    MRESULT onButtonUp(MPARAM mp1);
    MRESULT onMouseMove(MPARAM mp1, MPARAM mp2);
    MRESULT onChar(MPARAM mp1, MPARAM mp2);
    MRESULT onSetFocus(MPARAM mp1, MPARAM mp2);
    MRESULT onSize();
    MRESULT onDestroy();
    MRESULT onStartMenuMode(MPARAM mp1);
    MRESULT onEndMenuMode();
    MRESULT onTakeOver(MPARAM mp1, MPARAM mp2);

    // Shows what menu mode now says; `returnFocus` names where the focus
    // goes back to when menu mode arrives from the neighbour.
    void sync(bool restoreFocus = true, std::optional<HWND> returnFocus = std::nullopt);
    MRESULT carryOut(const MenuMode::Result& result, MPARAM mp1, MPARAM mp2);
    void choose(const MenuItemTemplate& item, bool byMouse);
    // Menu mode has ended here; the neighbour takes it over, else the focus
    // goes back.
    void handOver(int step, bool open);
    void giveFocusBack(HWND saved);
    void openPullDown(int index);
    void closePullDown();

    std::vector<Rect> lineRects() const;
    Rect windowRect() const;
    MenuMode::Hit hitTest(POINTL desktopPoint) const;
    POINTL toDesktop(MPARAM mp1) const;
    PopupMenu* pullDownExtra() const;
    HWND frame() const;
    // The frame's other menu (the system menu for the bar, the bar for the
    // system menu) when it can take menu mode over.
    HWND neighbour() const;
    bool ownerEnabled() const;

    HWND hwnd_;
    Look look_;
    MenuMode mode_;

    bool shown_ = false;  // focus and capture taken for menu mode
    int shownLit_ = -1;
    HWND popup_ = NULLHANDLE;
    int popupItem_ = -1;
    HWND savedFocus_ = NULLHANDLE;
};

}  // namespace platform
