// The entry point of calcul-sdl.so, the SDL backend loaded on demand by the
// real program (NativeDefault.cpp) when no X server answers.
#include <SDL.h>

#include <cstdlib>

#include "platform/backend/SdlBackend.h"

// Null when SDL cannot open a window; the caller owns the backend.
extern "C" __attribute__((visibility("default"))) platform::Backend* calcul_sdl_backend_create() {
    // On Wayland, SDL 2.26 has no window surface of its own: it makes one
    // only through an accelerated renderer, which SdlBackend turns off for
    // X11, and the window then stays empty. Without an X display, that is
    // where SDL goes.
    const char* x11 = std::getenv("DISPLAY");
    if (std::getenv("WAYLAND_DISPLAY") != nullptr && (x11 == nullptr || *x11 == '\0'))
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1", SDL_HINT_OVERRIDE);
    return platform::SdlBackend::create().release();
}
