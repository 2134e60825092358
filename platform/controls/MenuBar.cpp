#include "platform/controls/MenuBar.h"

#include <algorithm>

#include "platform/graphics/PresentationSpace.h"
#include "platform/controls/Menu.h"
#include "platform/controls/MenuItems.h"
#include "platform/controls/MenuLook.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/TitleBar.h"

namespace platform {

using namespace menulook;

namespace {

bool contains(const RECTL& r, POINTL p) { return p.x >= r.xLeft && p.x < r.xRight && p.y >= r.yBottom && p.y < r.yTop; }

RECTL toDesktopRect(HWND hwnd, const RECTL& r) {
    POINTL corners[2] = {{r.xLeft, r.yBottom}, {r.xRight, r.yTop}};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, corners, 2);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

bool isEnterKey(USHORT vk) { return vk == VK_NEWLINE || vk == VK_ENTER; }

// The window's ancestor just below the desktop.
HWND topLevelOf(HWND hwnd) {
    for (int depth = 0; hwnd != NULLHANDLE && depth < 64; ++depth) {
        const HWND parent = WinQueryWindow(hwnd, QW_PARENT);
        if (parent == HWND_DESKTOP || parent == NULLHANDLE) return hwnd;
        hwnd = parent;
    }
    return NULLHANDLE;
}

}  // namespace

MenuBar::MenuBar(HWND hwnd, std::vector<MenuItemTemplate> items, Look look)
    : hwnd_(hwnd), items_(std::move(items)), look_(look) {}

MRESULT MenuBar::handle(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT:
        return onPaint();
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        return onButtonDown(mp1);
    case WM_BUTTON1UP:
        return onButtonUp(mp1);
    case WM_MOUSEMOVE:
        return onMouseMove(mp1, mp2);
    case WM_CHAR:
        return onChar(mp1, mp2);
    case WM_SETFOCUS:
        return onSetFocus(mp1, mp2);
    case WM_DESTROY:
        return onDestroy();
    case MM_STARTMENUMODE:
        return onStartMenuMode(mp1);
    case MM_ENDMENUMODE:
        return onEndMenuMode();
    case MM_QUERYMENUMODE:
        return MRFROMLONG(active_ ? TRUE : FALSE);
    case WM_SIZE:
        WinInvalidateRect(hwnd_, nullptr, FALSE);
        return nullptr;
    default:
        return WinDefWindowProc(hwnd_, msg, mp1, mp2);
    }
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

std::vector<LONG> MenuBar::itemWidths() const {
    std::vector<LONG> widths;
    widths.reserve(items_.size());
    for (const MenuItemTemplate& item : items_) widths.push_back(textWidth(item) + 2 * kBarItemPad);
    return widths;
}

std::optional<RECTL> MenuBar::itemRect(int index) const {
    if (index < 0 || index >= static_cast<int>(items_.size())) return std::nullopt;
    RECTL window{};
    WinQueryWindowRect(hwnd_, &window);
    if (look_ == Look::SystemButton) return window;
    const std::vector<LONG> widths = itemWidths();
    LONG x = window.xLeft + kBarLeftMargin;
    for (int i = 0; i < index; ++i) x += widths[static_cast<std::size_t>(i)];
    return RECTL{x, window.yBottom, x + widths[static_cast<std::size_t>(index)], window.yTop};
}

HWND MenuBar::pullDown() const { return pullDownExtra() ? popup_ : NULLHANDLE; }

PopupMenu* MenuBar::pullDownExtra() const { return popup_ ? windowExtraAs<PopupMenu>(popup_) : nullptr; }

POINTL MenuBar::toDesktop(MPARAM mp1) const {
    POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
    WinMapWindowPoints(hwnd_, HWND_DESKTOP, &p, 1);
    return p;
}

MenuBar::Hit MenuBar::hitTest(POINTL desktopPoint) const {
    if (PopupMenu* popup = pullDownExtra()) {
        RECTL own{};
        WinQueryWindowRect(popup_, &own);
        if (contains(toDesktopRect(popup_, own), desktopPoint)) {
            POINTL p = desktopPoint;
            WinMapWindowPoints(HWND_DESKTOP, popup_, &p, 1);
            return {Hit::Where::PullDown, popup->itemAt(p)};
        }
    }
    RECTL own{};
    WinQueryWindowRect(hwnd_, &own);
    if (!contains(toDesktopRect(hwnd_, own), desktopPoint)) return {};
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        if (contains(toDesktopRect(hwnd_, *itemRect(i)), desktopPoint)) return {Hit::Where::Bar, i};
    }
    return {Hit::Where::Bar, -1};
}

