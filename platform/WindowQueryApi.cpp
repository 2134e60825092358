// The Win* queries that let a control read what the window manager keeps
// about its window without reaching into the session: its style word and
// the anchor block its message loop runs on.
#include "platform/Platform.h"
#include "platform/Session.h"

using platform::Session;

ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
    Session* s = Session::current();
    const platform::Window* w = s ? s->find(hwnd) : nullptr;
    if (!w || index != QWL_STYLE) return 0;
    return w->style;
}

HAB WinQueryAnchorBlock(HWND hwnd) {
    Session* s = Session::current();
    return (s && s->find(hwnd)) ? s->hab() : 0;
}
