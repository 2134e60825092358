/*
 * Reaches per-window state by handle through the running session. Every lookup goes through
 * windowOf, so with no session or a stale handle a write is dropped and a read gives null or an
 * empty string.
 */
#include "platform/wm/WindowExtra.h"

#include "platform/wm/Session.h"

namespace platform {

namespace {
Window* windowOf(HWND hwnd) {
    Session* s = Session::current();
    return s ? s->find(hwnd) : nullptr;
}

const std::string* ownPresParam(const Window* w, ULONG id) {
    if (!w) return nullptr;
    auto it = w->presParams.find(id);
    return it == w->presParams.end() ? nullptr : &it->second;
}
}  // namespace

void setWindowExtra(HWND hwnd, std::unique_ptr<WindowExtra> extra) {
    if (Window* w = windowOf(hwnd)) w->extra = std::move(extra);
}

WindowExtra* windowExtra(HWND hwnd) {
    Window* w = windowOf(hwnd);
    return w ? w->extra.get() : nullptr;
}

std::string presParam(HWND hwnd, ULONG id) {
    Session* s = Session::current();
    const Window* w = windowOf(hwnd);
    if (!s || !w) return {};
    if (const std::string* v = ownPresParam(w, id)) return *v;
    // Only the owner itself is asked, not its parents. A value stored as an empty string still
    // ends the search.
    if (const std::string* v = ownPresParam(s->find(w->owner), id)) return *v;
    for (const Window* p = s->find(w->parent); p; p = s->find(p->parent))
        if (const std::string* v = ownPresParam(p, id)) return *v;
    return {};
}

}  // namespace platform
