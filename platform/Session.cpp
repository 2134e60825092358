/*
 * Keeps a tree of windows alive on one desktop surface and drives their procedures with messages.
 * Posted messages, backend input and pending repaints meet in the message loop, which hands out
 * one message at a time; dispatching it calls a window procedure, and that may create, move, focus
 * or destroy windows before it returns. For this reason the code looks handles up again after
 * sending, and destroyed windows wait in a graveyard until the outermost call ends. Changes to the
 * tree add to the windows' update regions, which later come back as WM_PAINT, and what is drawn
 * gathers in a dirty region until it is presented.
 */
#include "platform/Session.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "platform/BuiltinClasses.h"
#include "platform/Desktop.h"
#include "platform/Frame.h"
#include "platform/InputRouter.h"
#include "platform/Palette.h"

namespace platform {

namespace {
Session* g_current = nullptr;
// Outlives the session, so that a session started after another has ended gets a different handle
// from the one before it.
HAB g_lastHab = 0;

// Limits a position to -32768..32767: a request for 40000 becomes 32767, and one for -40000
// becomes -32768.
LONG clampCoordinate(LONG v) {
    return std::clamp<LONG>(v, -Session::kMaxCoordinate - 1, Session::kMaxCoordinate);
}
// A negative size becomes 0, so a window's rectangle is at worst empty and never inverted.
LONG clampSize(LONG v) {
    return std::clamp<LONG>(v, 0, Session::kMaxCoordinate);
}

}  // namespace

Session* Session::current() {
    return g_current;
}

Session::Session(std::unique_ptr<Backend> backend)
    : backend_(std::move(backend)), surface_(kDesktopWidth, kDesktopHeight, kDesktopBackground) {
    assert(backend_ && "a session needs a backend");
    assert(!g_current && "only one session at a time");
    g_current = this;
    // Counts from 1 to 0xFFFF and then starts again at 1. Zero is skipped because createQueue
    // reuses this value as the queue handle, where 0 means that there is no queue.
    g_lastHab = g_lastHab == 0xFFFF ? 1 : g_lastHab + 1;
    hab_ = g_lastHab;

    Window& desk = windows_.desktop();
    desk.className = Desktop::kClassName;
    desk.procedure = &Desktop::procedure;
    desk.style = WS_VISIBLE | WS_CLIPCHILDREN;
    desk.cx = kDesktopWidth;
    desk.cy = kDesktopHeight;
    // The desktop starts out wholly invalid, with a serial as invalidateTree would give it, so the
    // message loop asks for its first painting without anyone invalidating it.
    desk.update.add(desk.rect());
    desk.invalidSince = ++serial_;

    registerClass(Frame::kClassName, &Frame::procedure, CS_SIZEREDRAW);
    for (const BuiltinClass& c : builtinClasses()) registerClass(c.name, c.procedure, c.style);
}

Session::~Session() {
    // Windows go without messages: the program has had its chance to
    // destroy them. Their extras may still look things up, so the session
    // stays current until they are gone.
    spaces_.clear();
    graveyard_.clear();
    windows_.clear();
    g_current = nullptr;
}

HMQ Session::createQueue() {
    if (hmq_ != 0) return 0;  // one queue per session
    hmq_ = hab_;
    return hmq_;
}

bool Session::destroyQueue(HMQ hmq) {
    if (hmq == 0 || hmq != hmq_) return false;
    // Posted messages still waiting are dropped with the queue. Input already read from the
    // backend sits in input_ and is not touched.
    queue_.clear();
    hmq_ = 0;
    return true;
}

// --- classes -------------------------------------------------------------------

bool Session::registerClass(std::string_view name, PFNWP procedure, ULONG style) {
    if (name.empty() || !procedure) return false;
    // A known name is changed in place. Windows that already exist keep the procedure and style
    // they copied in createWindow, so a new registration affects later windows only.
    for (WindowClass& c : classes_)
        if (c.name == name) {
            c.procedure = procedure;
            c.style = style;
            return true;
        }
    classes_.push_back(WindowClass{std::string(name), procedure, style});
    return true;
}

// The pointer leads into classes_, and registering a further class may move the vector's elements.
// Use it before anything that can run a procedure, as createWindow does by copying name, style and
// procedure ahead of WM_CREATE.
const WindowClass* Session::findClass(std::string_view name) const {
    for (const WindowClass& c : classes_)
        if (c.name == name) return &c;
    return nullptr;
}

// --- tree queries ----------------------------------------------------------------

bool Session::isVisible(HWND hwnd) const {
    // The walk must arrive at the desktop to succeed, so a stale handle or a broken parent chain
    // counts as not visible.
    const Window* w = find(hwnd);
    while (w) {
        if (!w->shown()) return false;
        if (w->handle == HWND_DESKTOP) return true;
        w = find(w->parent);
    }
    return false;
}

bool Session::isEffectivelyEnabled(HWND hwnd) const {
    const Window* w = find(hwnd);
    if (!w) return false;
    for (; w; w = find(w->parent))
        if (w->disabled()) return false;
    return true;
}

HWND Session::topLevelOf(HWND hwnd) const {
    const Window* w = find(hwnd);
    if (!w || w->handle == HWND_DESKTOP) return NULLHANDLE;
    while (w->parent != HWND_DESKTOP) {
        w = find(w->parent);
        if (!w) return NULLHANDLE;
    }
    return w->handle;
}

bool Session::isAncestorOrSelf(HWND ancestor, HWND hwnd) const {
    if (ancestor == NULLHANDLE) return false;
    for (const Window* w = find(hwnd); w; w = find(w->parent))
        if (w->handle == ancestor) return true;
    return false;
}

POINTL Session::desktopOrigin(HWND hwnd) const {
    // Each level adds its position within its parent: a child at (10, 20) in a frame at (70, 100)
    // starts at (80, 120). The sum is kept in 64 bits and cut to half the range of LONG, which
    // leaves callers room to add a window's size or coordinates without overflow.
    std::int64_t x = 0, y = 0;
    for (const Window* w = find(hwnd); w && w->handle != HWND_DESKTOP; w = find(w->parent)) {
        x += w->x;
        y += w->y;
    }
    constexpr std::int64_t lo = std::numeric_limits<LONG>::min() / 2,
                           hi = std::numeric_limits<LONG>::max() / 2;
    return {static_cast<LONG>(std::clamp(x, lo, hi)), static_cast<LONG>(std::clamp(y, lo, hi))};
}

RECTL Session::desktopRect(HWND hwnd) const {
    const Window* w = find(hwnd);
    if (!w) return {0, 0, 0, 0};
    const POINTL o = desktopOrigin(hwnd);
    return offsetRect(w->rect(), o.x, o.y);
}

Region Session::visibleRegion(HWND hwnd, bool clipChildren) const {
    const Window* w = find(hwnd);
    if (!w || !isVisible(hwnd)) return {};
    const POINTL o = desktopOrigin(hwnd);
    Region region(offsetRect(w->rect(), o.x, o.y));
    region.intersectWith(RECTL{0, 0, kDesktopWidth, kDesktopHeight});

    const Window* cur = w;
    POINTL curOrigin = o;
    // Climbs one level per pass. A window that lies over an ancestor also hides what is inside it,
    // so the siblings must be subtracted at every level and not just at the window's own.
    while (cur->handle != HWND_DESKTOP && !region.empty()) {
        const Window* p = find(cur->parent);
        if (!p) return {};
        // Taking the window's own position off its origin gives the parent's origin: (80, 120)
        // less (10, 20) is (70, 100). The parent's rectangle and the siblings' rectangles are both
        // placed from there.
        const POINTL po{curOrigin.x - cur->x, curOrigin.y - cur->y};
        region.intersectWith(offsetRect(p->rect(), po.x, po.y));
        // Children are stored bottom first, so those after this window in the list lie above it.
        auto it = std::find(p->children.begin(), p->children.end(), cur->handle);
        if (it != p->children.end())
            for (++it; it != p->children.end(); ++it) {
                const Window* s = find(*it);
                if (s && s->shown()) region.subtract(offsetRect(s->rectInParent(), po.x, po.y));
            }
        cur = p;
        curOrigin = po;
    }
    // Direct children are enough here, since deeper windows are cut to the bounds of their parents
    // and cannot reach outside them.
    if (clipChildren)
        for (HWND c : w->children) {
            const Window* cw = find(c);
            if (cw && cw->shown()) region.subtract(offsetRect(cw->rectInParent(), o.x, o.y));
        }
    return region;
}

HWND Session::windowAt(POINTL p) const {
    const Window* w = &windows_.desktop();
    if (p.x < 0 || p.y < 0 || p.x >= kDesktopWidth || p.y >= kDesktopHeight) return NULLHANDLE;
    POINTL local = p;
    for (;;) {
        const Window* hit = nullptr;
        // Goes backwards through the bottom-first list, so the topmost child wins. Right and upper
        // edges are exclusive, which gives a point on the border of two adjoining windows to just
        // one of them. A hidden child is skipped with its whole subtree; a disabled one is still
        // found.
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
            const Window* c = find(*it);
            if (!c || !c->shown()) continue;
            if (local.x >= c->x && local.x < c->x + c->cx && local.y >= c->y && local.y < c->y + c->cy) {
                hit = c;
                break;
            }
        }
        if (!hit) return w->handle;
        // The point is carried down in the coordinates of the window it hit: (100, 150) over a
        // frame at (70, 100) becomes (30, 50) for the search among the frame's children.
        local = {local.x - hit->x, local.y - hit->y};
        w = hit;
    }
}