HWND MenuBar::commandTarget() const {
    const HWND parent = WinQueryWindow(hwnd_, QW_PARENT);
    if (parent != NULLHANDLE && parent != HWND_DESKTOP) return parent;
    return WinQueryWindow(hwnd_, QW_OWNER);
}

bool MenuBar::ownerEnabled() const {
    // Input reaches a disabled frame's menu only by mistake (a modal loop
    // runs elsewhere); the menu must not act on it.
    const HWND frame = commandTarget();
    return WinIsWindowEnabled(hwnd_) && (frame == NULLHANDLE || WinIsWindowEnabled(frame));
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

MRESULT MenuBar::onPaint() {
    RECTL update{};
    const HPS hps = WinBeginPaint(hwnd_, NULLHANDLE, &update);
    if (PresentationSpace* ps = PresentationSpace::fromHandle(hps)) {
        RECTL all{};
        WinQueryWindowRect(hwnd_, &all);
        if (look_ == Look::SystemButton) {
            paintSystemButton(*ps, all);
        } else {
            ps->fillRect(all, kMenuBackground);
            for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
                paintItem(*ps, *itemRect(i), items_[static_cast<std::size_t>(i)], active_ && i == selected_,
                          Place::Bar);
            }
        }
    }
    WinEndPaint(hps);
    return nullptr;
}

void MenuBar::paintSystemButton(PresentationSpace& ps, const RECTL& all) {
    const bool lit = active_;
    ps.fillRect(all, lit ? kSelectionBackground : kMenuBackground);
    if (!lit) ps.edge3d(all, true, 1);
    // The glyph: a short horizontal bar, as wide as half the button.
    const LONG w = all.xRight - all.xLeft, h = all.yTop - all.yBottom;
    const LONG cy = all.yBottom + h / 2;
    const RECTL glyph{all.xLeft + w / 4, cy - 1, all.xRight - w / 4, cy + 2};
    ps.fillRect(glyph, lit ? kSelectionText : kMenuText);
}

// ---------------------------------------------------------------------------
// Menu mode
// ---------------------------------------------------------------------------

void MenuBar::enterMenuMode() {
    if (active_) return;
    active_ = true;
    altArmed_ = false;
    keepOpen_ = false;
    const HWND focus = WinQueryFocus(HWND_DESKTOP);
    savedFocus_ = focus == hwnd_ ? NULLHANDLE : focus;
    WinSetFocus(HWND_DESKTOP, hwnd_);
    WinSetCapture(HWND_DESKTOP, hwnd_);
    WinInvalidateRect(hwnd_, nullptr, FALSE);
}

void MenuBar::endMenuMode(bool restoreFocus) {
    if (!active_) return;
    // Cleared first: giving the focus back below tells us we lost it.
    active_ = false;
    tracking_ = false;
    altArmed_ = false;
    closePullDown();
    selected_ = -1;
    WinInvalidateRect(hwnd_, nullptr, FALSE);
    if (WinQueryCapture(HWND_DESKTOP) == hwnd_) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    const HWND saved = savedFocus_;
    savedFocus_ = NULLHANDLE;
    if (!restoreFocus || WinQueryFocus(HWND_DESKTOP) != hwnd_) return;
    HWND target = WinIsWindow(0, saved) ? saved : NULLHANDLE;
    if (target == NULLHANDLE) {
        const HWND frame = commandTarget();
        const HWND client = frame ? WinWindowFromID(frame, FID_CLIENT) : NULLHANDLE;
        target = client ? client : frame;
    }
    WinSetFocus(HWND_DESKTOP, target);
}

void MenuBar::toggleMenuMode() {
    if (active_) {
        endMenuMode(true);
        return;
    }
    const int first = menuitems::nextSelectable(items_, -1, 1);
    if (first < 0) return;  // nothing to highlight: an empty or all-disabled bar stays out of the way
    enterMenuMode();
    selectItem(first, false);
}

