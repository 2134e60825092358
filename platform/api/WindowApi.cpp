// The Win* operations on windows: the message queue and classes, creation
// and destruction, the tree, position, state and text. Each one checks its
// handles and hands the work to the current Session. WinInitialize and
// WinTerminate, which bring the built-in classes along, are in
// platform/Startup.cpp; WinCreateStdWindow is the frame's (controls/Frame.cpp).
#include <algorithm>
#include <cstring>

#include "platform/wm/Session.h"

using platform::Session;
using platform::Window;

namespace {
Session* session() {
    return Session::current();
}
Window* windowOf(HWND hwnd) {
    Session* s = session();
    return s ? s->find(hwnd == NULLHANDLE ? NULLHANDLE : hwnd) : nullptr;
}
// The session that owns the handle HAB names; null for any other value.
Session* sessionOf(HAB hab) {
    Session* s = session();
    return (s && hab == s->hab()) ? s : nullptr;
}
}  // namespace

// The requested queue size is ignored. An anchor block other than the running session's gives 0.
HMQ WinCreateMsgQueue(HAB hab, LONG /*cmsg*/) {
    Session* s = sessionOf(hab);
    return s ? s->createQueue() : 0;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
    Session* s = session();
    return (s && s->destroyQueue(hmq)) ? TRUE : FALSE;
}

BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG /*cbWindowData*/) {
    Session* s = sessionOf(hab);
    if (!s || !pszClassName) return FALSE;
    return s->registerClass(pszClassName, pfnWndProc, flStyle) ? TRUE : FALSE;
}

BOOL WinQueryClassInfo(HAB hab, PCSZ pszClassName, CLASSINFO* pClassInfo) {
    Session* s = sessionOf(hab);
    const platform::WindowClass* cls = (s && pszClassName) ? s->findClass(pszClassName) : nullptr;
    // Nothing is written unless both the class and the output pointer exist, so a failed call
    // leaves the caller's structure as it was.
    if (!cls || !pClassInfo) return FALSE;
    // The session keeps no window words, so there are never any to report.
    *pClassInfo = {cls->style, cls->procedure, 0};
    return TRUE;
}

// Packs the arguments into a CreateParams and leaves the creation itself to the session. Only the
// class name and the parent are required at this point.
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                     PVOID pPresParams) {
    Session* s = session();
    if (!s || !pszClass || hwndParent == NULLHANDLE) return NULLHANDLE;
    platform::CreateParams p;
    p.parent = hwndParent;
    p.className = pszClass;
    // A missing title becomes an empty one, so the text is never assigned from a null pointer.
    p.text = pszName ? pszName : "";
    p.style = flStyle;
    p.x = x;
    p.y = y;
    p.cx = cx;
    p.cy = cy;
    p.owner = hwndOwner;
    p.insertBehind = hwndInsertBehind;
    p.id = id;
    p.ctlData = pCtlData;
    p.presParams = pPresParams;
    return s->createWindow(p);
}

BOOL WinDestroyWindow(HWND hwnd) {
    Session* s = session();
    return (s && s->destroyWindow(hwnd)) ? TRUE : FALSE;
}

PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
    Session* s = session();
    return s ? s->subclass(hwnd, pfnwp) : nullptr;
}

BOOL WinIsWindow(HAB /*hab*/, HWND hwnd) {
    return (hwnd != NULLHANDLE && windowOf(hwnd)) ? TRUE : FALSE;
}

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    Session* s = session();
    return (s && s->setWindowPos(hwnd, hwndInsertBehind, x, y, cx, cy, fl)) ? TRUE : FALSE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
    // Only the show or hide flag is passed, with no flag for moving, sizing or reordering, so the
    // zeros are placeholders and not a new position.
    return WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE);
}

BOOL WinIsWindowVisible(HWND hwnd) {
    Session* s = session();
    return (s && s->tree().isVisible(hwnd)) ? TRUE : FALSE;
}

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
    Session* s = session();
    return (s && s->enableWindow(hwnd, fEnable != FALSE)) ? TRUE : FALSE;
}

// Asks the window for its own state and does not walk its parents. An unknown handle counts as not
// enabled.
BOOL WinIsWindowEnabled(HWND hwnd) {
    const Window* w = windowOf(hwnd);
    return (w && !w->disabled()) ? TRUE : FALSE;
}

BOOL WinQueryWindowRect(HWND hwnd, RECTL* prcl) {
    const Window* w = windowOf(hwnd);
    if (!w || !prcl) return FALSE;
    *prcl = w->rect();
    return TRUE;
}

HWND WinQueryWindow(HWND hwnd, LONG cmd) {
    Session* s = session();
    const Window* w = windowOf(hwnd);
    if (!s || !w) return NULLHANDLE;
    // Finds the window in its parent's child list and steps from there. The desktop or a window
    // whose parent no longer resolves has no siblings, and stepping past either end gives
    // NULLHANDLE.
    auto sibling = [&](int step) -> HWND {
        const Window* p = s->find(w->parent);
        if (!p) return NULLHANDLE;
        auto it = std::find(p->children.begin(), p->children.end(), hwnd);
        if (it == p->children.end()) return NULLHANDLE;
        // With children {A, B, C}, B has index 1: QW_NEXT steps to 0 and returns A, the window
        // just below it, while QW_PREV steps to 2 and returns C, just above.
        const auto index = it - p->children.begin() + step;  // children are bottom first
        if (index < 0 || index >= static_cast<std::ptrdiff_t>(p->children.size())) return NULLHANDLE;
        return p->children[static_cast<std::size_t>(index)];
    };
    switch (cmd) {
        case QW_NEXT:
            return sibling(-1);
        case QW_PREV:
            return sibling(+1);
        case QW_TOP:
            return w->children.empty() ? NULLHANDLE : w->children.back();
        case QW_BOTTOM:
            return w->children.empty() ? NULLHANDLE : w->children.front();
        case QW_OWNER:
            // The owner may have been destroyed since it was recorded, so its handle is returned
            // only while it still resolves.
            return s->find(w->owner) ? w->owner : NULLHANDLE;
        case QW_PARENT:
            return w->parent;
        default:
            return NULLHANDLE;
    }
}

