/*
 * Answers the questions controls and dialogs ask about a window by querying the window manager
 * afresh each time, so nothing is cached here. Commands and mouse points are packed and unpacked
 * in message parameters, and the mnemonic and dotted outline helpers serve the controls' look and
 * keys.
 */
#include "platform/controls/ControlSupport.h"

#include <algorithm>
#include <vector>

#include "platform/wm/WindowExtra.h"

namespace platform::controls {

ULONG windowStyle(HWND hwnd) {
    return WinQueryWindowULong(hwnd, QWL_STYLE);
}

std::string windowText(HWND hwnd) {
    const LONG length = WinQueryWindowTextLength(hwnd);
    if (length <= 0) return {};
    // The length leaves out the closing zero, so the buffer has one byte more; the count copied
    // decides what is returned.
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
    const LONG got = WinQueryWindowText(hwnd, static_cast<LONG>(buffer.size()), buffer.data());
    return std::string(buffer.data(), static_cast<std::size_t>(got > 0 ? got : 0));
}

const text::Font& windowFont(HWND hwnd) {
    return text::Font::fromPresParam(presParam(hwnd, PP_FONTNAMESIZE));
}

Rect windowRect(HWND hwnd) {
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    return r;
}

HWND notifyTarget(HWND hwnd) {
    const HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    return owner != NULLHANDLE ? owner : WinQueryWindow(hwnd, QW_PARENT);
}

bool hasFocus(HWND hwnd) {
    return hwnd != NULLHANDLE && WinQueryFocus(HWND_DESKTOP) == hwnd;
}

bool isClass(HWND hwnd, std::string_view className) {
    // One byte more than the name asked for, so a longer name cannot match.
    std::vector<char> buffer(className.size() + 2, '\0');
    const LONG n = WinQueryClassName(hwnd, static_cast<LONG>(buffer.size()), buffer.data());
    return std::string_view(buffer.data(), static_cast<std::size_t>(std::max<LONG>(n, 0))) == className;
}

HWND topLevelOf(HWND hwnd) {
    if (hwnd == HWND_DESKTOP || !WinIsWindow(0, hwnd)) return NULLHANDLE;
    // Climbs until the parent is the desktop or none, so hwnd ends as the last window below it.
    for (HWND parent = WinQueryWindow(hwnd, QW_PARENT); parent != HWND_DESKTOP && parent != NULLHANDLE;
         parent = WinQueryWindow(hwnd, QW_PARENT))
        hwnd = parent;
    return hwnd;
}

bool sessionRunning() {
    return WinQueryAnchorBlock(HWND_DESKTOP) != 0;
}

bool classRegistered(PCSZ className) {
    CLASSINFO info{};
    return WinQueryClassInfo(WinQueryAnchorBlock(HWND_DESKTOP), className, &info) != FALSE;
}

void postButtonCommand(HWND button, bool byMouse) {
    WinPostMsg(notifyTarget(button), WM_COMMAND,
               MPFROMSHORT(static_cast<USHORT>(WinQueryWindowUShortId(button))),
               MPFROM2SHORT(CMDSRC_PUSHBUTTON, byMouse ? TRUE : FALSE));
}

POINTL pointFrom(MPARAM mp1) {
    // The cast to SHORT keeps the sign: 0xFFFF becomes -1, a point just left of or below the
    // window.
    return {static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
}

void dottedRect(PresentationSpace& ps, const Rect& r, Color c) {
    if (r.width() < 1 || r.height() < 1) return;
    // The right and top edges are exclusive: a width of 5 from 0 sets x = 0, 2 and 4.
    const LONG right = r.xRight - 1, top = r.yTop - 1;
    for (LONG x = r.xLeft; x <= right; x += 2) {
        ps.line({x, r.yBottom}, {x, r.yBottom}, c);
        ps.line({x, top}, {x, top}, c);
    }
    for (LONG y = r.yBottom; y <= top; y += 2) {
        ps.line({r.xLeft, y}, {r.xLeft, y}, c);
        ps.line({right, y}, {right, y}, c);
    }
}

char lowerCp850(char c) {
    // Only A to Z change; accented CP850 letters stay as they are.
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    return c;
}

char mnemonicOf(std::string_view cp850) {
    const text::StrippedMnemonic s = text::stripMnemonic(cp850);
    // A mark with no letter after it counts as no mnemonic.
    if (s.mnemonic == std::string::npos || s.mnemonic >= s.text.size()) return 0;
    return lowerCp850(s.text[s.mnemonic]);
}

}  // namespace platform::controls
