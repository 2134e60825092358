// Invalidation, painting and the two drawing operations of the program.
#include <span>

#include "platform/graphics/PresentationSpace.h"
#include "platform/wm/Session.h"

using platform::Session;

BOOL WinInvalidateRegion(HWND hwnd, HRGN /*hrgn*/, BOOL fIncludeChildren) {
    // Regions are not handed out, so any HRGN means the whole window.
    Session* s = Session::current();
    if (!s || !s->find(hwnd)) return FALSE;
    s->painting().invalidate(hwnd, nullptr, fIncludeChildren != FALSE);
    return TRUE;
}

// A null rectangle stands for the whole window. A malformed one is refused before the painting
// code sees it, so a FALSE return means nothing was invalidated.
BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren) {
    Session* s = Session::current();
    if (!s || !s->find(hwnd)) return FALSE;
    if (prcl && platform::Rect(*prcl).malformed()) return FALSE;
    s->painting().invalidate(hwnd, prcl, fIncludeChildren != FALSE);
    return TRUE;
}

// Applies the same checks as WinInvalidateRect, with null again passed through unchanged.
BOOL WinValidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren) {
    Session* s = Session::current();
    if (!s || !s->find(hwnd)) return FALSE;
    if (prcl && platform::Rect(*prcl).malformed()) return FALSE;
    s->painting().validate(hwnd, prcl, fIncludeChildren != FALSE);
    return TRUE;
}

HPS WinBeginPaint(HWND hwnd, HPS /*hps*/, RECTL* prclPaint) {
    Session* s = Session::current();
    if (!s) {
        // Without a session the update rectangle is still written, as empty, so a caller that
        // ignores the null result does not read uninitialised coordinates.
        if (prclPaint) *prclPaint = {0, 0, 0, 0};
        return NULLHANDLE;
    }
    return s->painting().beginPaint(hwnd, prclPaint);
}

BOOL WinEndPaint(HPS hps) {
    Session* s = Session::current();
    return (s && s->painting().endPaint(hps)) ? TRUE : FALSE;
}

// The handle must resolve to a presentation space; otherwise FALSE is returned and no position
// changes.
BOOL GpiMove(HPS hps, const POINTL* pptl) {
    platform::PresentationSpace* ps = platform::PresentationSpace::fromHandle(hps);
    if (!ps || !pptl) return FALSE;
    ps->move(*pptl);
    return TRUE;
}

LONG GpiPolyLine(HPS hps, LONG lCount, const POINTL* aptlPoints) {
    platform::PresentationSpace* ps = platform::PresentationSpace::fromHandle(hps);
    // The negative check must come before the cast below, where -1 would turn into a huge span
    // length. A count of 0 is accepted even with a null array and gives an empty span.
    if (!ps || lCount < 0 || (lCount > 0 && !aptlPoints)) return GPI_ERROR;
    ps->polyLine(std::span<const POINTL>(aptlPoints, static_cast<std::size_t>(lCount)));
    return GPI_OK;
}
