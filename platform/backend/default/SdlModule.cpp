// The entry point of calcul-sdl.so, the SDL backend loaded on demand by the
// real program (NativeDefault.cpp) when no X server answers.
#include "platform/backend/SdlBackend.h"

// Null when SDL cannot open a window; the caller owns the backend.
extern "C" __attribute__((visibility("default"))) platform::Backend* calcul_sdl_backend_create() {
    return platform::SdlBackend::create().release();
}
