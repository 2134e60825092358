// Menu mode, as pure logic: a line of items (a frame's menu bar, or the
// single button of its system menu), at most one pull-down open under one
// of them, and what keys and the pointer do to them. Keys and pointer hits
// go in; what is lit and open, and an action for the window to carry out,
// come out. It knows no window: the menu windows (MenuBar, PopupMenu) give
// it hits in item indexes and show what it says.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/Platform.h"
#include "platform/wm/Resources.h"

namespace platform {

class MenuMode {
public:
    struct Options {
        // The system menu: Esc in its pull-down leaves menu mode, and
        // Alt+Space or Shift+Esc opens the pull-down.
        bool systemMenu = false;
        // Another menu of the same frame lies beyond both ends of the line
        // (the system menu to the left of the bar's first item, and past
        // its last): the arrows go across to it instead of wrapping.
        bool neighbour = false;
    };

    struct Key {
        USHORT flags = 0;  // KC_*
        USHORT vk = VK_NONE;
        unsigned char ch = 0;  // code page 850
    };

    enum class Place : std::uint8_t { Outside, Line, PullDown };
    struct Hit {
        Place place = Place::Outside;
        int index = -1;  // the item under the pointer, -1 on none
    };
    enum class Pointer : std::uint8_t { Down, Move, Up };

    struct Action {
        enum class Kind : std::uint8_t {
            None,
            Choose,        // `item`, a command of the line or of the pull-down
            ToNeighbour,   // menu mode goes on in the neighbour, from its first (step +1) or last (-1) item
            ToSystemMenu,  // the system menu opens (Alt+Space, Shift+Esc on the bar)
            PassOn,        // a key for the frame (Alt+F4): menu mode has ended
        };
        Kind kind = Kind::None;
        const MenuItemTemplate* item = nullptr;
        bool byMouse = false;
        int step = 0;
        bool open = false;  // ToNeighbour: with a pull-down open there too
    };
    struct Result {
        bool taken = false;  // the key or click was the menu's
        Action action;
    };

    MenuMode(std::vector<MenuItemTemplate> line, Options options);

    Result key(Key k);
    Result pointer(Pointer kind, Hit hit);
    // Enters menu mode with the first item lit; `open` opens its pull-down
    // too (with its first item lit). False when nothing can be lit.
    bool start(bool open);
    // Menu mode arrives from the neighbour: at the first item (step +1) or
    // the last (-1), opened when the neighbour's pull-down was.
    bool enterFrom(int step, bool open);
    void end();
    void setNeighbour(bool present) { options_.neighbour = present; }

    bool active() const { return active_; }
    int selected() const { return selected_; }
    // The line item whose pull-down is open, or -1.
    int openItem() const { return open_ ? selected_ : -1; }
    int pullDownSelected() const { return pullSelected_; }
    bool tracking() const { return tracking_; }
    bool canEnter() const;
    std::span<const MenuItemTemplate> line() const { return line_; }
    // The open pull-down's items (empty when none is open).
    std::span<const MenuItemTemplate> pullDownItems() const;

private:
    Result altAndF10(USHORT flags, USHORT vk, bool& handled);
    Result keyInPullDown(USHORT vk, unsigned char ch);
    Result keyOnLine(USHORT vk, unsigned char ch);
    Result across(int step, bool open);
    Result activate(int index);
    Result choose(const MenuItemTemplate& item, bool byMouse);
    Result buttonDown(Hit hit);
    Result mouseMove(Hit hit);
    Result buttonUp(Hit hit);

    void enter();
    void toggle();
    void select(int index, bool open);
    // select(), and with the pull-down open its next selectable item lit.
    void selectOnLine(int index, bool open);
    void selectInPullDown(int index);
    void moveInPullDown(int step);
    bool valid(int index) const { return index >= 0 && index < static_cast<int>(line_.size()); }

    std::vector<MenuItemTemplate> line_;
    Options options_;

    bool active_ = false;
    bool open_ = false;      // the selected item's pull-down is shown
    bool tracking_ = false;  // button 1 held since a press in the menu
    bool altArmed_ = false;  // Alt is down and no other key came since
    // Once a pull-down has been opened, moving along the line opens the
    // next one too, until Esc backs out to the line.
    bool keepOpen_ = false;
    int selected_ = -1;
    int pullSelected_ = -1;
};

}  // namespace platform
