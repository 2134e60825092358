// What the entry field, statics, push buttons, dialogs and the message box
// share: reading a control's style, font and text, who hears its commands,
// and a few drawing helpers.
#pragma once

#include <string>
#include <string_view>

#include "platform/Palette.h"
#include "platform/Platform.h"
#include "platform/PresentationSpace.h"
#include "platform/text/Font.h"

namespace platform::controls {

// The style word the window was created with (0 for a stale handle).
ULONG windowStyle(HWND hwnd);
std::string windowText(HWND hwnd);
// The window's font: its own PP_FONTNAMESIZE, else one it inherits, else
// the system font.
const text::Font& windowFont(HWND hwnd);
// Where a control's notifications go: its owner, else its parent.
HWND notifyTarget(HWND hwnd);
bool hasFocus(HWND hwnd);
bool isClass(HWND hwnd, std::string_view className);

// Posts the WM_COMMAND a pressed push button sends.
void postButtonCommand(HWND button, bool byMouse);

// One-pixel dotted outline inside r, every other pixel set.
void dottedRect(PresentationSpace& ps, const RECTL& r, Color c);
RECTL insetRect(const RECTL& r, LONG dx, LONG dy);
bool pointInRect(const RECTL& r, LONG x, LONG y);

// The letter a "~" marks in a control's text, lower-cased; 0 when none.
char mnemonicOf(std::string_view cp850);
char lowerCp850(char c);

}  // namespace platform::controls
