// The message loop operations and the default window procedure.
#include "platform/api/PaintScope.h"
#include "platform/wm/Session.h"

using platform::MessageFilter;
using platform::Session;

namespace {
Session* sessionOf(HAB hab) {
    Session* s = Session::current();
    return (s && hab == s->hab()) ? s : nullptr;
}

// --- WinDefWindowProc, one handler per message it acts on ---------------------

MRESULT defClose(HWND) {
    WinPostMsg(NULLHANDLE, WM_QUIT, nullptr, nullptr);
    return nullptr;
}

MRESULT defPaint(HWND hwnd) {
    // Validates, so that the window is not asked again.
    const platform::PaintScope paint(hwnd);
    return nullptr;
}

// Keys nobody handled travel up: to the owner, else the parent, but never
// to the desktop.
MRESULT passUp(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Session* s = Session::current();
    const platform::Window* w = s->find(hwnd);
    if (!w) return nullptr;
    HWND next = s->find(w->owner) ? w->owner : w->parent;
    if (next == NULLHANDLE || next == HWND_DESKTOP || next == hwnd) return MRFROMLONG(FALSE);
    return WinSendMsg(next, msg, mp1, mp2);
}
}  // namespace

BOOL WinGetMsg(HAB hab, QMSG* pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast) {
    Session* s = sessionOf(hab);
    if (!s || !pqmsg) return FALSE;
    s->loop().nextMessage(*pqmsg, MessageFilter{hwndFilter, msgFilterFirst, msgFilterLast}, true, true);
    return pqmsg->msg == WM_QUIT ? FALSE : TRUE;
}

BOOL WinPeekMsg(HAB hab, QMSG* pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast, ULONG fl) {
    Session* s = sessionOf(hab);
    if (!s || !pqmsg) return FALSE;
    return s->loop().nextMessage(*pqmsg, MessageFilter{hwndFilter, msgFilterFirst, msgFilterLast}, false,
                                 (fl & PM_REMOVE) != 0)
               ? TRUE
               : FALSE;
}

MRESULT WinDispatchMsg(HAB hab, const QMSG* pqmsg) {
    Session* s = sessionOf(hab);
    if (!s || !pqmsg) return nullptr;
    return s->loop().dispatch(*pqmsg);
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Session* s = Session::current();
    return (s && s->loop().post(hwnd, msg, mp1, mp2)) ? TRUE : FALSE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Session* s = Session::current();
    return s ? s->loop().send(hwnd, msg, mp1, mp2) : nullptr;
}

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Session* s = Session::current();
    if (!s || !s->find(hwnd)) return nullptr;
    switch (msg) {
        case WM_CLOSE:
            return defClose(hwnd);
        case WM_PAINT:
            return defPaint(hwnd);
        case WM_ERASEBACKGROUND:
            return MRFROMLONG(FALSE);
        case WM_CHAR:
        case WM_SYSCOMMAND:
            return passUp(hwnd, msg, mp1, mp2);
        // A command ends with the window it was meant for: frames pass
        // theirs on to the client themselves, so passing it back up would
        // only bounce between the two.
        case WM_COMMAND:
        case WM_HELP:
            return nullptr;
        default:
            return nullptr;
    }
}
