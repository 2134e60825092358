/*
 * Turns one WM_CHAR into a focus move, a button click or a posted cancel command, working from the
 * dialog's item list in keyboard order. onChar is the way in: it sorts the key and hands it to the
 * tab, group, default button or mnemonic search. The searches walk handles and read styles afresh
 * on each call, so no state is kept between keys and a item hidden or disabled meanwhile is
 * skipped. A result of false tells the caller that the key is still free for other use.
 */
#include "platform/controls/DialogNavigation.h"

#include <cstddef>

#include "platform/controls/ControlSupport.h"
#include "platform/controls/EntryField.h"
#include "platform/controls/PushButton.h"
#include "platform/controls/StaticText.h"

namespace platform {

namespace {

// Gives -1 both for an absent window and for NULLHANDLE, so a caller can pass WinQueryFocus's
// result unchecked.
std::ptrdiff_t indexOf(std::span<const HWND> items, HWND h) {
    if (h == NULLHANDLE) return -1;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == h) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

bool has(HWND h, ULONG bits) {
    return (controls::windowStyle(h) & bits) != 0;
}

bool isButton(HWND h) {
    return controls::isClass(h, PushButton::kClassName);
}
bool isEntryField(HWND h) {
    return controls::isClass(h, EntryField::kClassName);
}

// Searches that find nothing return NULLHANDLE, which leaves the focus where it is.
void focus(HWND h) {
    if (h != NULLHANDLE) WinSetFocus(HWND_DESKTOP, h);
}

}  // namespace

// By the window's own style rather than its visibility on screen, so the
// first tab stop can be found while the dialog is still hidden.
bool DialogNavigation::canFocus(HWND item) {
    const ULONG style = controls::windowStyle(item);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED) && !controls::isClass(item, StaticText::kClassName);
}

HWND DialogNavigation::nextTabStop(std::span<const HWND> items, HWND from, bool backwards) {
    const auto n = static_cast<std::ptrdiff_t>(items.size());
    if (n == 0) return NULLHANDLE;
    std::ptrdiff_t i = indexOf(items, from);
    // A start outside the list is placed just beyond the end it will walk in from, so the first
    // step lands on item 0 or item n - 1.
    if (i < 0) i = backwards ? n : -1;
    for (std::ptrdiff_t step = 1; step <= n; ++step) {
        // The second "+ n) % n" is needed because % keeps the sign: from item 0 of 4 going back,
        // -1 % 4 is -1, which becomes 3. Step n comes back to the start itself, so a lone tab stop
        // is found again.
        const std::ptrdiff_t j = (((backwards ? i - step : i + step) % n) + n) % n;
        if (has(items[j], WS_TABSTOP) && canFocus(items[j])) return items[j];
    }
    return NULLHANDLE;
}

HWND DialogNavigation::nextInGroup(std::span<const HWND> items, HWND from, bool backwards) {
    const std::ptrdiff_t i = indexOf(items, from);
    if (i < 0) return NULLHANDLE;
    const auto n = static_cast<std::ptrdiff_t>(items.size());
    std::ptrdiff_t start = i;
    while (start > 0 && !has(items[start], WS_GROUP)) --start;
    // Starts after `from`, so that its own WS_GROUP style does not end the group it opens.
    std::ptrdiff_t end = i + 1;
    while (end < n && !has(items[end], WS_GROUP)) ++end;
    const std::ptrdiff_t len = end - start;
    for (std::ptrdiff_t step = 1; step < len; ++step) {
        // Going back is done as len - step forward, which keeps the sum from turning negative.
        // With a group at 2 to 4 and the focus on 3, the first step back gives 2 + (1 + 2) % 3 =
        // 2, the second 4.
        const std::ptrdiff_t j = start + (i - start + (backwards ? len - step : step)) % len;
        if (canFocus(items[j])) return items[j];
    }
    return NULLHANDLE;
}

bool DialogNavigation::pressDefault(std::span<const HWND> items) {
    const HWND focused = WinQueryFocus(HWND_DESKTOP);
    // The focused button must be in this dialog's list; it is clicked whether or not it has
    // BS_DEFAULT.
    if (indexOf(items, focused) >= 0 && isButton(focused)) {
        PushButton::click(focused);
        return true;
    }
    for (const HWND item : items) {
        if (isButton(item) && has(item, BS_DEFAULT) && canFocus(item)) {
            PushButton::click(item);
            return true;
        }
    }
    return false;
}

bool DialogNavigation::onMnemonic(std::span<const HWND> items, char letter) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const HWND item = items[i];
        // A match that cannot act, such as a disabled button, does not end the search: a later
        // item with the same letter still gets its turn.
        if (controls::mnemonicOf(controls::windowText(item)) != letter) continue;
        if (isButton(item) && canFocus(item)) {
            focus(item);
            PushButton::click(item);
            return true;
        }
        // A label's letter leads to the item it labels: the next one that
        // can take the focus.
        const ULONG style = controls::windowStyle(item);
        if (controls::isClass(item, StaticText::kClassName) && (style & SS_KINDMASK) == SS_TEXT &&
            (style & DT_MNEMONIC)) {
            for (std::size_t j = i + 1; j < items.size(); ++j) {
                if (canFocus(items[j])) {
                    focus(items[j]);
                    return true;
                }
            }
        }
    }
    return false;
}

bool DialogNavigation::onChar(HWND dialog, std::span<const HWND> items, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
    if (flags & KC_KEYUP) return false;
    const bool shift = flags & KC_SHIFT, alt = flags & KC_ALT, ctrl = flags & KC_CTRL;
    const HWND focused = WinQueryFocus(HWND_DESKTOP);

    // With Alt or Ctrl down these keys are not navigation and fall through to the character test
    // below.
    if ((flags & KC_VIRTUALKEY) && !alt && !ctrl) {
        switch (SHORT2FROMMP(mp2)) {
            case VK_TAB:
            case VK_BACKTAB:
                focus(nextTabStop(items, focused, shift || SHORT2FROMMP(mp2) == VK_BACKTAB));
                return true;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN: {
                // An entry field keeps its arrows even when it does not use them.
                if (isEntryField(focused)) return false;
                const USHORT vk = SHORT2FROMMP(mp2);
                focus(nextInGroup(items, focused, vk == VK_LEFT || vk == VK_UP));
                return true;
            }
            case VK_NEWLINE:
            case VK_ENTER:
                // Enter counts as the dialog's even when no button could be pressed, unlike the
                // mnemonics, whose result is passed on.
                pressDefault(items);
                return true;
            case VK_ESC:
                // Posted, not sent, so the command is handled after this key has been dealt with.
                WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL),
                           MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
                return true;
            default:
                return false;
        }
    }
    if ((flags & KC_CHAR) && !ctrl) {
        const char letter = controls::lowerCp850(static_cast<char>(SHORT1FROMMP(mp2) & 0xFF));
        // Plain letters are an entry field's own text; there only Alt
        // reaches the mnemonics.
        if (static_cast<unsigned char>(letter) > ' ' && (alt || !isEntryField(focused)))
            return onMnemonic(items, letter);
    }
    return false;
}

}  // namespace platform
