/*
 * Decides what keys and pointer events do to a menu line and its open pull-down, without touching
 * any window. Events come in through key and pointer, change the shared state (active, open, the
 * two cursors, button tracking), and go out as a Result: whether the event was taken, plus an
 * action for the caller to carry out. Cursor changes on the line go through select, which keeps
 * the open flag and the pull-down cursor in step with the lit item. Choosing an item or handing
 * over to another menu calls end first, so the state is already idle when the caller sees the
 * action.
 */
#include "platform/controls/MenuMode.h"

#include "platform/controls/MenuItems.h"

namespace platform {

namespace {

bool isEnterKey(USHORT vk) {
    return vk == VK_NEWLINE || vk == VK_ENTER;
}

// The two ways the keyboard asks for the system menu.
bool isSystemMenuKey(USHORT flags, USHORT vk) {
    // The modifiers must match exactly, so Alt+Shift+Space does not count.
    const USHORT mods = flags & (KC_ALT | KC_CTRL | KC_SHIFT);
    return (vk == VK_SPACE && mods == KC_ALT) || (vk == VK_ESC && mods == KC_SHIFT);
}

MenuMode::Result taken(MenuMode::Action action = {}) {
    return {true, action};
}

}  // namespace

MenuMode::MenuMode(std::vector<MenuItemTemplate> line, Options options)
    : line_(std::move(line)), options_(options) {}

std::span<const MenuItemTemplate> MenuMode::pullDownItems() const {
    // With nothing open the list is empty, so a cursor move in the pull-down then just leaves
    // pullSelected_ at -1.
    if (!open_ || !valid(selected_)) return {};
    return line_[static_cast<std::size_t>(selected_)].submenu;
}

// The same search as in start, so the two agree on whether the line can be entered.
bool MenuMode::canEnter() const {
    return menuitems::nextSelectable(line_, -1, 1) >= 0;
}

// ---------------------------------------------------------------------------
// Entering, leaving, the cursor
// ---------------------------------------------------------------------------

void MenuMode::enter() {
    // Entering twice must not disturb a running menu mode, least of all its keepOpen_. Nothing is
    // lit yet: callers select an item or activate one next.
    if (active_) return;
    active_ = true;
    altArmed_ = false;
    keepOpen_ = false;
}

void MenuMode::end() {
    active_ = false;
    open_ = false;
    tracking_ = false;
    altArmed_ = false;
    keepOpen_ = false;
    selected_ = -1;
    pullSelected_ = -1;
}

bool MenuMode::start(bool open) {
    const int first = menuitems::nextSelectable(line_, -1, 1);
    if (first < 0) return false;
    enter();
    // An item without a pull-down is only lit, never chosen from here.
    selectOnLine(first, open);
    return true;
}

// Arrival from the neighbour: moving right lands on the first selectable item, moving left on the
// last, as if both lines were one.
bool MenuMode::enterFrom(int step, bool open) {
    const int index = menuitems::nextSelectable(line_, -1, step > 0 ? 1 : -1);
    if (index < 0) return false;
    enter();
    selectOnLine(index, open);
    // select sets this only when a pull-down really opens. Setting it here remembers the wish even
    // if the item reached has none, so the next arrow opens the one after it.
    keepOpen_ = open;
    return true;
}

void MenuMode::toggle() {
    if (active_)
        end();
    else
        start(false);  // an empty or all-disabled line stays out of the way
}

void MenuMode::select(int index, bool open) {
    // A bad, disabled or separator index becomes -1, which unlights the line and closes the
    // pull-down instead of keeping the old item.
    if (!valid(index) || !menuitems::isSelectable(line_[static_cast<std::size_t>(index)])) index = -1;
    const bool wantOpen =
        open && index >= 0 && menuitems::opensSubmenu(line_[static_cast<std::size_t>(index)]);
    if (index == selected_ && wantOpen == open_) return;
    // A different item, or the same one without its pull-down, drops the old pull-down and its
    // cursor, which indexed the old item's submenu.
    if (index != selected_ || !wantOpen) {
        open_ = false;
        pullSelected_ = -1;
    }
    selected_ = index;
    if (wantOpen && !open_) {
        open_ = true;
        pullSelected_ = -1;
        // Stays set when the cursor moves on to an item without a pull-down, so that the arrows
        // open the next one that has it. Escape in a pull-down, or the end of menu mode, clears
        // it.
        keepOpen_ = true;
    }
}

// The keyboard's way of selecting: an opened pull-down also gets its first selectable item lit.
// The pointer calls select directly and leaves the pull-down unlit. If the item is already open,
// this moves the pull-down cursor one further, so callers guard against that.
void MenuMode::selectOnLine(int index, bool open) {
    select(index, open);
    if (open_) moveInPullDown(1);
}

void MenuMode::selectInPullDown(int index) {
    const std::span<const MenuItemTemplate> items = pullDownItems();
    const bool ok = index >= 0 && index < static_cast<int>(items.size()) &&
                    menuitems::isSelectable(items[static_cast<std::size_t>(index)]);
    pullSelected_ = ok ? index : -1;
}

void MenuMode::moveInPullDown(int step) {
    selectInPullDown(menuitems::nextSelectable(pullDownItems(), pullSelected_, step));
}

// ---------------------------------------------------------------------------
// What is done
// ---------------------------------------------------------------------------

MenuMode::Result MenuMode::choose(const MenuItemTemplate& item, bool byMouse) {
    // Such an item swallows the event and leaves menu mode as it was.
    if (!menuitems::isSelectable(item) || menuitems::opensSubmenu(item)) return taken();
    end();
    Action a;
    a.kind = Action::Kind::Choose;
    // The pointer refers to an item held in line_ or one of its submenus. end resets only cursors
    // and flags, so it remains valid, but no longer than line_ itself.
    a.item = &item;
    a.byMouse = byMouse;
    return taken(a);
}

MenuMode::Result MenuMode::activate(int index) {
    // Also covers -1 from a failed mnemonic search or an unlit line: the key is taken and does
    // nothing.
    if (!valid(index)) return taken();
    const MenuItemTemplate& item = line_[static_cast<std::size_t>(index)];
    if (!menuitems::opensSubmenu(item)) return choose(item, false);
    selectOnLine(index, true);
    return taken();
}

MenuMode::Result MenuMode::across(int step, bool open) {
    const int next = menuitems::nextSelectable(line_, selected_, step);
    if (next < 0) return taken();
    // Past the end of the line: to the neighbour when there is one.
    const bool wrapped = selected_ >= 0 && (step > 0 ? next <= selected_ : next >= selected_);
    if (wrapped && options_.neighbour) {
        end();
        Action a;
        a.kind = Action::Kind::ToNeighbour;
        a.step = step;
        a.open = open;
        return taken(a);
    }
    // Reached with a lone item and no neighbour; selecting it again would shift the cursor in its
    // open pull-down.
    if (next == selected_ && open_) return taken();
    selectOnLine(next, open);
    return taken();
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

MenuMode::Result MenuMode::key(Key k) {
    bool handled = false;
    // Comes first because it needs to see releases and every other key press, to know whether Alt
    // was pressed alone.
    const Result alt = altAndF10(k.flags, k.vk, handled);
    if (handled) return alt;
    if (k.flags & KC_KEYUP) return {active_, {}};

    if (isSystemMenuKey(k.flags, k.vk)) {
        if (options_.systemMenu) {
            // Already open, the key is taken but changes nothing; starting again would move the
            // pull-down cursor on.
            if (!open_) start(true);
            return {active_, {}};
        }
        if (!options_.neighbour) return {active_, {}};
        end();
        Action a;
        a.kind = Action::Kind::ToSystemMenu;
        a.open = true;
        return taken(a);
    }

    if (!active_) {
        // Keys the frame passes on while no menu is open: only Alt+letter
        // concerns the line.
        if (!(k.flags & KC_ALT) || k.ch == 0) return {};
        const int index = menuitems::findMnemonic(line_, k.ch);
        if (index < 0) return {};
        // Needed before activate, which only selects or chooses. A plain item is chosen at once
        // and menu mode ends again in the same call; one with a pull-down stays open.
        enter();
        return activate(index);
    }
    if (k.vk == VK_F4 && (k.flags & KC_ALT)) {
        // Alt+F4 still closes the window from inside a menu.
        end();
        Action a;
        a.kind = Action::Kind::PassOn;
        return taken(a);
    }
    // Every key is the menu's while it is up, known or not.
    return open_ ? keyInPullDown(k.vk, k.ch) : keyOnLine(k.vk, k.ch);
}

MenuMode::Result MenuMode::altAndF10(USHORT flags, USHORT vk, bool& handled) {
    const bool up = (flags & KC_KEYUP) != 0;
    handled = true;
    if (vk == VK_ALT) {
        if (!up) {
            altArmed_ = true;
            return {active_, {}};
        }
        // Alt pressed and released with nothing in between.
        if (!altArmed_) return {active_, {}};
        altArmed_ = false;
        toggle();
        return taken();
    }
    // Any other key pressed while Alt is down disarms it, so releasing Alt after Alt+F4 or
    // Alt+letter does not toggle the menu.
    if (!up) altArmed_ = false;
    if (vk == VK_F10 && !up && !(flags & (KC_ALT | KC_CTRL | KC_SHIFT))) {
        const bool wasActive = active_;
        toggle();
        // Taken if menu mode was on or has just come on; a line with nothing selectable leaves F10
        // to others.
        return {wasActive || active_, {}};
    }
    handled = false;
    return {};
}

MenuMode::Result MenuMode::keyInPullDown(USHORT vk, unsigned char ch) {
    switch (vk) {
        case VK_UP:
            moveInPullDown(-1);
            return taken();
        case VK_DOWN:
            moveInPullDown(1);
            return taken();
        case VK_LEFT:
            return across(-1, true);
        case VK_RIGHT:
            return across(1, true);
        case VK_ESC:
            // Back to the line, its item still lit; the system menu has no line
            // to go back to.
            open_ = false;
            pullSelected_ = -1;
            // Without this the next arrow on the line would open a pull-down again. A second
            // Escape, now handled by keyOnLine, ends menu mode.
            keepOpen_ = false;
            if (options_.systemMenu) end();
            return taken();
        default:
            break;
    }
    const std::span<const MenuItemTemplate> items = pullDownItems();
    if (isEnterKey(vk)) {
        // pullSelected_ is either -1 or an index selectInPullDown has checked against this list,
        // so it needs no further range check.
        if (pullSelected_ >= 0) return choose(items[static_cast<std::size_t>(pullSelected_)], false);
        return taken();
    }
    // Only keys without a virtual key are read as mnemonics; an unmatched letter is still
    // swallowed.
    if (vk == VK_NONE) {
        const int index = menuitems::findMnemonic(items, ch);
        if (index >= 0) return choose(items[static_cast<std::size_t>(index)], false);
    }
    return taken();
}

MenuMode::Result MenuMode::keyOnLine(USHORT vk, unsigned char ch) {
    switch (vk) {
        case VK_LEFT:
            return across(-1, keepOpen_);
        case VK_RIGHT:
            return across(1, keepOpen_);
        case VK_DOWN:
        case VK_UP:
            // Up opens the pull-down just as Down does, in both cases with the first selectable
            // item lit.
            if (valid(selected_) && menuitems::opensSubmenu(line_[static_cast<std::size_t>(selected_)]))
                return activate(selected_);
            return taken();
        case VK_ESC:
            end();
            return taken();
        default:
            break;
    }
    if (isEnterKey(vk)) return activate(selected_);
    if (vk == VK_NONE && ch != 0) return activate(menuitems::findMnemonic(line_, ch));
    return taken();
}

// ---------------------------------------------------------------------------
// The pointer
// ---------------------------------------------------------------------------

MenuMode::Result MenuMode::pointer(Pointer kind, Hit hit) {
    switch (kind) {
        case Pointer::Down:
            return buttonDown(hit);
        case Pointer::Move:
            return mouseMove(hit);
        case Pointer::Up:
            return buttonUp(hit);
    }
    return {};
}

MenuMode::Result MenuMode::buttonDown(Hit hit) {
    // Only a press on a selectable item of the line starts menu mode; other presses are reported
    // as not taken.
    if (!active_) {
        if (hit.place != Place::Line || !valid(hit.index) ||
            !menuitems::isSelectable(line_[static_cast<std::size_t>(hit.index)]))
            return {};
        enter();
        select(hit.index, true);
        tracking_ = true;
        return taken();
    }
    switch (hit.place) {
        case Place::Line:
            if (!valid(hit.index) || (hit.index == selected_ && open_)) {
                end();  // a second click on the open item closes it
            } else {
                select(hit.index, true);
                tracking_ = true;
            }
            break;
        case Place::PullDown:
            // The press only lights the item. The choice waits for the release, so the pointer can
            // still slide to another item.
            selectInPullDown(hit.index);
            tracking_ = true;
            break;
        case Place::Outside:
            end();
            break;
    }
    return taken();
}

MenuMode::Result MenuMode::mouseMove(Hit hit) {
    if (!active_) return {};
    switch (hit.place) {
        case Place::Line:
            // With a pull-down open (or the button held), sliding along the line
            // opens the item under the pointer.
            if (valid(hit.index) && hit.index != selected_ && (tracking_ || open_)) select(hit.index, true);
            break;
        case Place::PullDown:
            selectInPullDown(hit.index);
            break;
        case Place::Outside:
            // With the button held, leaving unlights the item. Without it the light stays, so a
            // cursor set by the keyboard survives a stray pointer.
            if (tracking_ && open_) pullSelected_ = -1;
            break;
    }
    return taken();
}

MenuMode::Result MenuMode::buttonUp(Hit hit) {
    // Without a tracked press the release is not the menu's, for example after the press that
    // closed the pull-down.
    if (!active_ || !tracking_) return {};
    tracking_ = false;
    switch (hit.place) {
        case Place::PullDown: {
            // On an edge, a separator or a disabled item the pull-down stays open.
            const std::span<const MenuItemTemplate> items = pullDownItems();
            // The range check covers the edge; choose itself turns down separators and disabled
            // items.
            if (hit.index >= 0 && hit.index < static_cast<int>(items.size()))
                return choose(items[static_cast<std::size_t>(hit.index)], true);
            break;
        }
        case Place::Line:
            // A plain item on the line is chosen on release, and only if it is still the lit one.
            if (valid(hit.index) && hit.index == selected_ &&
                !menuitems::opensSubmenu(line_[static_cast<std::size_t>(hit.index)])) {
                return choose(line_[static_cast<std::size_t>(hit.index)], true);
            }
            // Released on an item with a pull-down: it stays open for a second click.
            if (!valid(hit.index)) end();
            break;
        case Place::Outside:
            end();
            break;
    }
    return taken();
}

}  // namespace platform
