#include "platform/wm/HostLink.h"

#include <algorithm>
#include <vector>

#include "platform/wm/Hosting.h"
#include "platform/wm/Resources.h"
#include "platform/wm/Session.h"

namespace platform {

namespace {
// The program's own icon, which every frame carries on the host.
constexpr ULONG kProgramIcon = 1;
// Dialogs opened from dialogs: more than this many is a loop, not a chain.
constexpr int kMaxModalDepth = 32;

// Descriptions equal but for the rectangle, which goes by configure requests.
bool sameButRect(const TopLevel& a, const TopLevel& b) {
    return a.window == b.window && a.kind == b.kind && a.owner == b.owner && a.title == b.title &&
           a.icon == b.icon && a.modal == b.modal && a.disabled == b.disabled;
}
}  // namespace

// --- descriptions ----------------------------------------------------------------

TopLevel HostLink::describe(HWND topLevel) const {
    TopLevel d;
    const Window* w = session_.find(topLevel);
    if (!w) return d;
    d.window = topLevel;
    d.rect = w->rectInParent();
    d.owner = w->owner ? session_.topLevelOf(w->owner) : NULLHANDLE;
    if (d.owner == topLevel) d.owner = NULLHANDLE;
    if (!(w->classStyle & CS_FRAME)) {
        d.kind = TopLevel::Kind::Menu;
        return d;
    }
    d.kind = d.owner ? TopLevel::Kind::OwnedFrame : TopLevel::Kind::Frame;
    d.title = w->text;
    d.icon = ResourceRegistry::instance().icon(kProgramIcon);
    d.disabled = w->disabled();
    if (d.owner)
        if (const Window* o = session_.find(d.owner)) d.modal = o->disabled();
    return d;
}

bool HostLink::isOurs(HWND topLevel) const {
    const Window* w = topLevel ? session_.find(topLevel) : nullptr;
    return w && w->parent == HWND_DESKTOP && described_.contains(topLevel);
}

HWND HostLink::modalFor(HWND topLevel) const {
    HWND cur = topLevel;
    for (int depth = 0; depth < kMaxModalDepth; ++depth) {
        const Window* w = session_.find(cur);
        if (!w || !w->disabled()) return cur;
        // The topmost shown frame it owns.
        HWND next = NULLHANDLE;
        const Window& desk = session_.tree().desktop();
        for (auto it = desk.children.rbegin(); it != desk.children.rend() && !next; ++it) {
            const Window* c = session_.find(*it);
            if (c && *it != cur && c->shown() && (c->classStyle & CS_FRAME) && c->owner &&
                session_.topLevelOf(c->owner) == cur)
                next = *it;
        }
        if (!next) return cur;  // disabled by something else: nothing to hand on to
        cur = next;
    }
    return cur;
}

// --- what the layer did -----------------------------------------------------------

void HostLink::created(HWND topLevel) {
    if (!hosting_) return;
    const TopLevel d = describe(topLevel);
    if (!d.window) return;
    described_[topLevel] = d;
    session_.backend().createTopLevel(d);
    if (session_.tree().isVisible(topLevel)) {
        session_.backend().showTopLevel(topLevel, true);
        keepMenusAbove();
        updateGrab();
    }
}

void HostLink::destroying(HWND topLevel) {
    if (!hosting_ || !described_.contains(topLevel)) return;
    // No grab outlives its menu: released before the menu's window goes.
    updateGrab();
    described_.erase(topLevel);
    savedFocus_.erase(topLevel);
    session_.backend().destroyTopLevel(topLevel);
}

void HostLink::placed(HWND topLevel, bool rectChanged, bool shownChanged, bool restacked, HWND insertBehind) {
    auto it = described_.find(topLevel);
    if (!hosting_ || it == described_.end()) return;
    const Window* w = session_.find(topLevel);
    if (!w) return;
    it->second.rect = w->rectInParent();
    Backend& host = session_.backend();
    if (rectChanged && !applyingHost_) host.configureTopLevel(topLevel, w->rectInParent());
    if (restacked && !applyingHost_) {
        // Only the layer's own top-level windows mean something to the host.
        const bool named = insertBehind == HWND_TOP || insertBehind == HWND_BOTTOM || isOurs(insertBehind);
        host.restackTopLevel(topLevel, named ? insertBehind : HWND_TOP);
        keepMenusAbove();
    }
    if (shownChanged) {
        host.showTopLevel(topLevel, w->shown());
        keepMenusAbove();
        updateGrab();
    }
}

void HostLink::refreshDescriptions() {
    if (!hosting_) return;
    for (auto& [hwnd, told] : described_) {
        const TopLevel now = describe(hwnd);
        if (!now.window || sameButRect(now, told)) continue;
        told = now;
        session_.backend().updateTopLevel(now);
    }
}

void HostLink::activated(HWND topLevel) {
    // The host stacks the windows; the tree follows at once so that the
    // pointer finds the window the user sees on top.
    session_.tree().restack(topLevel, HWND_TOP);
    keepMenusAbove();
    if (topLevel == hostFocused_ || !isOurs(topLevel)) return;
    if (const Window* w = session_.find(topLevel); w && !(w->classStyle & CS_FRAME)) return;
    session_.backend().activateTopLevel(topLevel);
}

void HostLink::keepMenusAbove() {
    // Copied, as restacking reorders the list walked.
    const std::vector<HWND> order = session_.tree().desktop().children;
    for (HWND h : order) {
        const Window* w = session_.find(h);
        if (w && w->shown() && !(w->classStyle & CS_FRAME)) session_.tree().restack(h, HWND_TOP);
    }
}

void HostLink::updateGrab() {
    HWND wanted = NULLHANDLE;
    const Window& desk = session_.tree().desktop();
    for (auto it = desk.children.rbegin(); it != desk.children.rend() && !wanted; ++it) {
        const Window* w = session_.find(*it);
        if (w && w->shown() && !w->destroying && !(w->classStyle & CS_FRAME) && described_.contains(*it))
            wanted = *it;
    }
    if (wanted == grab_) return;
    grab_ = wanted;
    session_.backend().grabPointer(wanted);
}

// --- what the host did --------------------------------------------------------------

bool HostLink::hostEvent(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::Configured:
            if (hosting_) onConfigured(e);
            return true;
        case InputEvent::Kind::FocusIn:
            if (hosting_) onFocusIn(e.window);
            return true;
        case InputEvent::Kind::FocusOut:
            if (hosting_) onFocusOut(e.window);
            return true;
        case InputEvent::Kind::Restacked:
            if (hosting_) onRestacked(e.window, e.sibling);
            return true;
        case InputEvent::Kind::Close:
            if (hosting_) onClose(e.window);
            return true;
        case InputEvent::Kind::ButtonDown:
            if (hosting_) {
                // A click on a frame under its modal dialog: the host may
                // not have activated the dialog; the layer does.
                const HWND under =
                    isOurs(e.window) ? e.window : session_.topLevelOf(session_.tree().windowAt({e.x, e.y}));
                if (isOurs(under)) {
                    const HWND dialog = modalFor(under);
                    if (dialog != under) activateInstead(dialog);
                }
            }
            return false;
        default:
            return false;
    }
}