// --- creation and destruction ---------------------------------------------------

HWND Session::createWindow(const CreateParams& p) {
    const Entry entry(*this);
    Window* parent = find(p.parent == NULLHANDLE ? HWND_DESKTOP : p.parent);
    if (!parent || parent->destroying) return NULLHANDLE;
    const WindowClass* cls = findClass(p.className);
    if (!cls) return NULLHANDLE;
    Window* w = windows_.allocate();
    if (!w) return NULLHANDLE;
    const HWND h = w->handle;

    w->parent = parent->handle;
    // An owner that is the desktop or no longer exists is dropped without failing the creation.
    w->owner = (p.owner != NULLHANDLE && p.owner != HWND_DESKTOP && find(p.owner)) ? p.owner : NULLHANDLE;
    w->className = cls->name;
    w->classStyle = cls->style;
    w->procedure = cls->procedure;
    w->style = p.style;
    w->id = p.id;
    w->text = std::string(p.text);
    w->x = clampCoordinate(p.x);
    w->y = clampCoordinate(p.y);
    w->cx = clampSize(p.cx);
    w->cy = clampSize(p.cy);
    w->createdSerial = ++serial_;
    if (p.presParams)
        for (const PresParam& pp : *static_cast<const std::vector<PresParam>*>(p.presParams))
            w->presParams[pp.id] = pp.value;
    // The window joins its parent's children before WM_CREATE goes out, so the procedure can
    // already use tree queries and create children of its own.
    restack(*w, p.insertBehind);

    const MRESULT refused = send(h, WM_CREATE, p.ctlData, p.presParams);
    // The procedure may have destroyed its own window during WM_CREATE, in which case there is
    // nothing left to refuse or show.
    if (!find(h)) return NULLHANDLE;
    // A nonzero answer to WM_CREATE refuses the window. It is taken down in the ordinary way, so
    // the procedure that refused still receives WM_DESTROY.
    if (refused) {
        destroyWindow(h);
        return NULLHANDLE;
    }
    if (isVisible(h)) {
        invalidate(h, nullptr, true);
        onBecameVisible(h);
    }
    // Showing the first frame activates it, and the messages sent for that may destroy it again,
    // hence one more look.
    return find(h) ? h : NULLHANDLE;
}

