// A library opened with dlopen when it is first needed rather than linked,
// so that a start that never needs it pays nothing for it (the XKB
// libraries until the first key, libasound until the first beep). Opened by
// a fixed list of sonames, all of which must load; symbols are looked up in
// each of them in turn, typed as the function pointer they are stored in.
//
// Never closed: what these libraries register (atexit handlers, plugins)
// stays theirs to the end of the process, as for any linked library.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace platform {

class SharedLibrary {
public:
    // What open() gives: the library, or what failed to load.
    struct Opened;

    static Opened open(std::initializer_list<const char*> sonames);

    // The function called `name` into `fn`; false (and `fn` null) when no
    // library of the list has it.
    template <typename FunctionPointer>
    bool find(FunctionPointer& fn, const char* name) const {
        static_assert(
            std::is_pointer_v<FunctionPointer> && std::is_function_v<std::remove_pointer_t<FunctionPointer>>,
            "symbols are looked up as functions");
        fn = reinterpret_cast<FunctionPointer>(symbol(name));
        return fn != nullptr;
    }

private:
    explicit SharedLibrary(std::vector<void*> handles) : handles_(std::move(handles)) {}
    void* symbol(const char* name) const;

    std::vector<void*> handles_;
};

struct SharedLibrary::Opened {
    std::optional<SharedLibrary> library;
    std::string error;  // dlerror()'s words for the soname that did not load

    explicit operator bool() const { return library.has_value(); }
    const SharedLibrary* operator->() const { return &*library; }
};

}  // namespace platform
