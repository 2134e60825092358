/*
 * Hands out window objects from a vector of reusable slots and resolves handles back to them.
 * Allocation takes the most recently freed slot, or appends one, and builds the handle from the
 * slot number and its advanced generation. Release empties the slot and queues it for reuse.
 * Lookup succeeds only while the slot is occupied and the generations match.
 */
#include "platform/WindowTable.h"

#include <cassert>

namespace platform {

namespace {
constexpr std::uint16_t slotOf(HWND h) {
    return static_cast<std::uint16_t>(h & 0xFFFFu);
}
constexpr std::uint16_t generationOf(HWND h) {
    return static_cast<std::uint16_t>(h >> 16);
}
// Slot 5 in generation 2 gives 0x00020005.
constexpr HWND makeHandle(std::uint16_t slot, std::uint16_t generation) {
    return (static_cast<HWND>(generation) << 16) | slot;
}
}  // namespace

WindowTable::WindowTable() : desktop_(std::make_unique<Window>()) {
    desktop_->handle = HWND_DESKTOP;
}

Window* WindowTable::find(HWND hwnd) {
    if (hwnd == HWND_DESKTOP) return desktop_.get();
    const std::uint16_t gen = generationOf(hwnd);
    const std::uint16_t slot = slotOf(hwnd);
    if (gen == 0 || slot >= slots_.size()) return nullptr;
    Slot& s = slots_[slot];
    if (s.generation != gen || !s.window) return nullptr;
    return s.window.get();
}

const Window* WindowTable::find(HWND hwnd) const {
    return const_cast<WindowTable*>(this)->find(hwnd);
}

Window* WindowTable::allocate() {
    std::uint16_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        // The limit keeps slot numbers within 0 to 65534, so the cast below loses nothing.
        if (slots_.size() >= kMaxSlots) return nullptr;
        slot = static_cast<std::uint16_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[slot];
    // Generation 0 is never used: it is what pseudo handles look like.
    s.generation = static_cast<std::uint16_t>(s.generation == 0xFFFF ? 1 : s.generation + 1);
    s.window = std::make_unique<Window>();
    s.window->handle = makeHandle(slot, s.generation);
    ++live_;
    return s.window.get();
}

std::unique_ptr<Window> WindowTable::release(HWND hwnd) {
    // find() accepts the desktop, but it has no slot to give back, so it is turned away
    // separately.
    if (!find(hwnd) || hwnd == HWND_DESKTOP) return nullptr;
    Slot& s = slots_[slotOf(hwnd)];
    // Emptying the slot is enough to make the handle stale; the generation advances in allocate().
    std::unique_ptr<Window> w = std::move(s.window);
    freeSlots_.push_back(slotOf(hwnd));
    --live_;
    return w;
}

void WindowTable::clear() {
    for (Slot& s : slots_) s.window.reset();
    desktop_->children.clear();
    live_ = 0;
}

}  // namespace platform