bool Session::destroyWindow(HWND hwnd) {
    const Entry entry(*this);
    Window* w = find(hwnd);
    if (!w || hwnd == HWND_DESKTOP || w->destroying) return false;

    // The region, parent and owner must be read now: hiding the window empties its visible region,
    // and destroyTree takes it out of the table.
    const Region before = visibleRegion(hwnd, false);
    const HWND parent = w->parent;
    const HWND owner = w->owner;
    const bool hadFocus = focus_ && isAncestorOrSelf(hwnd, focus_);
    const bool hadActive = active_ && isAncestorOrSelf(hwnd, active_);
    // Capture, focus and activation are dropped silently here, so the window gets no WM_SETFOCUS
    // or WM_ACTIVATE about losing them. The two flags remember what was lost, for afterRemoval to
    // pass on.
    if (capture_ && isAncestorOrSelf(hwnd, capture_)) capture_ = NULLHANDLE;
    if (hadFocus) focus_ = NULLHANDLE;
    if (hadActive) active_ = NULLHANDLE;

    // Off the screen at once, so that nothing paints into it while it goes.
    w->style &= ~WS_VISIBLE;
    if (!before.empty()) expose(parent, before);
    destroyTree(hwnd);
    afterRemoval(hadFocus, hadActive, owner);
    return true;
}

void Session::destroyTree(HWND hwnd) {
    Window* w = find(hwnd);
    if (!w || w->destroying) return;
    // Set before WM_DESTROY is sent, so a procedure that destroys its own window in reply is
    // turned away instead of starting over.
    w->destroying = true;
    send(hwnd, WM_DESTROY, nullptr, nullptr);

    // The parent hears WM_DESTROY before its children, which then go from the topmost down. Window
    // and list are looked up afresh on each pass because a child's procedure may change both. A
    // finished child removes itself from the list, which is what brings the loop to its end.
    for (;;) {
        w = find(hwnd);
        if (!w || w->children.empty()) break;
        const HWND c = w->children.back();
        Window* cw = find(c);
        if (!cw || cw->destroying) {
            // Gone, or already on its way out further up the stack; that
            // call finishes it.
            w->children.pop_back();
            continue;
        }
        destroyTree(c);
    }
    w = find(hwnd);
    if (!w) return;
    if (Window* p = find(w->parent)) std::erase(p->children, hwnd);
    queue_.dropIf([hwnd](const QMSG& m) { return m.hwnd == hwnd; });
    // destroyWindow cleared these for the whole subtree, but a procedure may have set them again
    // while handling WM_DESTROY. They must not keep a handle that is about to be released.
    if (focus_ == hwnd) focus_ = NULLHANDLE;
    if (active_ == hwnd) active_ = NULLHANDLE;
    if (capture_ == hwnd) capture_ = NULLHANDLE;
    graveyard_.push_back(windows_.release(hwnd));
}

