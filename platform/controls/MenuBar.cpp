/*
 * Runs the window side of a menu bar or a system menu button. The decisions lie in MenuMode: the
 * input handlers turn mouse and key messages into hits and keys, give them to mode_ and hand its
 * result to carryOut. A change in mode_ reaches the screen through sync, which compares it with
 * what is shown now (focus, capture, pull-down window, lit item) and adjusts the difference. The
 * bar and the system button of one frame pass menu mode to each other with MM_TAKEOVER, carrying
 * along the window that gets the focus back at the end.
 */
#include "platform/controls/MenuBar.h"

#include <algorithm>
#include <memory>

#include "platform/api/PaintScope.h"
#include "platform/controls/ControlSupport.h"
#include "platform/controls/MapRect.h"
#include "platform/controls/Menu.h"
#include "platform/controls/MenuItems.h"
#include "platform/controls/MenuLook.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/TitleBar.h"

namespace platform {

namespace {

MenuMode::Options optionsFor(MenuBar::Look look) {
    MenuMode::Options o;
    o.systemMenu = look == MenuBar::Look::SystemButton;
    return o;
}

}  // namespace

MenuBar::MenuBar(HWND hwnd, std::vector<MenuItemTemplate> items, Look look)
    : hwnd_(hwnd), look_(look), mode_(std::move(items), optionsFor(look)) {}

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
        case WM_SIZE:
            return onSize();
        case WM_DESTROY:
            return onDestroy();
        case MM_STARTMENUMODE:
            return onStartMenuMode(mp1);
        case MM_ENDMENUMODE:
            return onEndMenuMode();
        case MM_QUERYMENUMODE:
            return MRFROMLONG(mode_.active() ? TRUE : FALSE);
        case MM_TAKEOVER:
            return onTakeOver(mp1, mp2);
        default:
            return WinDefWindowProc(hwnd_, msg, mp1, mp2);
    }
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

Rect MenuBar::windowRect() const {
    return controls::windowRect(hwnd_);
}

// A system button gives every item the whole window, so a hit on it finds item 0 and the pull-down
// hangs from the full button.
std::vector<Rect> MenuBar::lineRects() const {
    if (look_ == Look::SystemButton) return std::vector<Rect>(items().size(), windowRect());
    return menulook::barItemRects(items(), windowRect());
}

std::optional<Rect> MenuBar::itemRect(int index) const {
    if (index < 0 || index >= static_cast<int>(items().size())) return std::nullopt;
    return lineRects()[static_cast<std::size_t>(index)];
}

// Looked up from the handle at every use rather than kept as a pointer, so that sync can notice
// when the pull-down is gone and open it again.
PopupMenu* MenuBar::pullDownExtra() const {
    const Menu* menu = popup_ ? Menu::find(popup_) : nullptr;
    return menu ? menu->pullDown() : nullptr;
}

POINTL MenuBar::toDesktop(MPARAM mp1) const {
    POINTL p = controls::pointFrom(mp1);
    WinMapWindowPoints(hwnd_, HWND_DESKTOP, &p, 1);
    return p;
}

MenuMode::Hit MenuBar::hitTest(POINTL desktopPoint) const {
    using Place = MenuMode::Place;
    // The point in a window's own coordinates, where its rectangle says
    // whether the point is on it.
    auto inWindow = [desktopPoint](HWND hwnd) {
        POINTL p = desktopPoint;
        WinMapWindowPoints(HWND_DESKTOP, hwnd, &p, 1);
        return p;
    };
    // A point over the pull-down belongs to it, whatever lies beneath, so it is tried before the
    // line.
    if (PopupMenu* popup = pullDownExtra()) {
        const POINTL p = inWindow(popup_);
        if (controls::windowRect(popup_).contains(p)) return {Place::PullDown, popup->itemAt(p)};
    }
    const POINTL p = inWindow(hwnd_);
    if (!windowRect().contains(p)) return {};
    const std::vector<Rect> rects = lineRects();
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(p)) return {Place::Line, static_cast<int>(i)};
    // On the bar but on none of its items: still Line, so that it is told apart from a point off
    // the menu.
    return {Place::Line, -1};
}