void MenuBar::selectItem(int index, bool open) {
    const bool valid = index >= 0 && index < static_cast<int>(items_.size()) &&
                       menuitems::isSelectable(items_[static_cast<std::size_t>(index)]);
    if (!valid) index = -1;
    const bool wantOpen = open && index >= 0 && menuitems::opensSubmenu(items_[static_cast<std::size_t>(index)]);
    if (index == selected_ && wantOpen == (pullDownExtra() != nullptr)) return;
    if (index != selected_ || !wantOpen) closePullDown();
    selected_ = index;
    WinInvalidateRect(hwnd_, nullptr, FALSE);
    if (wantOpen && !pullDownExtra()) openPullDown();
}

void MenuBar::openPullDown() {
    const MenuItemTemplate& item = items_[static_cast<std::size_t>(selected_)];
    const RECTL anchor = toDesktopRect(hwnd_, *itemRect(selected_));
    const POINTL size = PopupMenu::sizeFor(item.submenu, look_ == Look::Bar ? anchor.xRight - anchor.xLeft : 0);

    RECTL desk{0, 0, 640, 480};
    WinQueryWindowRect(HWND_DESKTOP, &desk);
    LONG x = std::clamp(anchor.xLeft, desk.xLeft, std::max(desk.xLeft, desk.xRight - size.x));
    LONG y = anchor.yBottom - size.y;
    if (y < desk.yBottom) y = anchor.yTop;  // no room below: open upwards

    const HWND popup = WinCreateWindow(HWND_DESKTOP, kMenuClassName, "", 0, x, y, size.x, size.y, hwnd_, HWND_TOP,
                                       item.id, nullptr, nullptr);
    if (popup == NULLHANDLE) return;
    setWindowExtra(popup, std::make_unique<PopupMenu>(popup, hwnd_, item.submenu));
    popup_ = popup;
    keepOpen_ = true;
    WinSetWindowPos(popup, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW);
}

void MenuBar::closePullDown() {
    const HWND popup = popup_;
    popup_ = NULLHANDLE;
    if (popup != NULLHANDLE) WinDestroyWindow(popup);
}

void MenuBar::activateByKey(int index) {
    if (index < 0) return;
    const MenuItemTemplate& item = items_[static_cast<std::size_t>(index)];
    if (!menuitems::opensSubmenu(item)) {
        choose(item, false);
        return;
    }
    selectItem(index, true);
    if (PopupMenu* popup = pullDownExtra()) popup->moveSelection(1);
}

void MenuBar::choose(const MenuItemTemplate& item, bool byMouse) {
    if (!menuitems::isSelectable(item) || menuitems::opensSubmenu(item)) return;
    // Copied first: closing the pull-down destroys the item.
    const USHORT id = item.id;
    const USHORT style = item.style;
    const HWND target = commandTarget();
    endMenuMode(true);
    if (look_ == Look::SystemButton && (style & MIS_SYSCOMMAND) && id == SC_MOVE) {
        // Moving is the title bar's business; the frame has nothing to add.
        if (const HWND title = target ? WinWindowFromID(target, FID_TITLEBAR) : NULLHANDLE) {
            WinSendMsg(title, TBM_KEYBOARDMOVE, nullptr, nullptr);
            return;
        }
    }
    const ULONG msg = (style & MIS_HELP) ? WM_HELP : (style & MIS_SYSCOMMAND) ? WM_SYSCOMMAND : WM_COMMAND;
    WinPostMsg(target, msg, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, byMouse ? TRUE : FALSE));
}

// ---------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------

MRESULT MenuBar::onButtonDown(MPARAM mp1) {
    if (!ownerEnabled()) {
        endMenuMode(true);
        return nullptr;
    }
    const Hit hit = hitTest(toDesktop(mp1));
    if (!active_) {
        if (hit.where != Hit::Where::Bar || hit.index < 0 ||
            !menuitems::isSelectable(items_[static_cast<std::size_t>(hit.index)]))
            return nullptr;
        enterMenuMode();
        selectItem(hit.index, true);
        tracking_ = true;
        return MRFROMLONG(TRUE);
    }
    if (hit.where != Hit::Where::Outside && WinQueryFocus(HWND_DESKTOP) != hwnd_) WinSetFocus(HWND_DESKTOP, hwnd_);
    switch (hit.where) {
    case Hit::Where::Bar:
        if (hit.index < 0) {
            endMenuMode(true);
        } else if (hit.index == selected_ && pullDownExtra()) {
            endMenuMode(true);  // a second click on the open item closes it
        } else {
            selectItem(hit.index, true);
            tracking_ = true;
        }
        break;
    case Hit::Where::PullDown:
        pullDownExtra()->select(hit.index);
        tracking_ = true;
        break;
    case Hit::Where::Outside:
        endMenuMode(true);
        break;
    }
    return MRFROMLONG(TRUE);
}