void Session::collectGraveyard() {
    // Objects of destroyed windows live until no procedure runs any more, so
    // that a procedure (or a control's extra) that destroyed its own window
    // can finish with it.
    while (!graveyard_.empty()) {
        // The list is swapped out before it is cleared, because freeing a window may run code that
        // adds to graveyard_. Such additions land in the empty member and are taken by the next
        // pass.
        std::vector<std::unique_ptr<Window>> dead;
        dead.swap(graveyard_);
        dead.clear();
    }
}

void Session::afterRemoval(bool hadFocus, bool hadActive, HWND formerOwner) {
    if (!hadActive) {
        // The focus went with a part of the active frame: keys go to its
        // client from now on.
        if (hadFocus && focus_ == NULLHANDLE && active_ != NULLHANDLE) {
            const HWND client = Frame::client(active_);
            setFocus(client && isVisible(client) ? client : active_);
        }
        return;
    }
    // A procedure activated another window during the removal; that choice stands.
    if (active_ != NULLHANDLE) return;
    // The owner's frame takes over (a dialog gives the activation back to
    // the window that opened it), else the topmost visible frame.
    HWND next = topLevelOf(formerOwner);
    if (!next || !isVisible(next)) {
        next = NULLHANDLE;
        const Window& desk = windows_.desktop();
        for (auto it = desk.children.rbegin(); it != desk.children.rend(); ++it) {
            const Window* c = find(*it);
            if (c && c->shown() && c->className == Frame::kClassName) {
                next = *it;
                break;
            }
        }
    }
    if (next) activate(next);
}

void Session::restack(Window& w, HWND insertBehind) {
    Window* p = find(w.parent);
    if (!p) return;
    auto& list = p->children;  // bottom first
    // Taken out first and then put back in its new place. With the list A, B, C, placing C behind
    // B gives A, C, B. A sibling that is not in the list, including the window itself, ends in the
    // last line and puts the window on top.
    std::erase(list, w.handle);
    if (insertBehind == HWND_BOTTOM) {
        list.insert(list.begin(), w.handle);
        return;
    }
    if (insertBehind != HWND_TOP && insertBehind != NULLHANDLE) {
        auto it = std::find(list.begin(), list.end(), insertBehind);
        if (it != list.end()) {  // just below that sibling
            list.insert(it, w.handle);
            return;
        }
    }
    list.push_back(w.handle);
}

// --- position, visibility, state -------------------------------------------------------

