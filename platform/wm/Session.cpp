#include "platform/wm/Session.h"

#include <algorithm>
#include <cassert>

#include "platform/graphics/Palette.h"
#include "platform/wm/Resources.h"
#include "platform/wm/WindowExtra.h"

namespace platform {

namespace {
Session* g_current = nullptr;
HAB g_lastHab = 0;

LONG clampCoordinate(LONG v) {
    return std::clamp<LONG>(v, -Session::kMaxCoordinate - 1, Session::kMaxCoordinate);
}
LONG clampSize(LONG v) {
    return std::clamp<LONG>(v, 0, Session::kMaxCoordinate);
}

// What the backend offers, when it is a size the tree can hold; else the
// boxed desktop.
DesktopSize chooseDesktop(const Backend* backend) {
    if (!backend) return Session::kBoxedDesktop;
    const DesktopSize offered = backend->offeredDesktop(Session::kBoxedDesktop);
    const bool usable = offered.width > 0 && offered.height > 0 && offered.width <= Session::kMaxCoordinate &&
                        offered.height <= Session::kMaxCoordinate;
    return usable ? offered : Session::kBoxedDesktop;
}

bool hosts(const Backend* backend) {
    return backend && backend->hostsTopLevels();
}
}  // namespace

Session* Session::current() {
    return g_current;
}

PresentationSpace* PresentationSpace::fromHandle(HPS hps) {
    Session* s = Session::current();
    return s ? s->painting().presentationSpace(hps) : nullptr;
}

Session::Session(std::unique_ptr<Backend> backend, const BuiltinClass& desktop,
                 std::span<const BuiltinClass> classes)
    : backend_(std::move(backend)),
      desktop_(chooseDesktop(backend_.get())),
      // Hosted, each top-level window has a surface of its own and the
      // desktop is never shown: its surface is a token one.
      surface_(hosts(backend_.get()) ? 1 : desktop_.width, hosts(backend_.get()) ? 1 : desktop_.height,
               kDesktopBackground),
      tree_(desktop_.width, desktop_.height),
      painting_(tree_, surface_, *backend_),
      loop_(*backend_, tree_, painting_, activation_),
      activation_(tree_, loop_,
                  [this](HWND top) {
                      // A host of top-level windows stacks them itself, and
                      // is asked to activate the window instead.
                      if (hostLink_.hosting())
                          hostLink_.activated(top);
                      else
                          setWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
                  }),
      hostLink_(*this, hosts(backend_.get())) {
    assert(backend_ && "a session needs a backend");
    assert(!g_current && "only one session at a time");
    g_current = this;
    g_lastHab = g_lastHab == 0xFFFF ? 1 : g_lastHab + 1;
    hab_ = g_lastHab;

    tree_.setTopLevelsApart(hostLink_.hosting());
    painting_.setTopLevelsApart(hostLink_.hosting());
    // Only a host of top-level windows sends host events; on the boxed
    // desktop the router drops any that come, and input pays for no hook.
    if (hostLink_.hosting())
        loop_.setHostEvents([this](const InputEvent& e) { return hostLink_.hostEvent(e); });
    Window& desk = tree_.desktop();
    desk.className = desktop.name;
    desk.procedure = desktop.procedure;
    desk.classStyle = desktop.style;
    painting_.invalidate(HWND_DESKTOP, nullptr, false);
    for (const BuiltinClass& c : classes) registerClass(c.name, c.procedure, c.style);
}

Session::~Session() {
    // Windows go without messages: the program has had its chance to
    // destroy them. Their extras may still look things up, so the session
    // stays current until they are gone.
    painting_.dropSpaces();
    loop_.freeDestroyed();
    tree_.table().clear();
    g_current = nullptr;
}

HMQ Session::createQueue() {
    if (hmq_ != 0) return 0;  // one queue per session
    hmq_ = hab_;
    return hmq_;
}

bool Session::destroyQueue(HMQ hmq) {
    if (hmq == 0 || hmq != hmq_) return false;
    loop_.clearQueue();
    hmq_ = 0;
    return true;
}

bool Session::registerClass(std::string_view name, PFNWP procedure, ULONG style) {
    if (name.empty() || !procedure) return false;
    for (WindowClass& c : classes_)
        if (c.name == name) {
            c.procedure = procedure;
            c.style = style;
            return true;
        }
    classes_.push_back(WindowClass{std::string(name), procedure, style});
    return true;
}

const WindowClass* Session::findClass(std::string_view name) const {
    for (const WindowClass& c : classes_)
        if (c.name == name) return &c;
    return nullptr;
}

// --- creation and destruction ---------------------------------------------------

HWND Session::createWindow(const CreateParams& p) {
    const MessageLoop::Entry entry(loop_);
    const Window* parent = find(p.parent == NULLHANDLE ? HWND_DESKTOP : p.parent);
    if (!parent || parent->destroying) return NULLHANDLE;
    const WindowClass* cls = findClass(p.className);
    if (!cls) return NULLHANDLE;
    Window* w = tree_.table().allocate();
    if (!w) return NULLHANDLE;
    const HWND h = w->handle;

    w->parent = parent->handle;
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
    tree_.restack(h, p.insertBehind);

    const MRESULT refused = loop_.send(h, WM_CREATE, p.ctlData, p.presParams);
    if (!find(h)) return NULLHANDLE;
    if (refused) {
        destroyWindow(h);
        return NULLHANDLE;
    }
    if (p.parent == HWND_DESKTOP || p.parent == NULLHANDLE) hostLink_.created(h);
    if (tree_.isVisible(h)) {
        painting_.invalidate(h, nullptr, true);
        activation_.shown(h);
    }
    return find(h) ? h : NULLHANDLE;
}

bool Session::destroyWindow(HWND hwnd) {
    const MessageLoop::Entry entry(loop_);
    Window* w = find(hwnd);
    if (!w || hwnd == HWND_DESKTOP || w->destroying) return false;

    const Region before = tree_.visibleRegion(hwnd, false);
    const HWND parent = w->parent;
    const HWND owner = w->owner;
    const Activation::Held held = activation_.release(hwnd);

    // Off the screen at once, so that nothing paints into it while it goes.
    w->style &= ~WS_VISIBLE;
    if (parent == HWND_DESKTOP) hostLink_.destroying(hwnd);
    if (!before.empty()) painting_.expose(parent, before);
    destroyTree(hwnd);
    activation_.passOn(held, owner);
    return true;
}

void Session::destroyTree(HWND hwnd) {
    Window* w = find(hwnd);
    if (!w || w->destroying) return;
    w->destroying = true;
    loop_.send(hwnd, WM_DESTROY, nullptr, nullptr);

    for (;;) {
        w = find(hwnd);
        if (!w || w->children.empty()) break;
        const HWND c = w->children.back();
        const Window* cw = find(c);
        if (!cw || cw->destroying) {
            // Gone, or already on its way out further up the stack; that
            // call finishes it.
            w->children.pop_back();
            continue;
        }
        destroyTree(c);
    }
    if (!find(hwnd)) return;
    tree_.unlink(hwnd);
    activation_.forget(hwnd);
    loop_.bury(tree_.table().release(hwnd));
}

// --- position, visibility, state -------------------------------------------------------

bool Session::setWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    const MessageLoop::Entry entry(loop_);
    Window* w = find(hwnd);
    if (!w || hwnd == HWND_DESKTOP || w->destroying) return false;