void HostLink::onConfigured(const InputEvent& e) {
    if (!isOurs(e.window)) return;
    // Recorded as the program's own move would be (WM_MOVE, WM_SIZE), but
    // not asked of the host again; a move repaints nothing.
    // Sizing only when the size changed, as every sizing request redraws a
    // frame whole.
    const Window* w = session_.find(e.window);
    const ULONG fl = SWP_MOVE | (w->cx != e.cx || w->cy != e.cy ? SWP_SIZE : 0);
    applyingHost_ = true;
    session_.setWindowPos(e.window, NULLHANDLE, e.x, e.y, e.cx, e.cy, fl);
    applyingHost_ = false;
}

void HostLink::onFocusIn(HWND topLevel) {
    if (!isOurs(topLevel) || !(session_.find(topLevel)->classStyle & CS_FRAME)) return;
    const HWND target = modalFor(topLevel);
    if (target != topLevel) {
        // A frame its dialog disables: the dialog is what becomes active,
        // and the host is asked to focus it instead.
        activateInstead(target);
        return;
    }
    hostFocused_ = topLevel;
    bringBack(topLevel);
    hostFocused_ = NULLHANDLE;
}

void HostLink::bringBack(HWND topLevel) {
    const auto saved = savedFocus_.find(topLevel);
    const HWND back = saved == savedFocus_.end() ? NULLHANDLE : saved->second;
    savedFocus_.erase(topLevel);
    Activation& a = session_.activation();
    // The focus goes back where it was in the frame, which activates it.
    if (back && session_.find(back) && session_.topLevelOf(back) == topLevel &&
        session_.tree().isVisible(back) && session_.tree().isEffectivelyEnabled(back))
        a.setFocus(back);
    else
        a.activate(topLevel);
}

void HostLink::activateInstead(HWND dialog) {
    // Already active in the layer, the host still has to be told: it
    // focused the owner.
    if (session_.active() == dialog)
        session_.backend().activateTopLevel(dialog);
    else
        bringBack(dialog);
}

void HostLink::onFocusOut(HWND topLevel) {
    Activation& a = session_.activation();
    if (!isOurs(topLevel) || a.active() != topLevel) return;
    if (a.focus() && session_.topLevelOf(a.focus()) == topLevel) savedFocus_[topLevel] = a.focus();
    // The focus leaving ends menu mode, as a click elsewhere does; then the
    // frame shows itself inactive.
    a.setFocus(NULLHANDLE);
    if (a.active() == topLevel) a.activate(NULLHANDLE);
}

void HostLink::onRestacked(HWND topLevel, HWND sibling) {
    if (!isOurs(topLevel) || (sibling && !isOurs(sibling))) return;
    session_.tree().placeAbove(topLevel, sibling);
    keepMenusAbove();
}

void HostLink::onClose(HWND topLevel) {
    const Window* w = isOurs(topLevel) ? session_.find(topLevel) : nullptr;
    if (!w || !(w->classStyle & CS_FRAME)) return;
    // As the system menu's "Fermeture" does; nothing while a modal dialog
    // disables the frame.
    if (!session_.tree().isEffectivelyEnabled(topLevel)) return;
    session_.loop().post(topLevel, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

bool HostLink::handOverMove(HWND frame, POINTL pointer) {
    if (!hosting_ || !isOurs(frame)) return false;
    // The host takes the pointer: ours is let go first.
    if (session_.activation().capture()) session_.activation().setCapture(NULLHANDLE);
    return session_.backend().beginHostMove(frame, pointer);
}

void HostLink::cancelMove(HWND frame) {
    if (hosting_ && isOurs(frame)) session_.backend().cancelHostMove(frame);
}

// --- for the controls -----------------------------------------------------------------

namespace hosting {

bool topLevelsHosted() {
    const Session* s = Session::current();
    return s && s->hostLink().hosting();
}

bool handOverMove(HWND frame, POINTL desktopPointer) {
    Session* s = Session::current();
    return s && s->hostLink().handOverMove(frame, desktopPointer);
}

void cancelMove(HWND frame) {
    if (Session* s = Session::current()) s->hostLink().cancelMove(frame);
}

}  // namespace hosting

}  // namespace platform