bool Session::setWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    const Entry entry(*this);
    Window* w = find(hwnd);
    if (!w || hwnd == HWND_DESKTOP || w->destroying) return false;

    const bool wasVisible = isVisible(hwnd);
    // Taken before any change, since it is compared with the region after all of them to find what
    // the window uncovered.
    const Region before = wasVisible ? visibleRegion(hwnd, false) : Region{};
    const LONG oldCx = w->cx, oldCy = w->cy;
    bool sized = false, moved = false, raised = false, shownChanged = false;

    if (fl & SWP_SIZE) {
        const LONG ncx = clampSize(cx), ncy = clampSize(cy);
        sized = ncx != w->cx || ncy != w->cy;
        w->cx = ncx;
        w->cy = ncy;
    }
    if (fl & SWP_MOVE) {
        const LONG nx = clampCoordinate(x), ny = clampCoordinate(y);
        moved = nx != w->x || ny != w->y;
        w->x = nx;
        w->y = ny;
    }
    if (fl & SWP_ZORDER) {
        Window* p = find(w->parent);
        if (p) {
            const auto oldOrder = p->children;
            restack(*w, insertBehind);
            // Counts only when the order really changed and the window ended up topmost, so
            // raising a window that is already on top causes no repaint.
            raised = p->children != oldOrder && p->children.back() == hwnd;
        }
    }
    // When both flags are given, SWP_SHOW wins.
    if ((fl & SWP_SHOW) && !w->shown()) {
        w->style |= WS_VISIBLE;
        shownChanged = true;
    } else if ((fl & SWP_HIDE) && !(fl & SWP_SHOW) && w->shown()) {
        w->style &= ~WS_VISIBLE;
        shownChanged = true;
    }

    const bool nowVisible = isVisible(hwnd);
    // What was covered before and no longer is. A window moved from x 70 to x 80 leaves a strip
    // from 70 to 80 for the parent and the windows beneath to repaint; a hidden window leaves its
    // whole former region.
    Region exposed = before;
    if (nowVisible) {
        const Region after = visibleRegion(hwnd, false);
        for (const RECTL& r : after.rects()) exposed.subtract(r);
    }
    if (!exposed.empty()) expose(w->parent, exposed);

    if (sized && w->className == Frame::kClassName) Frame::layout(hwnd);

    // A CS_SIZEREDRAW window is redrawn whole on every sizing request, even
    // one that leaves its size as it was: a program that puts a window back
    // at its place and size asks for a fresh picture of it.
    const bool redrawWhole = (fl & SWP_SIZE) && (w->classStyle & CS_SIZEREDRAW);
    if (nowVisible) {
        if (!wasVisible || moved || raised || redrawWhole) {
            invalidate(hwnd, nullptr, true);
        } else if (sized) {
            // Only what the window gained needs painting.
            Region gained(w->rect());
            // A window grown from 100 × 50 to 120 × 50 gains the strip from x 100 to 120. One that
            // only shrank gains nothing and is not invalidated here.
            gained.subtract(RECTL{0, 0, oldCx, oldCy});
            for (const RECTL& r : gained.rects()) invalidate(hwnd, &r, false);
        }
    }

    if (sized) {
        // The first parameter carries the old size and the second the size the window has now. The
        // clamping above keeps both within 16 bits. The lookups allow for a window destroyed while
        // its frame was laid out.
        send(hwnd, WM_SIZE, MPFROM2SHORT(static_cast<USHORT>(oldCx), static_cast<USHORT>(oldCy)),
             MPFROM2SHORT(static_cast<USHORT>(find(hwnd) ? find(hwnd)->cx : 0),
                          static_cast<USHORT>(find(hwnd) ? find(hwnd)->cy : 0)));
        if (!find(hwnd)) return true;
    }
    if (moved) {
        send(hwnd, WM_MOVE, nullptr, nullptr);
        if (!find(hwnd)) return true;
    }
    if (shownChanged) {
        send(hwnd, WM_SHOW, MPFROMLONG(nowVisible || find(hwnd)->shown() ? TRUE : FALSE), nullptr);
        if (!find(hwnd)) return true;
    }
    // Visibility is asked again instead of taken from nowVisible, because the procedures called
    // above may have shown or hidden the window since.
    if (wasVisible && !isVisible(hwnd)) onBecameHidden(hwnd);
    if (!wasVisible && isVisible(hwnd)) onBecameVisible(hwnd);
    if ((fl & SWP_ACTIVATE) && find(hwnd)) activate(topLevelOf(hwnd));
    return true;
}

void Session::onBecameVisible(HWND hwnd) {
    const Window* w = find(hwnd);
    if (!w) return;
    // The first frame on screen starts out active, so typing reaches it.
    if (w->parent == HWND_DESKTOP && active_ == NULLHANDLE && w->className == Frame::kClassName)
        activate(hwnd);
}

void Session::onBecameHidden(HWND hwnd) {
    if (capture_ && isAncestorOrSelf(hwnd, capture_)) capture_ = NULLHANDLE;
    // Both flags are read before the focus is taken away, as that sends WM_SETFOCUS and its
    // handler may change the activation. The check further down then makes sure the hidden window
    // is still the active one before it is told otherwise.
    const bool hadActive = active_ && isAncestorOrSelf(hwnd, active_);
    const bool hadFocus = focus_ && isAncestorOrSelf(hwnd, focus_);
    if (hadFocus) setFocus(NULLHANDLE);
    if (!hadActive) afterRemoval(hadFocus, false, NULLHANDLE);
    if (hadActive) {
        const Window* w = find(hwnd);
        const HWND owner = w ? w->owner : NULLHANDLE;
        if (active_ && isAncestorOrSelf(hwnd, active_)) {
            const HWND old = active_;
            active_ = NULLHANDLE;
            send(old, WM_ACTIVATE, MPFROMLONG(FALSE), MPFROMHWND(old));
        }
        afterRemoval(false, true, owner);
    }
}

bool Session::enableWindow(HWND hwnd, bool enable) {
    const Entry entry(*this);
    Window* w = find(hwnd);
    if (!w || hwnd == HWND_DESKTOP) return false;
    // A request that changes nothing succeeds without sending WM_ENABLE.
    if (enable == !w->disabled()) return true;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    send(hwnd, WM_ENABLE, MPFROMLONG(enable ? TRUE : FALSE), nullptr);
    return true;
}

