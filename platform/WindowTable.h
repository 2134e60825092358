// Windows by handle. A handle is a slot (low 16 bits) and that slot's
// generation (high 16 bits, never 0): when a window is destroyed its slot
// gets a new generation before reuse, so old handles never name the new
// occupant. The desktop is kept apart and answers to HWND_DESKTOP.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Window.h"

namespace platform {

class WindowTable {
public:
    WindowTable();

    // The window a handle names, or null when the handle is stale, a pseudo
    // handle other than HWND_DESKTOP, or null.
    Window* find(HWND hwnd);
    const Window* find(HWND hwnd) const;

    Window& desktop() { return *desktop_; }
    const Window& desktop() const { return *desktop_; }

    // A fresh window with its handle set; null when all 65535 slots are taken.
    Window* allocate();
    // Makes the handle stale and hands the object back, so that code still
    // running for it (a procedure that destroyed its own window) can finish
    // before it is freed.
    std::unique_ptr<Window> release(HWND hwnd);

    // Every live window except the desktop, in slot order.
    template <class F>
    void forEach(F&& f) {
        for (auto& s : slots_)
            if (s.window) f(*s.window);
    }

    std::size_t liveCount() const { return live_; }
    // Frees every window but the desktop (the session is ending).
    void clear();

private:
    struct Slot {
        std::uint16_t generation = 0;
        std::unique_ptr<Window> window;
    };
    static constexpr std::size_t kMaxSlots = 0xFFFF;

    std::unique_ptr<Window> desktop_;
    std::vector<Slot> slots_;
    std::vector<std::uint16_t> freeSlots_;
    std::size_t live_ = 0;
};

}  // namespace platform
