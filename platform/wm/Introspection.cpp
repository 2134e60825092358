/*
 * Answers from the current session's window tree, walking down from the desktop's children and
 * copying out what it finds, so a result doesn't change when the windows do. Without a session the
 * answers are empty.
 */
#include "platform/wm/Introspection.h"

#include "platform/wm/Session.h"

namespace platform::introspect {

namespace {
// Children are stored bottom first, so the reverse walk gives the topmost first. Testing shown()
// before each descent skips a hidden window's whole subtree.
void collect(const Session& s, const Window& w, std::vector<WindowInfo>& out) {
    for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
        const Window* c = s.find(*it);
        if (c && c->shown()) collect(s, *c, out);
    }
    out.push_back(WindowInfo{w.handle, w.className, w.id, s.tree().desktopRect(w.handle), w.text});
}
}  // namespace

std::vector<WindowInfo> visibleWindows() {
    std::vector<WindowInfo> out;
    const Session* s = Session::current();
    if (!s) return out;
    const Window& desk = s->tree().desktop();
    for (auto it = desk.children.rbegin(); it != desk.children.rend(); ++it) {
        const Window* c = s->find(*it);
        if (c && c->shown()) collect(*s, *c, out);
    }
    return out;
}

std::string className(HWND hwnd) {
    const Session* s = Session::current();
    const Window* w = s ? s->find(hwnd) : nullptr;
    return w ? w->className : std::string();
}

RECTL desktopRect(HWND hwnd) {
    const Session* s = Session::current();
    return s ? s->tree().desktopRect(hwnd) : RECTL{0, 0, 0, 0};
}

}  // namespace platform::introspect
