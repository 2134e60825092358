// The menu bar of a frame (class "Menu", id FID_MENU), and the engine of
// menu mode: while a pull-down is open or an item of the bar is
// highlighted, the bar holds the keyboard focus and the mouse capture and
// decides for itself and for its pull-down. The system-menu button is the
// same engine with a single item drawn as a button (see SysMenu).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/Platform.h"
#include "platform/wm/Resources.h"
#include "platform/wm/WindowExtra.h"

namespace platform {

class PopupMenu;

class MenuBar final : public WindowExtra {
public:
    enum class Look : std::uint8_t { Bar, SystemButton };

    MenuBar(HWND hwnd, std::vector<MenuItemTemplate> items, Look look);

    MRESULT handle(ULONG msg, MPARAM mp1, MPARAM mp2);

    std::span<const MenuItemTemplate> items() const { return items_; }
    // In the bar's own coordinates.
    std::optional<RECTL> itemRect(int index) const;
    bool inMenuMode() const { return active_; }
    int selected() const { return selected_; }
    // The open pull-down, or NULLHANDLE.
    HWND pullDown() const;

private:
    struct Hit {
        enum class Where : std::uint8_t { Outside, Bar, PullDown } where = Where::Outside;
        int index = -1;
    };

    MRESULT onPaint();
    MRESULT onButtonDown(MPARAM mp1);
    MRESULT onButtonUp(MPARAM mp1);
    MRESULT onMouseMove(MPARAM mp1, MPARAM mp2);
    MRESULT onChar(MPARAM mp1, MPARAM mp2);
    MRESULT onSetFocus(MPARAM mp1, MPARAM mp2);
    MRESULT onDestroy();
    MRESULT onStartMenuMode(MPARAM mp1);
    MRESULT onEndMenuMode();

    bool handleAltAndF10(USHORT flags, USHORT vk);
    void handleKeyInPullDown(USHORT vk, unsigned char ch);
    void handleKeyOnBar(USHORT vk, unsigned char ch);

    void enterMenuMode();
    void endMenuMode(bool restoreFocus);
    void toggleMenuMode();
    void selectItem(int index, bool open);
    void openPullDown();
    void closePullDown();
    void activateByKey(int index);
    void choose(const MenuItemTemplate& item, bool byMouse);

    void paintSystemButton(class PresentationSpace& ps, const RECTL& all);
    std::vector<LONG> itemWidths() const;
    Hit hitTest(POINTL desktopPoint) const;
    POINTL toDesktop(MPARAM mp1) const;
    PopupMenu* pullDownExtra() const;
    HWND commandTarget() const;
    bool ownerEnabled() const;

    HWND hwnd_;
    std::vector<MenuItemTemplate> items_;
    Look look_;

    bool active_ = false;    // menu mode
    bool tracking_ = false;  // button 1 held since a press in the menu
    bool altArmed_ = false;  // Alt is down and no other key came since
    // Once a pull-down has been opened by keyboard, moving along the bar
    // opens the next one too, until Esc backs out to the bar.
    bool keepOpen_ = false;
    int selected_ = -1;
    HWND popup_ = NULLHANDLE;
    HWND savedFocus_ = NULLHANDLE;
};

}  // namespace platform
