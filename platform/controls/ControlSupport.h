// What the controls, dialogs and the message box share, all of it built on
// the public Win* operations: reading a control's style, font and text, who
// hears its commands, where it sits in the window tree, and a few drawing
// helpers.
#pragma once

#include <string>
#include <string_view>

#include "platform/Platform.h"
#include "platform/graphics/Palette.h"
#include "platform/graphics/PresentationSpace.h"
#include "platform/graphics/Rect.h"
#include "platform/text/Font.h"

namespace platform::controls {

// The style word the window was created with (0 for a stale handle).
ULONG windowStyle(HWND hwnd);
std::string windowText(HWND hwnd);
// The window's font: its own PP_FONTNAMESIZE, else one it inherits, else
// the system font.
const text::Font& windowFont(HWND hwnd);
// The window's own rectangle (origin at its lower left; empty for a stale
// handle).
Rect windowRect(HWND hwnd);
// Where a control's notifications go: its owner, else its parent.
HWND notifyTarget(HWND hwnd);
bool hasFocus(HWND hwnd);
bool isClass(HWND hwnd, std::string_view className);
// The child of the desktop that holds `hwnd` (itself when it is one);
// NULLHANDLE for the desktop and for a stale handle.
HWND topLevelOf(HWND hwnd);
// True while a session runs (WinInitialize without WinTerminate).
bool sessionRunning();
// True when a class of that name is registered in the running session.
bool classRegistered(PCSZ className);

// Posts the WM_COMMAND a pressed push button sends.
void postButtonCommand(HWND button, bool byMouse);

// The x and y a mouse message carries in mp1 (signed, window coordinates).
POINTL pointFrom(MPARAM mp1);

// One-pixel dotted outline inside r, every other pixel set.
void dottedRect(PresentationSpace& ps, const Rect& r, Color c);

// The letter a "~" marks in a control's text, lower-cased; 0 when none.
char mnemonicOf(std::string_view cp850);
char lowerCp850(char c);

}  // namespace platform::controls
