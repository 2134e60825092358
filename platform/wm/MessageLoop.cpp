/*
 * Feeds one loop from three sources in fixed order: the posted queue, the backend input buffered
 * in input_, and update regions turned into WM_PAINT on demand. nextMessage goes round until a
 * source yields a message that passes the filter. Procedures run through callProcedure under an
 * Entry, whose depth_ count delays the freeing of buried windows.
 */
#include "platform/wm/MessageLoop.h"

#include <optional>

#include "platform/wm/Activation.h"
#include "platform/wm/InputRouter.h"
#include "platform/wm/Painting.h"
#include "platform/wm/WindowTree.h"

namespace platform {

MessageLoop::MessageLoop(Backend& backend, WindowTree& tree, Painting& painting, Activation& activation)
    : backend_(backend), tree_(tree), painting_(painting), activation_(activation) {}

MessageLoop::~MessageLoop() = default;

MRESULT MessageLoop::callProcedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const Window* w = tree_.find(hwnd);
    if (!w || !w->procedure) return nullptr;
    // Copied out so that nothing reads w once the spy has run.
    const PFNWP proc = w->procedure;
    if (spy_) spy_(hwnd, msg, mp1, mp2);
    const Entry entry(*this);
    return proc(hwnd, msg, mp1, mp2);
}

MRESULT MessageLoop::send(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return callProcedure(hwnd, msg, mp1, mp2);
}

MRESULT MessageLoop::dispatch(const QMSG& m) {
    if (m.hwnd == NULLHANDLE) return nullptr;
    return callProcedure(m.hwnd, m.msg, m.mp1, m.mp2);
}

QMSG MessageLoop::makeMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) const {
    QMSG m{};
    m.hwnd = hwnd;
    m.msg = msg;
    m.mp1 = mp1;
    m.mp2 = mp2;
    m.time = backend_.nowMs();
    m.ptl = pointer_;
    return m;
}

// A stale handle is refused, but NULLHANDLE is accepted: WM_QUIT travels that way, and dispatch
// ignores such a message.
bool MessageLoop::post(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (hwnd != NULLHANDLE && !tree_.find(hwnd)) return false;
    queue_.post(makeMessage(hwnd, msg, mp1, mp2));
    return true;
}

bool MessageLoop::passesFilter(const QMSG& m, const MessageFilter& filter) const {
    if (m.msg == WM_QUIT) return true;  // a loop must always be able to end
    if (!filter.acceptsMessage(m.msg)) return false;
    return filter.hwnd == NULLHANDLE || tree_.isAncestorOrSelf(filter.hwnd, m.hwnd);
}

void MessageLoop::readInput(bool wait) {
    scratchEvents_.clear();
    // Only a wait can report the end of input; a poll counts as having more, whatever it read.
    const bool more =
        wait ? backend_.waitEvents(scratchEvents_) : (backend_.pollEvents(scratchEvents_), true);
    input_.insert(input_.end(), scratchEvents_.begin(), scratchEvents_.end());
    if (!more) post(NULLHANDLE, WM_QUIT, nullptr, nullptr);
}

bool MessageLoop::nextMessage(QMSG& out, const MessageFilter& filter, bool wait, bool remove) {
    for (;;) {
        // Inside a procedure depth_ is above zero, so a nested modal loop frees nothing that its
        // callers may still hold.
        if (depth_ == 0) freeDestroyed();
        if (auto m = queue_.take([&](const QMSG& q) { return passesFilter(q, filter); }, remove)) {
            out = *m;
            return true;
        }
        // Input is taken from the front only: while some waits, reading
        // more would only put it behind (and cost the backend a read).
        if (input_.empty()) readInput(false);
        switch (takeInput(out, filter, remove)) {
            case InputTake::Message:
                return true;
            case InputTake::Consumed:
                continue;  // it may have posted (a quit)
            case InputTake::Nothing:
                break;
        }
        if (takePaint(out, filter)) return true;
        if (!wait) return false;
        painting_.present();
        readInput(true);
    }
}

void MessageLoop::popInput() {
    input_.pop_front();
    frontSeen_ = false;
}

// Consumed sends nextMessage back to the posted queue, as a swallowed event may have posted
// something; Nothing lets it go on to painting. An event the filter rejects stays at the front and
// those behind it wait, which keeps input in order: under a WM_CHAR filter, a mouse move holds
// back a later key.
MessageLoop::InputTake MessageLoop::takeInput(QMSG& out, const MessageFilter& filter, bool remove) {
    bool consumed = false;
    InputRouter router(tree_, activation_, backend_, pointer_);
    while (!input_.empty()) {
        // A copy, since commit still needs the event after popInput has removed it.
        const InputEvent e = input_.front();
        if (e.kind == InputEvent::Kind::Quit) {
            popInput();
            post(NULLHANDLE, WM_QUIT, nullptr, nullptr);
            return InputTake::Consumed;
        }
        // The host's hook sees each event once, however often a peek or a
        // filtered loop looks at it before it is taken.
        if (hostEvents_ && !frontSeen_) {
            frontSeen_ = true;
            if (hostEvents_(e)) {
                popInput();
                consumed = true;
                continue;
            }
        }
        std::optional<QMSG> m = router.translate(e);
        if (!m) {
            popInput();
            consumed = true;
            continue;
        }
        if (!passesFilter(*m, filter)) return consumed ? InputTake::Consumed : InputTake::Nothing;
        out = *m;
        if (!remove) return InputTake::Message;
        // Popped before commit, whose activation may run procedures: a loop nested in one must not
        // take this click again.
        popInput();
        const Entry entry(*this);
        router.commit(e, *m);
        return InputTake::Message;
    }
    return consumed ? InputTake::Consumed : InputTake::Nothing;
}

// Nothing is removed here: the same window is offered again until beginPaint or a validation
// empties its update region.
bool MessageLoop::takePaint(QMSG& out, const MessageFilter& filter) {
    const HWND h = painting_.nextWindowToPaint(filter.hwnd);
    if (!h) return false;
    const QMSG m = makeMessage(h, WM_PAINT, nullptr, nullptr);
    if (!passesFilter(m, filter)) return false;
    out = m;
    return true;
}

void MessageLoop::bury(std::unique_ptr<Window> window) {
    if (!window) return;
    const HWND h = window->handle;
    // Waiting input needs no such purge, as its target is worked out only when it is taken.
    queue_.dropIf([h](const QMSG& m) { return m.hwnd == h; });
    destroyed_.push_back(std::move(window));
}

void MessageLoop::freeDestroyed() {
    // Freeing a window's extra may destroy further windows; they join the
    // list and go in the next round.
    while (!destroyed_.empty()) {
        // Swapping first leaves destroyed_ empty and usable for a bury() that happens while dead
        // is being cleared.
        std::vector<std::unique_ptr<Window>> dead;
        dead.swap(destroyed_);
        dead.clear();
    }
}

}  // namespace platform