MRESULT MenuBar::onMouseMove(MPARAM mp1, MPARAM mp2) {
    if (!active_) return WinDefWindowProc(hwnd_, WM_MOUSEMOVE, mp1, mp2);
    const Hit hit = hitTest(toDesktop(mp1));
    switch (hit.where) {
    case Hit::Where::Bar:
        // With a pull-down open (or the button held), sliding along the bar
        // opens the item under the pointer.
        if (hit.index >= 0 && hit.index != selected_ && (tracking_ || pullDownExtra())) selectItem(hit.index, true);
        break;
    case Hit::Where::PullDown:
        pullDownExtra()->select(hit.index);
        break;
    case Hit::Where::Outside:
        if (tracking_ && pullDownExtra()) pullDownExtra()->select(-1);
        break;
    }
    return MRFROMLONG(TRUE);
}

MRESULT MenuBar::onButtonUp(MPARAM mp1) {
    if (!active_ || !tracking_) return nullptr;
    tracking_ = false;
    if (!ownerEnabled()) {
        endMenuMode(true);
        return nullptr;
    }
    const Hit hit = hitTest(toDesktop(mp1));
    switch (hit.where) {
    case Hit::Where::PullDown:
        if (PopupMenu* popup = pullDownExtra(); popup && hit.index >= 0) {
            choose(popup->items()[static_cast<std::size_t>(hit.index)], true);
        }
        break;  // on an edge, a separator or a disabled item the pull-down stays open
    case Hit::Where::Bar:
        if (hit.index >= 0 && hit.index == selected_ &&
            !menuitems::opensSubmenu(items_[static_cast<std::size_t>(hit.index)])) {
            choose(items_[static_cast<std::size_t>(hit.index)], true);
        } else if (hit.index < 0) {
            endMenuMode(true);
        }
        break;  // released on an item with a submenu: it stays open for a second click
    case Hit::Where::Outside:
        endMenuMode(true);
        break;
    }
    return MRFROMLONG(TRUE);
}

// ---------------------------------------------------------------------------
// Keyboard
// ---------------------------------------------------------------------------

MRESULT MenuBar::onChar(MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
    const USHORT vk = SHORT2FROMMP(mp2);
    const auto ch = static_cast<unsigned char>(SHORT1FROMMP(mp2) & 0xFF);

    if (!ownerEnabled()) {
        endMenuMode(true);
        return MRFROMLONG(FALSE);
    }
    if (handleAltAndF10(flags, vk)) return MRFROMLONG(TRUE);
    if (flags & KC_KEYUP) return MRFROMLONG(active_ ? TRUE : FALSE);

    if (!active_) {
        // Keys the frame passes on while no menu is open: only Alt+letter
        // concerns the bar. Anything else is answered "not mine" and never
        // handed back up, since it came from up there.
        if (!(flags & KC_ALT) || ch == 0) return MRFROMLONG(FALSE);
        const int index = menuitems::findMnemonic(items_, ch);
        if (index < 0) return MRFROMLONG(FALSE);
        enterMenuMode();
        activateByKey(index);
        return MRFROMLONG(TRUE);
    }

    if (vk == VK_F4 && (flags & KC_ALT)) {
        // Alt+F4 still closes the window from inside a menu.
        endMenuMode(true);
        const HWND frame = commandTarget();
        return frame ? WinSendMsg(frame, WM_CHAR, mp1, mp2) : MRFROMLONG(FALSE);
    }
    // Every key is the menu's while it is up, known or not.
    if (pullDownExtra()) {
        handleKeyInPullDown(vk, ch);
    } else {
        handleKeyOnBar(vk, ch);
    }
    return MRFROMLONG(TRUE);
}

bool MenuBar::handleAltAndF10(USHORT flags, USHORT vk) {
    const bool up = (flags & KC_KEYUP) != 0;
    if (vk == VK_ALT) {
        if (!up) {
            altArmed_ = true;
            return active_;
        }
        // Alt pressed and released with nothing in between.
        if (!altArmed_) return active_;
        altArmed_ = false;
        toggleMenuMode();
        return true;
    }
    if (!up) altArmed_ = false;
    if (vk == VK_F10 && !up && !(flags & (KC_ALT | KC_CTRL | KC_SHIFT))) {
        const bool wasActive = active_;
        toggleMenuMode();
        return wasActive || active_;
    }
    return false;
}

