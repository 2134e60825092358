// The keyboard of a dialog, as WinDefDlgProc handles it: Tab and Shift+Tab
// over the tab stops, arrows within a WS_GROUP group, Enter for the focused
// or default push button, Esc as a cancel command, and mnemonic letters.
#pragma once

#include <span>

#include "platform/Platform.h"

namespace platform {

class DialogNavigation {
public:
    // `items` in keyboard order. True when the key was the dialog's.
    static bool onChar(HWND dialog, std::span<const HWND> items, MPARAM mp1, MPARAM mp2);

    // The next (or previous) WS_TABSTOP item that can take the focus, going
    // round. `from` may be outside the list: the search then starts at the
    // first (or last) item. NULLHANDLE when there is none.
    static HWND nextTabStop(std::span<const HWND> items, HWND from, bool backwards);
    // The same within the group of `from`: a WS_GROUP item starts a group,
    // the next one ends it.
    static HWND nextInGroup(std::span<const HWND> items, HWND from, bool backwards);

    // Items that can have the focus: WS_VISIBLE, not disabled, not statics.
    static bool canFocus(HWND item);

    // Clicks a push button: focused one, else the BS_DEFAULT one. False
    // when there is neither.
    static bool pressDefault(std::span<const HWND> items);

private:
    static bool onMnemonic(std::span<const HWND> items, char letter);
};

}  // namespace platform