// Converts points by adding the difference between the two windows' desktop origins. From a window
// at (100, 50) to one at (30, 20) the offset is (70, 30), so (5, 5) becomes (75, 35).
BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, POINTL* pptl, LONG cwpt) {
    Session* s = session();
    if (!s || cwpt < 0 || (cwpt > 0 && !pptl)) return FALSE;
    // A null handle on either side means desktop coordinates.
    if (hwndFrom == NULLHANDLE) hwndFrom = HWND_DESKTOP;
    if (hwndTo == NULLHANDLE) hwndTo = HWND_DESKTOP;
    // Both windows are checked before the loop, so a failed call leaves the points untouched.
    if (!s->find(hwndFrom) || !s->find(hwndTo)) return FALSE;
    const POINTL a = s->tree().desktopOrigin(hwndFrom), b = s->tree().desktopOrigin(hwndTo);
    // The difference of two 32-bit coordinates may not fit in 32 bits, so offsets and sums are
    // computed in 64 bits. The loop then clamps results to the LONG range instead of letting them
    // wrap.
    const std::int64_t dx = static_cast<std::int64_t>(a.x) - b.x, dy = static_cast<std::int64_t>(a.y) - b.y;
    for (LONG i = 0; i < cwpt; ++i) {
        pptl[i].x = static_cast<LONG>(std::clamp<std::int64_t>(pptl[i].x + dx, INT32_MIN, INT32_MAX));
        pptl[i].y = static_cast<LONG>(std::clamp<std::int64_t>(pptl[i].y + dy, INT32_MIN, INT32_MAX));
    }
    return TRUE;
}

HWND WinWindowFromID(HWND hwndParent, ULONG id) {
    Session* s = session();
    return s ? s->tree().childWithId(hwndParent, id) : NULLHANDLE;
}

ULONG WinQueryWindowUShortId(HWND hwnd) {
    const Window* w = windowOf(hwnd);
    // Only the low 16 bits are reported: an id of 0x12345 comes back as 0x2345. A result of 0 can
    // mean either an id of 0 or an unknown window.
    return w ? (w->id & 0xFFFFu) : 0;
}

// Copies as much text as fits and always terminates what it writes. A buffer of 5 for "Window"
// receives "Wind" and the terminator, and the call returns 4.
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PSZ pchBuffer) {
    if (cchBufferMax <= 0 || !pchBuffer) return 0;
    const Window* w = windowOf(hwnd);
    if (!w) {
        // An unknown window still leaves a valid empty string in the buffer.
        pchBuffer[0] = '\0';
        return 0;
    }
    // One place is kept for the terminator. The subtraction cannot go below 0 because sizes under
    // 1 were turned away above.
    const std::size_t n = std::min<std::size_t>(w->text.size(), static_cast<std::size_t>(cchBufferMax) - 1);
    std::memcpy(pchBuffer, w->text.data(), n);
    pchBuffer[n] = '\0';
    return static_cast<LONG>(n);
}

// The length excludes the terminator, so a buffer for the full text needs one more place. It is
// capped at INT32_MAX to fit the return type.
LONG WinQueryWindowTextLength(HWND hwnd) {
    const Window* w = windowOf(hwnd);
    return w ? static_cast<LONG>(std::min<std::size_t>(w->text.size(), INT32_MAX)) : 0;
}

// A null text is treated as empty and so clears the window's text.
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
    Session* s = session();
    return (s && s->setText(hwnd, pszText ? pszText : "")) ? TRUE : FALSE;
}

// The desktop argument is ignored here and in the focus, activation and capture calls below, since
// the session has a single desktop.
BOOL WinSetFocus(HWND /*hwndDesktop*/, HWND hwndFocus) {
    Session* s = session();
    return (s && s->activation().setFocus(hwndFocus)) ? TRUE : FALSE;
}

HWND WinQueryFocus(HWND /*hwndDesktop*/) {
    Session* s = session();
    return s ? s->activation().focus() : NULLHANDLE;
}

HWND WinQueryActiveWindow(HWND /*hwndDesktop*/) {
    Session* s = session();
    return s ? s->activation().active() : NULLHANDLE;
}

BOOL WinSetCapture(HWND /*hwndDesktop*/, HWND hwnd) {
    Session* s = session();
    return (s && s->activation().setCapture(hwnd)) ? TRUE : FALSE;
}

// NULLHANDLE is also the answer when no session runs.
HWND WinQueryCapture(HWND /*hwndDesktop*/) {
    Session* s = session();
    return s ? s->activation().capture() : NULLHANDLE;
}
