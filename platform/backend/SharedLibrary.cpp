/*
 * Turns a list of sonames into handles, stopping at the first that fails, and searches those
 * handles in list order for symbols.
 */
#include "platform/backend/SharedLibrary.h"

#include <dlfcn.h>

namespace platform {

SharedLibrary::Opened SharedLibrary::open(std::initializer_list<const char*> sonames) {
    std::vector<void*> handles;
    for (const char* soname : sonames) {
        // RTLD_NOW makes an unresolvable function fail here, where it can be reported, instead of
        // at its first call.
        void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* why = dlerror();
            // Those already opened stay loaded, like every library here.
            return Opened{std::nullopt, why != nullptr ? why : soname};
        }
        handles.push_back(handle);
    }
    return Opened{SharedLibrary(std::move(handles)), {}};
}

void* SharedLibrary::symbol(const char* name) const {
    for (void* handle : handles_)
        if (void* found = dlsym(handle, name)) return found;
    return nullptr;
}

}  // namespace platform
