// Where everything of a message box goes, measured without a session: the
// desktop's size, the texts, the style and the font in; the box's rectangle
// on the desktop and its items' rectangles in the box out. MessageBox builds
// the windows from it, and its cases are a table of numbers.
#pragma once

#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "platform/graphics/Rect.h"

namespace platform {

namespace text {
class Font;
}

struct MessageBoxLayout {
    struct Button {
        const char* text = "";
        ULONG id = 0;
        Rect rect;  // in the box
    };

    Rect frame;  // on the desktop, centred, never past its lower-left corner
    bool withIcon = false;
    Rect icon;                    // in the box; empty without MB_ICONQUESTION
    Rect text;                    // in the box; a text too tall for the desktop is cut
    std::vector<Button> buttons;  // left to right; the first is the default one
};

// The box for `text` under `caption` with the buttons `style` names (MB_OK
// for a style it does not know), on a desktop of `desktopWidth` ×
// `desktopHeight` pixels.
MessageBoxLayout layOutMessageBox(LONG desktopWidth, LONG desktopHeight, std::string_view text,
                                  std::string_view caption, ULONG style, const text::Font& font);

}  // namespace platform
