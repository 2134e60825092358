// Windows by handle (HandleTable: slot and generation, old handles stay
// stale for ever). The desktop is kept apart and answers to HWND_DESKTOP.
#pragma once

#include <memory>

#include "platform/wm/HandleTable.h"
#include "platform/wm/Window.h"

namespace platform {

class WindowTable {
public:
    WindowTable();

    // The window a handle names, or null when the handle is stale, a pseudo
    // handle other than HWND_DESKTOP, or null.
    Window* find(HWND hwnd) const;

    Window& desktop() { return *desktop_; }
    const Window& desktop() const { return *desktop_; }

    // A fresh window with its handle set; null when no slot is left.
    Window* allocate();
    // Makes the handle stale and hands the object back, so that code still
    // running for it (a procedure that destroyed its own window) can finish
    // before it is freed.
    std::unique_ptr<Window> release(HWND hwnd);

    // Every live window except the desktop, in slot order.
    template <class F>
    void forEach(F&& f) const {
        windows_.forEach(std::forward<F>(f));
    }

    std::size_t liveCount() const { return windows_.size(); }
    // Frees every window but the desktop (the session is ending).
    void clear();

private:
    std::unique_ptr<Window> desktop_;
    HandleTable<Window> windows_;
};

}  // namespace platform