HWND MenuBar::frame() const {
    const HWND parent = WinQueryWindow(hwnd_, QW_PARENT);
    if (parent != NULLHANDLE && parent != HWND_DESKTOP) return parent;
    return WinQueryWindow(hwnd_, QW_OWNER);
}

// The other menu of the same frame, but only if it could take menu mode now: it must be a menu, be
// visible and have something to enter. The system button looks for the bar and the bar for the
// system button, by their ids under the shared parent.
HWND MenuBar::neighbour() const {
    const HWND parent = WinQueryWindow(hwnd_, QW_PARENT);
    if (parent == NULLHANDLE || parent == HWND_DESKTOP) return NULLHANDLE;
    const HWND other = WinWindowFromID(parent, look_ == Look::Bar ? FID_SYSMENU : FID_MENU);
    const MenuBar* menu = menuBarOf(other);
    if (!menu || !menu->mode_.canEnter() || !WinIsWindowVisible(other)) return NULLHANDLE;
    return other;
}

bool MenuBar::ownerEnabled() const {
    // Input reaches a disabled frame's menu only by mistake (a modal loop
    // runs elsewhere); the menu must not act on it.
    const HWND f = frame();
    return WinIsWindowEnabled(hwnd_) && (f == NULLHANDLE || WinIsWindowEnabled(f));
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

MRESULT MenuBar::onPaint() {
    PaintScope paint(hwnd_);
    if (!paint) return nullptr;
    const int lit = mode_.active() ? mode_.selected() : -1;
    if (look_ == Look::SystemButton) {
        menulook::paintSystemButton(paint.ps(), paint.windowRect(), lit >= 0);
    } else {
        menulook::paintBar(paint.ps(), paint.windowRect(), items(), lit);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Showing menu mode
// ---------------------------------------------------------------------------

void MenuBar::sync(bool restoreFocus, std::optional<HWND> returnFocus) {
    // Starting comes first and ending last: focus and capture are taken before a pull-down opens,
    // and given up only after it has closed. shown_ is set before the focus moves, so that a call
    // arriving during the move does not record the focus a second time.
    if (mode_.active() && !shown_) {
        shown_ = true;
        const HWND focus = WinQueryFocus(HWND_DESKTOP);
        // A returnFocus that is given counts even when it is NULLHANDLE. Without one, the present
        // focus is kept, unless it is this window itself, which would be no place to go back to;
        // giveFocusBack then picks the client or the frame.
        savedFocus_ = returnFocus ? *returnFocus : focus == hwnd_ ? NULLHANDLE : focus;
        WinSetFocus(HWND_DESKTOP, hwnd_);
        WinSetCapture(HWND_DESKTOP, hwnd_);
    }
    // Also true when the right item is recorded but its window has vanished. If opening fails,
    // popupItem_ stays -1, so the next sync tries again.
    if (mode_.openItem() != popupItem_ || (popupItem_ >= 0 && !pullDownExtra())) {
        closePullDown();
        if (mode_.openItem() >= 0) openPullDown(mode_.openItem());
    }
    if (PopupMenu* popup = pullDownExtra()) popup->setLit(mode_.pullDownSelected());
    const int lit = mode_.active() ? mode_.selected() : -1;
    if (lit != shownLit_) {
        shownLit_ = lit;
        WinInvalidateRect(hwnd_, nullptr, FALSE);
    }
    if (!mode_.active() && shown_) {
        shown_ = false;
        // The capture is released only if it is still ours, since another window may have taken it
        // meanwhile.
        if (WinQueryCapture(HWND_DESKTOP) == hwnd_) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        const HWND saved = savedFocus_;
        savedFocus_ = NULLHANDLE;
        if (restoreFocus) giveFocusBack(saved);
    }
}

// Tries the saved window, then the frame's client, then the frame. mode_ is no longer active when
// sync calls this, so onSetFocus ignores the loss of focus caused here.
void MenuBar::giveFocusBack(HWND saved) {
    if (WinQueryFocus(HWND_DESKTOP) != hwnd_) return;  // it went elsewhere meanwhile: it stays there
    HWND target = WinIsWindow(0, saved) ? saved : NULLHANDLE;
    if (target == NULLHANDLE) {
        const HWND f = frame();
        const HWND client = f ? WinWindowFromID(f, FID_CLIENT) : NULLHANDLE;
        target = client ? client : f;
    }
    WinSetFocus(HWND_DESKTOP, target);
}

// The index must name an existing item, as it is used unchecked, and any earlier pull-down must be
// closed first, since popup_ is overwritten.
void MenuBar::openPullDown(int index) {
    const MenuItemTemplate& item = items()[static_cast<std::size_t>(index)];
    const Rect anchor = mapRect(hwnd_, HWND_DESKTOP, *itemRect(index));
    const POINTL size =
        menulook::pullDownSize(item.submenu, look_ == Look::Bar ? static_cast<LONG>(anchor.width()) : 0);

    RECTL desk{};
    WinQueryWindowRect(HWND_DESKTOP, &desk);
    // Keeps the pull-down on the desktop sideways. On a desktop 640 wide, one of width 150 under
    // an item at 600 moves left to 490. One wider than the desktop starts at its left edge; the
    // inner max keeps the clamp's bounds in order for that case.
    const LONG x = std::clamp(anchor.xLeft, desk.xLeft, std::max(desk.xLeft, desk.xRight - size.x));
    // Coordinates grow upwards and y is the lower edge. With the item's bottom at 300 and a height
    // of 120, y is 180 and the top edge touches the bar. With the bottom at 100 it would be -20,
    // so the pull-down stands on the item's top edge instead.
    LONG y = anchor.yBottom - size.y;
    if (y < desk.yBottom) y = anchor.yTop;  // no room below: open upwards

    // Need only live through WinCreateWindow, as the new window copies the items while handling
    // WM_CREATE. Passing hwnd_ as the owner is what makes that window a pull-down and not a bar.
    PullDownData data{hwnd_, item.submenu};
    const HWND popup = WinCreateWindow(HWND_DESKTOP, kMenuClassName, "", 0, x, y, size.x, size.y, hwnd_,
                                       HWND_TOP, item.id, &data, nullptr);
    if (popup == NULLHANDLE) return;
    // Recorded before the window is shown, so that messages sent by showing it already find it.
    popup_ = popup;
    popupItem_ = index;
    WinSetWindowPos(popup, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW);
}

void MenuBar::closePullDown() {
    // The fields are cleared before the window is destroyed, so that a message arriving during the
    // destruction finds no pull-down.
    const HWND popup = popup_;
    popup_ = NULLHANDLE;
    popupItem_ = -1;
    if (popup != NULLHANDLE) WinDestroyWindow(popup);
}

// ---------------------------------------------------------------------------
// Carrying out what menu mode decided
// ---------------------------------------------------------------------------

MRESULT MenuBar::carryOut(const MenuMode::Result& result, MPARAM mp1, MPARAM mp2) {
    using Kind = MenuMode::Action::Kind;
    const MenuMode::Action& action = result.action;
    switch (action.kind) {
        case Kind::None:
            sync();
            break;
        // The screen is brought up to date before the command goes out, so if menu mode has ended,
        // capture and focus are already given up when the command is acted on.
        case Kind::Choose:
            sync();
            choose(*action.item, action.byMouse);
            break;
        case Kind::PassOn: {
            // The frame offers WM_CHAR to its menu bar before looking at it itself, so the key can
            // come straight back here. It would circle without end if mode_ answered PassOn to it
            // again.
            sync();
            const HWND f = frame();
            return f ? WinSendMsg(f, WM_CHAR, mp1, mp2) : MRFROMLONG(FALSE);
        }
        case Kind::ToNeighbour:
            handOver(action.step, action.open);
            break;
        case Kind::ToSystemMenu:
            handOver(1, true);
            break;
    }
    return MRFROMLONG(result.taken ? TRUE : FALSE);
}

void MenuBar::handOver(int step, bool open) {
    // Where the focus goes back to, kept across the hand-over.
    const HWND focus = WinQueryFocus(HWND_DESKTOP);
    // Read before sync, which clears savedFocus_ when menu mode ends. The focus itself is left
    // alone until the neighbour has answered, and goes back only if there is none or it refuses.
    const HWND returnFocus = shown_ ? savedFocus_ : focus == hwnd_ ? NULLHANDLE : focus;
    sync(false);
    const HWND other = neighbour();
    const MPARAM how = MPFROM2SHORT(static_cast<USHORT>(static_cast<SHORT>(step)), open ? TRUE : FALSE);
    if (other != NULLHANDLE && LONGFROMMR(WinSendMsg(other, MM_TAKEOVER, how, MPFROMHWND(returnFocus))))
        return;
    giveFocusBack(returnFocus);
}

void MenuBar::choose(const MenuItemTemplate& item, bool byMouse) {
    const USHORT id = item.id;
    const USHORT style = item.style;
    const HWND target = frame();
    // Without a title bar the move falls through and goes to the frame as an ordinary system
    // command.
    if (look_ == Look::SystemButton && (style & MIS_SYSCOMMAND) && id == SC_MOVE) {
        // Moving is the title bar's business; the frame has nothing to add.
        if (const HWND title = target ? WinWindowFromID(target, FID_TITLEBAR) : NULLHANDLE) {
            WinSendMsg(title, TBM_KEYBOARDMOVE, nullptr, nullptr);
            return;
        }
    }
    // MIS_HELP wins when both style bits are set. The message is posted, so the frame acts on it
    // after this handler has returned.
    const ULONG msg = (style & MIS_HELP) ? WM_HELP : (style & MIS_SYSCOMMAND) ? WM_SYSCOMMAND : WM_COMMAND;
    WinPostMsg(target, msg, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, byMouse ? TRUE : FALSE));
}

// ---------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------

MRESULT MenuBar::onButtonDown(MPARAM mp1) {
    if (!ownerEnabled()) return onEndMenuMode();
    // Asked afresh at each press and key, because the other menu may have been hidden or emptied
    // since the last one.
    mode_.setNeighbour(neighbour() != NULLHANDLE);
    const MenuMode::Hit hit = hitTest(toDesktop(mp1));
    // The press may already have moved the focus to the frame's client, which onSetFocus
    // tolerates. A press on the menu takes it back here; one outside leaves it where it is.
    if (mode_.active() && hit.place != MenuMode::Place::Outside && WinQueryFocus(HWND_DESKTOP) != hwnd_)
        WinSetFocus(HWND_DESKTOP, hwnd_);
    const MenuMode::Result result = mode_.pointer(MenuMode::Pointer::Down, hit);
    return result.taken ? carryOut(result, mp1, nullptr) : nullptr;
}

MRESULT MenuBar::onMouseMove(MPARAM mp1, MPARAM mp2) {
    if (!mode_.active()) return WinDefWindowProc(hwnd_, WM_MOUSEMOVE, mp1, mp2);
    return carryOut(mode_.pointer(MenuMode::Pointer::Move, hitTest(toDesktop(mp1))), mp1, mp2);
}

MRESULT MenuBar::onButtonUp(MPARAM mp1) {
    if (!mode_.active() || !mode_.tracking()) return nullptr;
    if (!ownerEnabled()) return onEndMenuMode();
    return carryOut(mode_.pointer(MenuMode::Pointer::Up, hitTest(toDesktop(mp1))), mp1, nullptr);
}

// ---------------------------------------------------------------------------
// Keyboard
// ---------------------------------------------------------------------------

MRESULT MenuBar::onChar(MPARAM mp1, MPARAM mp2) {
    // FALSE lets the frame go on to its own keys, such as Alt+F4.
    if (!ownerEnabled()) {
        onEndMenuMode();
        return MRFROMLONG(FALSE);
    }
    mode_.setNeighbour(neighbour() != NULLHANDLE);
    MenuMode::Key key;
    key.flags = SHORT1FROMMP(mp1);
    key.vk = SHORT2FROMMP(mp2);
    key.ch = static_cast<unsigned char>(SHORT1FROMMP(mp2) & 0xFF);
    // Keys the frame passes on while no menu is open and the menu does not
    // take are answered "not mine", never handed back up: they came from there.
    return carryOut(mode_.key(key), mp1, mp2);
}

// ---------------------------------------------------------------------------
// Focus, lifetime, requests from the frame and the neighbour
// ---------------------------------------------------------------------------

MRESULT MenuBar::onSetFocus(MPARAM mp1, MPARAM mp2) {
    if (LONGFROMMP(mp2) != FALSE || !mode_.active()) return nullptr;
    // A click while we hold the capture still makes the window manager
    // focus our frame's client before the click reaches us; the click's
    // handling takes the focus back or ends the menu. The focus going
    // anywhere else ends the menu, and stays where it went.
    const HWND next = HWNDFROMMP(mp1);
    const bool clickInOurFrame = WinQueryCapture(HWND_DESKTOP) == hwnd_ && next != NULLHANDLE &&
                                 controls::topLevelOf(next) == controls::topLevelOf(hwnd_);
    if (!clickInOurFrame) {
        // Ended before sync(false), which then closes the pull-down and releases the capture
        // without pulling the focus back.
        mode_.end();
        sync(false);
    }
    return nullptr;
}

MRESULT MenuBar::onSize() {
    WinInvalidateRect(hwnd_, nullptr, FALSE);
    return nullptr;
}

MRESULT MenuBar::onDestroy() {
    // Winds down by hand instead of through sync, which would repaint this window and move the
    // focus while it is being destroyed. With shown_ cleared, a later sync finds nothing to end.
    mode_.end();
    shown_ = false;
    closePullDown();
    if (WinQueryCapture(HWND_DESKTOP) == hwnd_) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    return nullptr;
}

MRESULT MenuBar::onStartMenuMode(MPARAM mp1) {
    if (!ownerEnabled() || !mode_.start(LONGFROMMP(mp1) != 0)) return MRFROMLONG(FALSE);
    sync();
    return MRFROMLONG(TRUE);
}

MRESULT MenuBar::onEndMenuMode() {
    mode_.end();
    sync();
    return nullptr;
}

MRESULT MenuBar::onTakeOver(MPARAM mp1, MPARAM mp2) {
    if (!ownerEnabled()) return MRFROMLONG(FALSE);
    // The step travels as an unsigned 16-bit value: -1 arrives as 0xFFFF, and the cast to SHORT
    // makes it -1 again.
    const auto step = static_cast<SHORT>(SHORT1FROMMP(mp1));
    const bool open = SHORT2FROMMP(mp1) != 0;
    if (mode_.active()) return MRFROMLONG(FALSE);  // menu mode is already here: nothing to take over
    if (!mode_.enterFrom(step < 0 ? -1 : 1, open)) return MRFROMLONG(FALSE);
    // The focus may still be on the neighbour at this point, so the window to return to comes from
    // the message and not from WinQueryFocus.
    sync(true, HWNDFROMMP(mp2));
    return MRFROMLONG(TRUE);
}

}  // namespace platform