bool Session::setText(HWND hwnd, std::string_view text) {
    const Entry entry(*this);
    Window* w = find(hwnd);
    if (!w) return false;
    w->text = std::string(text);
    // Both parameters are null: the new text is already stored, and a procedure that reacts to it
    // has to read it from the window.
    send(hwnd, WM_SETWINDOWPARAMS, nullptr, nullptr);
    return true;
}

PFNWP Session::subclass(HWND hwnd, PFNWP procedure) {
    Window* w = find(hwnd);
    if (!w) return nullptr;
    const PFNWP old = w->procedure;
    // A null procedure changes nothing and just reports the current one.
    if (procedure) w->procedure = procedure;
    return old;
}

// --- focus, activation, capture ----------------------------------------------------

bool Session::setFocus(HWND hwnd) {
    const Entry entry(*this);
    if (hwnd != NULLHANDLE && (hwnd == HWND_DESKTOP || !find(hwnd))) return false;
    const HWND old = focus_;
    if (old == hwnd) return true;
    // Set before the activation below. activate gives the focus to the frame's client unless it
    // already lies inside the frame, so a later assignment would send the focus to the client
    // first.
    focus_ = hwnd;
    if (hwnd) {
        const HWND top = topLevelOf(hwnd);
        if (top && top != active_) activate(top);
    }
    if (old && find(old)) send(old, WM_SETFOCUS, MPFROMHWND(hwnd), MPFROMLONG(FALSE));
    // The old window's handler may have moved the focus on. The call that moved it has sent its
    // own messages, so this one stays silent.
    if (hwnd && focus_ == hwnd && find(hwnd)) send(hwnd, WM_SETFOCUS, MPFROMHWND(old), MPFROMLONG(TRUE));
    return true;
}

bool Session::activate(HWND topLevel) {
    const Entry entry(*this);
    if (topLevel == NULLHANDLE) {
        const HWND old = active_;
        active_ = NULLHANDLE;
        if (old && find(old)) send(old, WM_ACTIVATE, MPFROMLONG(FALSE), MPFROMHWND(old));
        return true;
    }
    const Window* w = find(topLevel);
    if (!w || w->parent != HWND_DESKTOP || w->destroying) return false;
    if (active_ == topLevel) return true;
    const HWND old = active_;
    // Changed before any message goes out, so that procedures see the new state, and so that the
    // checks after each step can tell when a handler activated something else. The call then stops
    // early but still reports success.
    active_ = topLevel;
    if (old && find(old)) send(old, WM_ACTIVATE, MPFROMLONG(FALSE), MPFROMHWND(old));
    if (active_ != topLevel || !find(topLevel)) return true;
    // With SWP_ZORDER alone the zeros for position and size are ignored, and without SWP_ACTIVATE
    // the call does not come back here.
    setWindowPos(topLevel, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    if (active_ != topLevel || !find(topLevel)) return true;
    send(topLevel, WM_ACTIVATE, MPFROMLONG(TRUE), MPFROMHWND(topLevel));
    // Unless the window placed the focus itself, it goes to the client (or
    // the frame when there is none).
    if (active_ == topLevel && find(topLevel) && !isAncestorOrSelf(topLevel, focus_)) {
        const HWND client = Frame::client(topLevel);
        setFocus(client ? client : topLevel);
    }
    return true;
}

bool Session::setCapture(HWND hwnd) {
    if (hwnd == NULLHANDLE) {
        capture_ = NULLHANDLE;
        return true;
    }
    if (hwnd == HWND_DESKTOP || !find(hwnd)) return false;
    capture_ = hwnd;
    return true;
}

// --- messages -------------------------------------------------------------------------

MRESULT Session::callProcedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const Window* w = find(hwnd);
    if (!w || !w->procedure) return nullptr;
    // Read before the spy and the procedure run, so a call under way keeps its procedure even if
    // subclass replaces it meanwhile.
    const PFNWP proc = w->procedure;
    if (spy_) spy_(hwnd, msg, mp1, mp2);
    const Entry entry(*this);
    return proc(hwnd, msg, mp1, mp2);
}

MRESULT Session::send(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return callProcedure(hwnd, msg, mp1, mp2);
}

QMSG Session::makeMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) const {
    QMSG m{};
    m.hwnd = hwnd;
    m.msg = msg;
    m.mp1 = mp1;
    m.mp2 = mp2;
    // Time and pointer position are those of the moment the message is made, not of the moment it
    // is fetched.
    m.time = backend_->nowMs();
    m.ptl = pointer_;
    return m;
}

bool Session::post(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (hwnd != NULLHANDLE && !find(hwnd)) return false;
    queue_.post(makeMessage(hwnd, msg, mp1, mp2));
    return true;
}

