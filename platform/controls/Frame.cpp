#include "platform/controls/Frame.h"

#include <algorithm>

#include "platform/api/PaintScope.h"
#include "platform/controls/ControlSupport.h"
#include "platform/controls/MapRect.h"
#include "platform/graphics/Palette.h"
#include "platform/graphics/PresentationSpace.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/Region.h"
#include "platform/wm/Resources.h"

namespace platform {

namespace {
// The rectangle, or the zero one when it covers nothing.
Rect rectOrEmpty(LONG l, LONG b, LONG r, LONG t) {
    const Rect out{l, b, r, t};
    return out.empty() ? Rect{} : out;
}

HWND childWithId(HWND frame, ULONG id) {
    return WinWindowFromID(frame, id);
}
}  // namespace

LONG Frame::borderWidth(ULONG frameStyle) {
    if (frameStyle & FS_DLGBORDER) return kDialogBorder;
    if (frameStyle & FS_BORDER) return kThinBorder;
    return 0;
}

Frame::Layout Frame::computeLayout(ULONG frameStyle, LONG cx, LONG cy, bool hasSysMenu, bool hasTitleBar,
                                   bool hasMenu) {
    const LONG b = borderWidth(frameStyle);
    const LONG left = b, right = cx - b, bottom = b;
    LONG top = cy - b;
    Layout l;
    if (hasSysMenu || hasTitleBar) {
        const LONG rowBottom = top - kTitleBarHeight;
        LONG titleLeft = left;
        if (hasSysMenu) {
            l.sysMenu = rectOrEmpty(left, rowBottom, std::min(left + kSysMenuWidth, right), top);
            titleLeft = left + kSysMenuWidth;
        }
        if (hasTitleBar) l.titleBar = rectOrEmpty(titleLeft, rowBottom, right, top);
        top = rowBottom;
    }
    if (hasMenu) {
        l.menu = rectOrEmpty(left, top - kMenuBarHeight, right, top);
        top -= kMenuBarHeight;
    }
    l.client = rectOrEmpty(left, bottom, right, top);
    return l;
}

void Frame::layout(HWND frame) {
    if (!WinIsWindow(0, frame)) return;
    const Rect size = controls::windowRect(frame);
    const HWND sys = childWithId(frame, FID_SYSMENU);
    const HWND title = childWithId(frame, FID_TITLEBAR);
    const HWND menu = childWithId(frame, FID_MENU);
    const HWND cl = childWithId(frame, FID_CLIENT);
    const Layout l = computeLayout(controls::windowStyle(frame), size.xRight, size.yTop, sys != NULLHANDLE,
                                   title != NULLHANDLE, menu != NULLHANDLE);
    auto place = [](HWND h, const RECTL& r) {
        if (h)
            WinSetWindowPos(h, NULLHANDLE, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                            SWP_MOVE | SWP_SIZE);
    };
    place(sys, l.sysMenu);
    place(title, l.titleBar);
    place(menu, l.menu);
    place(cl, l.client);
}

HWND Frame::client(HWND frame) {
    if (frame == NULLHANDLE || frame == HWND_DESKTOP) return NULLHANDLE;
    return childWithId(frame, FID_CLIENT);
}

namespace {
// A frame control or the client: shown, owned by the frame. NULLHANDLE when
// its class is not registered, which leaves that control out.
HWND createChild(HWND frame, PCSZ cls, ULONG id, PCSZ text, PVOID ctlData, ULONG style) {
    return WinCreateWindow(frame, cls, text, style | WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, id, ctlData,
                           nullptr);
}
}  // namespace

void Frame::createControls(HWND frame, ULONG flags, PCSZ title, ULONG idMenu) {
    if (flags & FCF_SYSMENU) createChild(frame, "SysMenu", FID_SYSMENU, "", nullptr, 0);
    if (flags & FCF_TITLEBAR) createChild(frame, "TitleBar", FID_TITLEBAR, title, nullptr, 0);
    if (flags & FCF_MENU)
        if (const MenuTemplate* menu = ResourceRegistry::instance().menu(idMenu))
            createChild(frame, "Menu", FID_MENU, "", const_cast<MenuTemplate*>(menu), 0);
}

HWND Frame::createStandard(HWND parent, ULONG style, const ULONG* createFlags, PCSZ clientClass, PCSZ title,
                           ULONG clientStyle, ULONG idResources, HWND* clientOut) {
    if (!controls::sessionRunning()) return NULLHANDLE;
    // Checked first, so that a frame is never made only to be taken down again.
    if (clientClass && !controls::classRegistered(clientClass)) return NULLHANDLE;
    const ULONG flags = createFlags ? *createFlags : 0;
    const PCSZ text = title ? title : "";

    ULONG frameStyle = style & ~WS_VISIBLE;
    if (flags & FCF_DLGBORDER) frameStyle |= FS_DLGBORDER;
    if (flags & FCF_BORDER) frameStyle |= FS_BORDER;

    const bool shell = (flags & FCF_SHELLPOSITION) != 0;
    const POINTL at = shell ? kDefaultShellPosition : POINTL{0, 0};
    const POINTL size = shell ? kDefaultShellSize : POINTL{0, 0};
    const HWND frame = WinCreateWindow(parent, kClassName, text, frameStyle, at.x, at.y, size.x, size.y,
                                       NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
    if (!frame) return NULLHANDLE;

    createControls(frame, flags, text, idResources);

    HWND cl = NULLHANDLE;
    if (clientClass) {
        cl = createChild(frame, clientClass, FID_CLIENT, "", nullptr, clientStyle);
        if (!cl) {
            WinDestroyWindow(frame);
            return NULLHANDLE;
        }
    }
    layout(frame);
    if (clientOut) *clientOut = cl;
    if (style & WS_VISIBLE) WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_SHOW);
    // Showing it sends messages, and a client may destroy its frame there.
    return WinIsWindow(0, frame) ? frame : NULLHANDLE;
}

// --- the procedure ---------------------------------------------------------------

MRESULT Frame::procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_PAINT:
            return onPaint(hwnd);
        case WM_FORMATFRAME:
            layout(hwnd);
            return nullptr;
        case WM_COMMAND:
        case WM_HELP:
            return onCommand(hwnd, msg, mp1, mp2);
        case WM_SYSCOMMAND:
            return onSysCommand(hwnd, mp1);
        case WM_CHAR:
            return onChar(hwnd, mp1, mp2);
        case WM_SETWINDOWPARAMS:
            return onSetWindowParams(hwnd);
        case WM_ACTIVATE:
            return onActivate(hwnd);
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

void Frame::drawBorder(PresentationSpace& ps, const Rect& full, ULONG frameStyle) {
    if (frameStyle & FS_DLGBORDER) {
        Region band(full);
        band.subtract(full.inset(kDialogBorder));
        for (const RECTL& r : band.rects()) ps.fillRect(r, kDialogBackground);
        ps.frameRect(full, kBorder);
        ps.edge3d(full.inset(1), true, 1);
    } else if (frameStyle & FS_BORDER) {
        ps.frameRect(full, kBorder);
    }
}

MRESULT Frame::onPaint(HWND hwnd) {
    const PaintScope paint(hwnd);
    if (!paint) return nullptr;
    const Rect full = paint.windowRect();
    const ULONG style = controls::windowStyle(hwnd);
    drawBorder(paint.ps(), full, style);

    const HWND cl = client(hwnd);
    const bool clientShown = cl != NULLHANDLE && (controls::windowStyle(cl) & WS_VISIBLE) != 0;
    const Rect clientRect = clientShown ? mapRect(cl, hwnd, controls::windowRect(cl)) : Rect{};
    // Whatever the frame controls and the client do not cover shows the
    // frame's own background (the whole inside of a dialog).
    Region inside(full.inset(borderWidth(style)));
    inside.subtract(clientRect);
    for (const RECTL& r : inside.rects()) paint.ps().fillRect(r, kDialogBackground);

    // The paint's bounding box decides: where it meets the client but no part
    // of the update does, the erase is clipped away and draws nothing.
    if (clientShown && paint.update().intersects(clientRect)) {
        RECTL erase = clientRect;
        const MRESULT wantsErase =
            WinSendMsg(cl, WM_ERASEBACKGROUND, MPFROMLONG(paint.hps()), MPFROMP(&erase));
        // The client may have destroyed us meanwhile; the space then says so.
        if (PresentationSpace* ps = PresentationSpace::fromHandle(paint.hps()); wantsErase && ps)
            ps->fillRect(clientRect, kWindowBackground);
    }
    return nullptr;
}

MRESULT Frame::onCommand(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Menu commands are posted to the frame; the client is the one who acts.
    const HWND cl = client(hwnd);
    return cl ? WinSendMsg(cl, msg, mp1, mp2) : nullptr;
}

MRESULT Frame::onSysCommand(HWND hwnd, MPARAM mp1) {
    if (SHORT1FROMMP(mp1) == SC_CLOSE) {
        const HWND cl = client(hwnd);
        WinPostMsg(cl ? cl : hwnd, WM_CLOSE, nullptr, nullptr);
    }
    return nullptr;
}

MRESULT Frame::onChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    // The menu bar sees every key first: whether Alt was pressed "on its own"
    // depends on what came between its press and its release, and it answers
    // FALSE for what it does not take.
    if (const HWND menu = childWithId(hwnd, FID_MENU))
        if (LONGFROMMR(WinSendMsg(menu, WM_CHAR, mp1, mp2))) return MRFROMLONG(TRUE);
    const USHORT flags = SHORT1FROMMP(mp1);
    const USHORT vk = SHORT2FROMMP(mp2);
    const bool up = (flags & KC_KEYUP) != 0;
    if (!up && (flags & KC_VIRTUALKEY) && vk == VK_F4 && (flags & KC_ALT)) {
        WinSendMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        return MRFROMLONG(TRUE);
    }
    return MRFROMLONG(FALSE);
}

MRESULT Frame::onSetWindowParams(HWND hwnd) {
    // The title bar shows the frame's text.
    if (const HWND title = childWithId(hwnd, FID_TITLEBAR))
        WinSetWindowText(title, controls::windowText(hwnd).c_str());
    return MRFROMLONG(TRUE);
}

MRESULT Frame::onActivate(HWND hwnd) {
    // The title bar shows whether its frame is the active one.
    if (const HWND title = childWithId(hwnd, FID_TITLEBAR)) WinInvalidateRegion(title, NULLHANDLE, FALSE);
    if (const HWND sys = childWithId(hwnd, FID_SYSMENU)) WinInvalidateRegion(sys, NULLHANDLE, FALSE);
    return nullptr;
}

}  // namespace platform

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, ULONG* pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG styleClient, HMODULE /*hmod*/, ULONG idResources,
                        HWND* phwndClient) {
    if (hwndParent == NULLHANDLE) return NULLHANDLE;
    return platform::Frame::createStandard(hwndParent, flStyle, pflCreateFlags, pszClientClass, pszTitle,
                                           styleClient, idResources, phwndClient);
}
