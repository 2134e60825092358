/*
 * Keeps menus, dialog templates and icons in one process-wide registry, a list for each kind,
 * which add() fills and lookups search by id.
 */
#include "platform/wm/Resources.h"

#include <algorithm>

namespace platform {

// Built on the first call, so static initialisers in other files can register whatever order they
// run in.
ResourceRegistry& ResourceRegistry::instance() {
    static ResourceRegistry registry;
    return registry;
}

void ResourceRegistry::add(MenuTemplate menu) {
    menus_.push_back(std::move(menu));
}
void ResourceRegistry::add(DialogTemplate dialog) {
    dialogs_.push_back(std::move(dialog));
}
void ResourceRegistry::add(IconTemplate icon) {
    icons_.push_back(std::move(icon));
}

namespace {
// Linear search in order of registration, so the first of two equal ids wins. The result points
// into the vector: a later add() of that kind may reallocate it and leave the pointer dangling.
template <class T>
const T* findById(const std::vector<T>& list, ULONG id) {
    auto it = std::find_if(list.begin(), list.end(), [id](const T& r) { return r.id == id; });
    return it == list.end() ? nullptr : &*it;
}
}  // namespace

const MenuTemplate* ResourceRegistry::menu(ULONG id) const {
    return findById(menus_, id);
}
const DialogTemplate* ResourceRegistry::dialog(ULONG id) const {
    return findById(dialogs_, id);
}
const IconTemplate* ResourceRegistry::icon(ULONG id) const {
    return findById(icons_, id);
}

// Leaves frameFlags at 0 and presParams empty.
DialogItemTemplate dialogItem(DialogItemKind kind, ULONG id, std::string text, LONG x, LONG y, LONG cx,
                              LONG cy, ULONG style) {
    DialogItemTemplate t;
    t.kind = kind;
    t.id = id;
    t.text = std::move(text);
    t.x = x;
    t.y = y;
    t.cx = cx;
    t.cy = cy;
    t.style = style;
    return t;
}

}  // namespace platform