bool Session::passesFilter(const QMSG& m, const MessageFilter& filter) const {
    if (m.msg == WM_QUIT) return true;  // a loop must always be able to end
    if (!filter.acceptsMessage(m.msg)) return false;
    // A window filter also lets through messages for the window's descendants.
    return filter.hwnd == NULLHANDLE || isAncestorOrSelf(filter.hwnd, m.hwnd);
}

bool Session::nextMessage(QMSG& out, const MessageFilter& filter, bool wait, bool remove) {
    for (;;) {
        // A loop run from within a procedure has a depth above 0. The windows of the calls further
        // up must outlive it, so nothing is freed then.
        if (entryDepth_ == 0) collectGraveyard();
        if (auto m = queue_.take([&](const QMSG& q) { return passesFilter(q, filter); }, remove)) {
            out = *m;
            return true;
        }
        scratchEvents_.clear();
        backend_->pollEvents(scratchEvents_);
        input_.insert(input_.end(), scratchEvents_.begin(), scratchEvents_.end());
        switch (takeInput(out, filter, remove)) {
            case InputTake::Message:
                return true;
            case InputTake::Consumed:
                continue;  // it may have posted (a quit)
            case InputTake::Nothing:
                // Leaves the switch only; painting comes next, after posted messages and input
                // have run dry.
                break;
        }
        if (takePaint(out, filter)) return true;
        if (!wait) return false;
        // Drawing reaches the screen before the wait, or it would stay unseen until the next
        // event.
        present();
        scratchEvents_.clear();
        const bool more = backend_->waitEvents(scratchEvents_);
        input_.insert(input_.end(), scratchEvents_.begin(), scratchEvents_.end());
        // When the backend reports its end, a WM_QUIT is posted; it passes every filter, so the
        // next pass returns it.
        if (!more) post(NULLHANDLE, WM_QUIT, nullptr, nullptr);
    }
}

Session::InputTake Session::takeInput(QMSG& out, const MessageFilter& filter, bool remove) {
    bool consumed = false;
    InputRouter router(*this);
    while (!input_.empty()) {
        const InputEvent e = input_.front();
        if (e.kind == InputEvent::Kind::Quit) {
            input_.pop_front();
            post(NULLHANDLE, WM_QUIT, nullptr, nullptr);
            return InputTake::Consumed;
        }
        std::optional<QMSG> m = router.translate(e);
        if (!m) {
            input_.pop_front();
            consumed = true;
            continue;
        }
        // The event stays at the front and holds back those behind it, so input is never delivered
        // out of order, even under a narrow filter.
        if (!passesFilter(*m, filter)) return consumed ? InputTake::Consumed : InputTake::Nothing;
        // Peeking translates the event but neither removes nor commits it, so the same event is
        // translated again on the next call.
        if (!remove) {
            out = *m;
            return InputTake::Message;
        }
        input_.pop_front();
        router.commit(e, *m);
        out = *m;
        return InputTake::Message;
    }
    return consumed ? InputTake::Consumed : InputTake::Nothing;
}

bool Session::takePaint(QMSG& out, const MessageFilter& filter) {
    // There is no remove flag to heed: WM_PAINT is made from the update region and keeps coming
    // until beginPaint or validate empties that region.
    const HWND h = nextWindowToPaint(filter.hwnd);
    if (!h) return false;
    const QMSG m = makeMessage(h, WM_PAINT, nullptr, nullptr);
    if (!passesFilter(m, filter)) return false;
    out = m;
    return true;
}

MRESULT Session::dispatch(const QMSG& m) {
    if (m.hwnd == NULLHANDLE) return nullptr;
    return callProcedure(m.hwnd, m.msg, m.mp1, m.mp2);
}

// --- painting --------------------------------------------------------------------------

void Session::invalidate(HWND hwnd, const RECTL* r, bool includeChildren) {
    Window* w = find(hwnd);
    if (!w || (r && isMalformed(*r))) return;
    // A window off the screen has nothing to repaint; showing it again
    // invalidates it whole.
    if (!isVisible(hwnd)) return;
    invalidateTree(*w, r ? intersect(*r, w->rect()) : w->rect(), includeChildren);
}

void Session::invalidateTree(Window& w, const RECTL& r, bool includeChildren) {
    if (isEmpty(r)) return;
    // Stamped only when the region was empty, so the serial tells how long the window has been
    // waiting, and further invalidation does not send it to the back.
    if (w.update.empty()) w.invalidSince = ++serial_;
    w.update.add(r);
    // A window without WS_CLIPCHILDREN paints over its children, so they are invalidated with it
    // even when the caller did not ask for it.
    if (!includeChildren && (w.style & WS_CLIPCHILDREN)) return;
    for (HWND c : w.children) {
        Window* cw = find(c);
        if (!cw || !cw->shown()) continue;
        // The rectangle moves into the child's coordinates and is cut to its bounds: (20, 20)-(60,
        // 60) over a 50 × 50 child at (30, 10) becomes (0, 10)-(30, 50).
        invalidateTree(*cw, intersect(offsetRect(r, -cw->x, -cw->y), cw->rect()), includeChildren);
    }
}