void MenuBar::handleKeyInPullDown(USHORT vk, unsigned char ch) {
    PopupMenu* popup = pullDownExtra();
    switch (vk) {
    case VK_UP:
        popup->moveSelection(-1);
        return;
    case VK_DOWN:
        popup->moveSelection(1);
        return;
    case VK_LEFT:
    case VK_RIGHT: {
        const int next = menuitems::nextSelectable(items_, selected_, vk == VK_LEFT ? -1 : 1);
        if (next < 0 || next == selected_) return;
        selectItem(next, true);
        if (PopupMenu* opened = pullDownExtra()) opened->moveSelection(1);
        return;
    }
    case VK_ESC:
        closePullDown();  // back to the bar, its item still highlighted
        keepOpen_ = false;
        WinInvalidateRect(hwnd_, nullptr, FALSE);
        if (look_ == Look::SystemButton) endMenuMode(true);
        return;
    default:
        break;
    }
    if (isEnterKey(vk)) {
        if (popup->selected() >= 0) choose(popup->items()[static_cast<std::size_t>(popup->selected())], false);
        return;
    }
    if (vk == VK_NONE) {
        const int index = menuitems::findMnemonic(popup->items(), ch);
        if (index >= 0) choose(popup->items()[static_cast<std::size_t>(index)], false);
    }
}

void MenuBar::handleKeyOnBar(USHORT vk, unsigned char ch) {
    switch (vk) {
    case VK_LEFT:
    case VK_RIGHT: {
        const int next = menuitems::nextSelectable(items_, selected_, vk == VK_LEFT ? -1 : 1);
        if (next < 0) return;
        selectItem(next, keepOpen_);
        if (PopupMenu* opened = pullDownExtra()) opened->moveSelection(1);
        return;
    }
    case VK_DOWN:
    case VK_UP:
        if (selected_ >= 0 && menuitems::opensSubmenu(items_[static_cast<std::size_t>(selected_)])) {
            activateByKey(selected_);
        }
        return;
    case VK_ESC:
        endMenuMode(true);
        return;
    default:
        break;
    }
    if (isEnterKey(vk)) {
        activateByKey(selected_);
        return;
    }
    if (vk == VK_NONE && ch != 0) {
        const int index = menuitems::findMnemonic(items_, ch);
        activateByKey(index);
    }
}

// ---------------------------------------------------------------------------
// Focus, lifetime, requests from the frame
// ---------------------------------------------------------------------------

MRESULT MenuBar::onSetFocus(MPARAM mp1, MPARAM mp2) {
    if (LONGFROMMP(mp2) != FALSE || !active_) return nullptr;
    // A click while we hold the capture still makes the window manager
    // focus our frame's client before the click reaches us; the click's
    // handling takes the focus back or ends the menu. The focus going
    // anywhere else ends the menu, and stays where it went.
    const HWND next = HWNDFROMMP(mp1);
    const bool clickInOurFrame = WinQueryCapture(HWND_DESKTOP) == hwnd_ && next != NULLHANDLE &&
                                 topLevelOf(next) == topLevelOf(hwnd_);
    if (!clickInOurFrame) endMenuMode(false);
    return nullptr;
}

MRESULT MenuBar::onDestroy() {
    active_ = false;
    closePullDown();
    if (WinQueryCapture(HWND_DESKTOP) == hwnd_) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    return nullptr;
}

MRESULT MenuBar::onStartMenuMode(MPARAM mp1) {
    if (!ownerEnabled()) return MRFROMLONG(FALSE);
    const int first = menuitems::nextSelectable(items_, -1, 1);
    if (first < 0) return MRFROMLONG(FALSE);
    enterMenuMode();
    // Asked to show the pull-down too: opened with its first item lit, but
    // an item without one is only highlighted, never chosen from here.
    selectItem(first, LONGFROMMP(mp1) != 0);
    if (PopupMenu* popup = pullDownExtra()) popup->moveSelection(1);
    return MRFROMLONG(TRUE);
}

MRESULT MenuBar::onEndMenuMode() {
    endMenuMode(true);
    return nullptr;
}

}  // namespace platform
