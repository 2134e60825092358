// createDefaultBackend() for the real program: the X server through XCB when
// one answers; else SDL (a Wayland session without XWayland, or whatever
// other system SDL serves), loaded from its module only then, so that a run
// on X11 maps no SDL library at all. CALCUL_BACKEND=xcb or =sdl allows only
// that one.
//
// On X11 with a window manager, each of the program's windows is an X
// window of its own on the user's desktop; CALCUL_DESKTOP=box keeps them
// all in one window (the boxed desktop, as without a window manager), and
// CALCUL_SCALE=N sets their scale. DESKTOP_STARTUP_ID, the launch a
// launcher waits to see end, is taken here and unset, so that no program
// started from this one ends it a second time.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend/XcbBackend.h"
#include "platform/backend/XcbHostGeometry.h"
#include "platform/wm/Resources.h"

namespace platform {

namespace {

// Owned by us or by root, and writable by no one else.
bool trusted(const struct stat& st) {
    return (st.st_uid == geteuid() || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A module runs with all of the program's rights, so it is taken only when
// no one but the user or root can have put it there: a copy of the program
// in a shared folder (/tmp) must not load a calcul-sdl.so planted beside it.
// Its folder counts too (whoever may write there may replace the file
// between this look and dlopen); the file itself must be a plain file, not
// a link that would be checked in its place.
bool mayLoad(const std::string& dir, const std::string& path) {
    struct stat folder, file;
    return stat(dir.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) && trusted(folder) &&
           lstat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode) && trusted(file);
}

// The module lies next to the executable in a build tree, in the package's
// library folder once installed (CALCUL_MODULE_FROM_BIN, relative to the
// executable's folder).
std::unique_ptr<Backend> loadSdlBackend() {
    std::string beside;
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    // A path that fills the buffer may have been cut: its folder is unknown.
    if (n > 0 && static_cast<std::size_t>(n) < sizeof exe - 1) {
        exe[n] = '\0';
        if (const char* slash = std::strrchr(exe, '/'))
            beside.assign(exe, static_cast<std::size_t>(slash - exe));
    }
    if (beside.empty()) return nullptr;
    for (const std::string& dir : {beside, beside + "/" CALCUL_MODULE_FROM_BIN}) {
        const std::string path = dir + "/calcul-sdl.so";
        if (!mayLoad(dir, path)) continue;
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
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
        XcbBackend::Options options;
        options.icon = ResourceRegistry::instance().icon(1);
        const char* mode = std::getenv("CALCUL_DESKTOP");
        options.hostWhenManaged = mode == nullptr || std::strcmp(mode, "box") != 0;
        options.scale = XcbHostGeometry::parseScale(std::getenv("CALCUL_SCALE"));
        if (const char* id = std::getenv("DESKTOP_STARTUP_ID")) {
            options.startupId = id;
            unsetenv("DESKTOP_STARTUP_ID");
        }
        if (auto backend = XcbBackend::create(desktop, std::move(options))) return backend;
    }
    // SDL sizes its window from the first frame's surface.
    return sdl ? loadSdlBackend() : nullptr;
}

}  // namespace platform