void Session::validate(HWND hwnd, const RECTL* r, bool includeChildren) {
    Window* w = find(hwnd);
    if (!w || (r && isMalformed(*r))) return;
    validateTree(*w, r ? intersect(*r, w->rect()) : w->rect(), includeChildren);
}

void Session::validateTree(Window& w, const RECTL& r, bool includeChildren) {
    if (isEmpty(r)) return;
    w.update.subtract(r);
    if (!includeChildren) return;
    for (HWND c : w.children)
        if (Window* cw = find(c))
            validateTree(*cw, intersect(offsetRect(r, -cw->x, -cw->y), cw->rect()), true);
}

void Session::expose(HWND parent, const Region& desktopArea) {
    const Window* p = find(parent);
    if (!p) return;
    const POINTL o = desktopOrigin(parent);
    for (RECTL r : desktopArea.rects()) {
        r = offsetRect(r, -o.x, -o.y);
        invalidate(parent, &r, true);
    }
}

HWND Session::nextWindowToPaint(HWND within) const {
    const Window* best = nullptr;
    auto consider = [&](const Window& w) {
        // The lowest serial wins, so the window that has waited longest comes first.
        if (w.update.empty() || (best && w.invalidSince >= best->invalidSince)) return;
        if (within != NULLHANDLE && !isAncestorOrSelf(within, w.handle)) return;
        if (!isVisible(w.handle)) return;
        best = &w;
    };
    consider(windows_.desktop());
    const_cast<WindowTable&>(windows_).forEach([&](Window& w) { consider(w); });
    if (!best) return NULLHANDLE;
    // A parent paints before its children.
    const Window* pick = best;
    // Goes all the way up, past ancestors that need no painting, and ends with the highest invalid
    // one. If a child has serial 5 and its parent 8, the child is found first but the parent is
    // returned.
    for (const Window* a = find(best->parent); a; a = find(a->parent)) {
        if (within != NULLHANDLE && !isAncestorOrSelf(within, a->handle)) break;
        if (!a->update.empty()) pick = a;
    }
    return pick->handle;
}

HPS Session::makePresentationSpace(HWND hwnd, Region clip) {
    const POINTL origin = desktopOrigin(hwnd);
    const std::span<const RECTL> rects = clip.rects();
    const HPS h = spaces_.add([&](HPS handle) {
        return std::make_unique<PresentationSpace>(handle, hwnd, surface_, origin,
                                                   std::vector<RECTL>(rects.begin(), rects.end()));
    });
    // The whole clip counts as changed from the moment the space is made, whatever is drawn
    // through it later.
    if (h) dirty_.add(clip);
    return h;
}

HPS Session::beginPaint(HWND hwnd, RECTL* paintRect) {
    Window* w = find(hwnd);
    if (!w) {
        if (paintRect) *paintRect = {0, 0, 0, 0};
        return NULLHANDLE;
    }
    Region update;
    // Emptied before the program draws, so anything invalidated during the painting leads to
    // another WM_PAINT.
    std::swap(update, w->update);
    // Taken while the region is still in window coordinates; the offset below turns it into
    // desktop coordinates to match the visible region.
    if (paintRect) *paintRect = update.bounds();
    Region clip = visibleRegion(hwnd, (w->style & WS_CLIPCHILDREN) != 0);
    const POINTL o = desktopOrigin(hwnd);
    update.offset(o.x, o.y);
    clip.intersectWith(update);
    return makePresentationSpace(hwnd, std::move(clip));
}

HPS Session::getPresentationSpace(HWND hwnd) {
    const Window* w = find(hwnd);
    if (!w) return NULLHANDLE;
    // The update region is left alone, so drawing through this space does not stand in for a
    // pending WM_PAINT.
    return makePresentationSpace(hwnd, visibleRegion(hwnd, (w->style & WS_CLIPCHILDREN) != 0));
}

bool Session::endPaint(HPS hps) {
    return spaces_.release(hps) != nullptr;
}

bool Session::releasePresentationSpace(HPS hps) {
    return endPaint(hps);
}

PresentationSpace* Session::presentationSpace(HPS hps) {
    PresentationSpace* ps = spaces_.find(hps);
    return ps && find(ps->window()) ? ps : nullptr;
}

void Session::present() {
    if (dirty_.empty()) return;
    backend_->present(surface_, dirty_.rects());
    dirty_.clear();
}

}  // namespace platform