    const PositionChange change = applyPosition(*w, insertBehind, POINTL{x, y}, POINTL{cx, cy}, fl);
    tellHost(*w, change, insertBehind);
    exposeUncovered(*w, change);
    // From here on procedures run, and may destroy the window: it is looked
    // up again after each message (the entry keeps its object alive).
    if (!layOutFrame(hwnd, change)) return true;
    invalidateNewPicture(hwnd, change);
    notifyPosition(hwnd, change);
    return true;
}

Session::PositionChange Session::applyPosition(Window& w, HWND insertBehind, POINTL at, POINTL size,
                                               ULONG fl) {
    PositionChange c;
    c.flags = fl;
    c.wasVisible = tree_.isVisible(w.handle);
    if (c.wasVisible) c.before = tree_.visibleRegion(w.handle, false);
    c.oldCx = w.cx;
    c.oldCy = w.cy;
    if (fl & SWP_SIZE) {
        const LONG ncx = clampSize(size.x), ncy = clampSize(size.y);
        c.sized = ncx != w.cx || ncy != w.cy;
        w.cx = ncx;
        w.cy = ncy;
    }
    if (fl & SWP_MOVE) {
        const LONG nx = clampCoordinate(at.x), ny = clampCoordinate(at.y);
        c.moved = nx != w.x || ny != w.y;
        w.x = nx;
        w.y = ny;
    }
    if (fl & SWP_ZORDER) {
        const Window* p = find(w.parent);
        c.restacked = tree_.restack(w.handle, insertBehind);
        c.raised = c.restacked && p && p->children.back() == w.handle;
    }
    if ((fl & SWP_SHOW) && !w.shown()) {
        w.style |= WS_VISIBLE;
        c.shownChanged = true;
    } else if ((fl & SWP_HIDE) && !(fl & SWP_SHOW) && w.shown()) {
        w.style &= ~WS_VISIBLE;
        c.shownChanged = true;
    }
    c.nowVisible = tree_.isVisible(w.handle);
    return c;
}

