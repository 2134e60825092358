// One window of the tree, as the session keeps it. Only the windowing layer
// sees this; everyone else names windows by HWND.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/graphics/Region.h"
#include "platform/wm/WindowExtra.h"

namespace platform {

struct WindowClass {
    std::string name;
    PFNWP procedure = nullptr;
    ULONG style = 0;  // CS_*
};

struct Window {
    HWND handle = NULLHANDLE;
    HWND parent = NULLHANDLE;  // NULLHANDLE only for the desktop
    HWND owner = NULLHANDLE;
    // Bottom of the z-order first, so a new window is appended on top.
    std::vector<HWND> children;

    std::string className;
    ULONG classStyle = 0;
    PFNWP procedure = nullptr;
    ULONG style = 0;  // WS_* | class-specific bits
    ULONG id = 0;
    std::string text;  // code page 850

    // Position in the parent, lower-left origin.
    LONG x = 0, y = 0, cx = 0, cy = 0;

    Region update;                   // window coordinates
    std::uint64_t invalidSince = 0;  // invalidation order, for fair painting
    std::uint64_t createdSerial = 0;

    bool destroying = false;
    std::unique_ptr<WindowExtra> extra;
    std::map<ULONG, std::string> presParams;

    bool shown() const { return (style & WS_VISIBLE) != 0; }
    bool disabled() const { return (style & WS_DISABLED) != 0; }
    RECTL rect() const { return {0, 0, cx, cy}; }
    RECTL rectInParent() const { return {x, y, x + cx, y + cy}; }
};

}  // namespace platform
