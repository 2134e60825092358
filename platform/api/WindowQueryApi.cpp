// The Win* queries that let a control read what the window manager keeps
// about its window without reaching into the session: its style word, its
// class and the anchor block its message loop runs on.
#include <algorithm>
#include <cstring>

#include "platform/Platform.h"
#include "platform/wm/Session.h"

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

LONG WinQueryClassName(HWND hwnd, LONG cchMax, PSZ pch) {
    Session* s = Session::current();
    const platform::Window* w = s ? s->find(hwnd) : nullptr;
    if (!w || cchMax <= 0 || !pch) return 0;
    const std::size_t n = std::min(w->className.size(), static_cast<std::size_t>(cchMax - 1));
    std::memcpy(pch, w->className.data(), n);
    pch[n] = '\0';
    return static_cast<LONG>(n);
}