void Session::tellHost(const Window& w, const PositionChange& c, HWND insertBehind) {
    if (w.parent == HWND_DESKTOP)
        hostLink_.placed(w.handle, c.sized || c.moved, c.shownChanged, c.restacked, insertBehind);
}

void Session::exposeUncovered(const Window& w, const PositionChange& c) {
    Region exposed = c.before;
    if (c.nowVisible) {
        const Region after = tree_.visibleRegion(w.handle, false);
        for (const RECTL& r : after.rects()) exposed.subtract(r);
    }
    if (!exposed.empty()) painting_.expose(w.parent, exposed);
}

bool Session::layOutFrame(HWND hwnd, const PositionChange& c) {
    // A frame places its controls before anything is invalidated, so that
    // its whole new picture is.
    const Window* w = find(hwnd);
    if (c.sized && w && (w->classStyle & CS_FRAME)) loop_.send(hwnd, WM_FORMATFRAME, nullptr, nullptr);
    return find(hwnd) != nullptr;
}

void Session::invalidateNewPicture(HWND hwnd, const PositionChange& c) {
    const Window* w = find(hwnd);
    if (!w || !c.nowVisible) return;
    // A CS_SIZEREDRAW window is redrawn whole on every sizing request, even
    // one that leaves its size as it was: a program that puts a window back
    // at its place and size asks for a fresh picture of it.
    const bool redrawWhole = (c.flags & SWP_SIZE) && (w->classStyle & CS_SIZEREDRAW);
    // A top-level window with a host window of its own keeps its picture
    // when it moves or rises: the host moves the pixels.
    const bool keepsPicture = tree_.topLevelsApart() && w->parent == HWND_DESKTOP;
    const bool movedOrRaised = (c.moved || c.raised) && !keepsPicture;
    if (!c.wasVisible || movedOrRaised || redrawWhole) {
        painting_.invalidate(hwnd, nullptr, true);
    } else if (c.sized) {
        // Only what the window gained needs painting.
        Region gained(w->rect());
        gained.subtract(RECTL{0, 0, c.oldCx, c.oldCy});
        for (const RECTL& r : gained.rects()) painting_.invalidate(hwnd, &r, false);
    }
}

void Session::notifyPosition(HWND hwnd, const PositionChange& c) {
    Window* w = find(hwnd);
    if (!w) return;
    if (c.sized)
        loop_.send(hwnd, WM_SIZE, MPFROM2SHORT(static_cast<USHORT>(c.oldCx), static_cast<USHORT>(c.oldCy)),
                   MPFROM2SHORT(static_cast<USHORT>(w->cx), static_cast<USHORT>(w->cy)));
    if (c.moved && find(hwnd)) loop_.send(hwnd, WM_MOVE, nullptr, nullptr);
    if (c.shownChanged && (w = find(hwnd)))
        loop_.send(hwnd, WM_SHOW, MPFROMLONG(w->shown() ? TRUE : FALSE), nullptr);
    if (!find(hwnd)) return;
    if (c.wasVisible && !tree_.isVisible(hwnd)) activation_.hidden(hwnd);
    if (!c.wasVisible && tree_.isVisible(hwnd)) activation_.shown(hwnd);
    if ((c.flags & SWP_ACTIVATE) && find(hwnd)) activation_.activate(tree_.topLevelOf(hwnd));
}

bool Session::enableWindow(HWND hwnd, bool enable) {
    const MessageLoop::Entry entry(loop_);
    Window* w = find(hwnd);
    if (!w || hwnd == HWND_DESKTOP) return false;
    if (enable == !w->disabled()) return true;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    loop_.send(hwnd, WM_ENABLE, MPFROMLONG(enable ? TRUE : FALSE), nullptr);
    if (tree_.topLevelOf(hwnd) == hwnd) hostLink_.refreshDescriptions();
    return true;
}

bool Session::setText(HWND hwnd, std::string_view text) {
    const MessageLoop::Entry entry(loop_);
    Window* w = find(hwnd);
    if (!w) return false;
    w->text = std::string(text);
    loop_.send(hwnd, WM_SETWINDOWPARAMS, nullptr, nullptr);
    if (tree_.topLevelOf(hwnd) == hwnd) hostLink_.refreshDescriptions();
    return true;
}

PFNWP Session::subclass(HWND hwnd, PFNWP procedure) {
    Window* w = find(hwnd);
    if (!w) return nullptr;
    const PFNWP old = w->procedure;
    if (procedure) w->procedure = procedure;
    return old;
}

}  // namespace platform
