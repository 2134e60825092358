/*
 * Keeps a program-wide list of window classes and gives access to two things stored on a window:
 * an attached extra object and its presentation parameters. Each call looks its handle up in the
 * current session, so without a session or for an unknown handle, reads give null or an empty
 * string and writes do nothing. The class list needs no session and can be filled before one
 * starts.
 */
#include "platform/WindowExtra.h"

#include "platform/BuiltinClasses.h"
#include "platform/Session.h"

namespace platform {

namespace {
std::vector<BuiltinClass>& registry() {
    static std::vector<BuiltinClass> classes;
    return classes;
}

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

const std::vector<BuiltinClass>& builtinClasses() {
    return registry();
}

void registerBuiltinClass(BuiltinClass cls) {
    if (!cls.name || !cls.procedure) return;
    registry().push_back(cls);
    // A class registered while a session runs is usable at once.
    if (Session* s = Session::current()) s->registerClass(cls.name, cls.procedure, cls.style);
}

// Takes ownership either way: an object meant for an unknown window is destroyed with the
// parameter.
void setWindowExtra(HWND hwnd, std::unique_ptr<WindowExtra> extra) {
    if (Window* w = windowOf(hwnd)) w->extra = std::move(extra);
}

WindowExtra* windowExtra(HWND hwnd) {
    Window* w = windowOf(hwnd);
    return w ? w->extra.get() : nullptr;
}

// The window's own value wins, then its owner's, then that of the nearest parent that has one. A
// stored empty string counts as found and ends the search.
std::string presParam(HWND hwnd, ULONG id) {
    Session* s = Session::current();
    const Window* w = windowOf(hwnd);
    if (!s || !w) return {};
    if (const std::string* v = ownPresParam(w, id)) return *v;
    if (const std::string* v = ownPresParam(s->find(w->owner), id)) return *v;
    for (const Window* p = s->find(w->parent); p; p = s->find(p->parent))
        if (const std::string* v = ownPresParam(p, id)) return *v;
    return {};
}

void setPresParam(HWND hwnd, ULONG id, std::string value) {
    if (Window* w = windowOf(hwnd)) w->presParams[id] = std::move(value);
}

}  // namespace platform
