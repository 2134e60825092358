// createDefaultBackend() for the real program: the X server through XCB when
// one answers; else SDL (a Wayland session without XWayland, or whatever
// other system SDL serves), loaded from its module only then, so that a run
// on X11 maps no SDL library at all. CALCUL_BACKEND=xcb or =sdl allows only
// that one.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend/XcbBackend.h"
#include "platform/wm/Resources.h"

namespace platform {

namespace {

// The module lies next to the executable in a build tree, in the package's
// library folder once installed (CALCUL_MODULE_FROM_BIN, relative to the
// executable's folder).
std::unique_ptr<Backend> loadSdlBackend() {
    std::string beside;
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = '\0';
        if (const char* slash = std::strrchr(exe, '/'))
            beside.assign(exe, static_cast<std::size_t>(slash - exe));
    }
    if (beside.empty()) return nullptr;
    for (const std::string& dir : {beside, beside + "/" CALCUL_MODULE_FROM_BIN}) {
        void* module = dlopen((dir + "/calcul-sdl.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) continue;
        using Create = Backend* (*)();
        auto create = reinterpret_cast<Create>(dlsym(module, "calcul_sdl_backend_create"));
        // The module stays loaded: the backend's code lives in it.
        if (create != nullptr) return std::unique_ptr<Backend>(create());
        dlclose(module);
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<Backend> createDefaultBackend(DesktopSize desktop) {
    const char* only = std::getenv("CALCUL_BACKEND");
    const bool xcb = only == nullptr || std::strcmp(only, "sdl") != 0;
    const bool sdl = only == nullptr || std::strcmp(only, "xcb") != 0;
    if (xcb) {
        if (auto backend = XcbBackend::create(desktop, ResourceRegistry::instance().icon(1))) return backend;
    }
    // SDL sizes its window from the first frame's surface.
    return sdl ? loadSdlBackend() : nullptr;
}

}  // namespace platform
