// The windowing interface the program is written against: handles, messages,
// styles and the Win*/Gpi*/Dos* operations. Everything behind it lives in
// platform/ and is implemented by us; only platform/backend/ talks to SDL.
//
// Values given by the program's resources (style words, frame flag sums,
// message box style) are fixed; the single bits are derived from them. All
// other numeric values are our own choice.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Basic types
// ---------------------------------------------------------------------------
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using USHORT = std::uint16_t;
using SHORT = std::int16_t;
using UCHAR = std::uint8_t;
using CHAR = char;
using BOOL = ULONG;
using PSZ = char*;
using PCSZ = const char*;
using PVOID = void*;
using APIRET = ULONG;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Handles are 32-bit: a slot index in the low 16 bits and a generation count
// in the high 16, so a handle whose window is gone never names its successor.
using LHANDLE = ULONG;
using HWND = LHANDLE;
using HAB = LHANDLE;
using HMQ = LHANDLE;
using HPS = LHANDLE;
using HRGN = LHANDLE;
using HMODULE = LHANDLE;

inline constexpr LHANDLE NULLHANDLE = 0;

// Pseudo handles (never a real window's handle: real ones have a
// generation of at least 1).
inline constexpr HWND HWND_DESKTOP = 1;
inline constexpr HWND HWND_TOP = 3;
inline constexpr HWND HWND_BOTTOM = 4;

using MPARAM = void*;
using MRESULT = void*;

using PFNWP = MRESULT (*)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

struct POINTL {
    LONG x;
    LONG y;
};

// Inclusive-exclusive: xLeft/yBottom are inside, xRight/yTop are not.
struct RECTL {
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
};

// What WinQueryClassInfo tells of a registered class.
struct CLASSINFO {
    ULONG flClassStyle;
    PFNWP pfnWindowProc;
    ULONG cbWindowData;
};

struct QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
    ULONG reserved;
};

// ---------------------------------------------------------------------------
// Message parameter packing
// ---------------------------------------------------------------------------
inline MPARAM MPFROMLONG(ULONG l) {
    return reinterpret_cast<MPARAM>(static_cast<std::uintptr_t>(l));
}
inline MPARAM MPFROMP(const void* p) {
    return const_cast<void*>(p);
}
inline MPARAM MPFROMHWND(HWND h) {
    return MPFROMLONG(h);
}
inline MPARAM MPFROMSHORT(USHORT s) {
    return MPFROMLONG(s);
}
inline MPARAM MPFROM2SHORT(USHORT lo, USHORT hi) {
    return MPFROMLONG(static_cast<ULONG>(lo) | (static_cast<ULONG>(hi) << 16));
}
inline MPARAM MPVOID() {
    return nullptr;
}

inline ULONG LONGFROMMP(MPARAM mp) {
    return static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(mp));
}
inline USHORT SHORT1FROMMP(MPARAM mp) {
    return static_cast<USHORT>(LONGFROMMP(mp) & 0xFFFFu);
}
inline USHORT SHORT2FROMMP(MPARAM mp) {
    return static_cast<USHORT>(LONGFROMMP(mp) >> 16);
}
inline HWND HWNDFROMMP(MPARAM mp) {
    return LONGFROMMP(mp);
}
inline void* PVOIDFROMMP(MPARAM mp) {
    return mp;
}

inline MRESULT MRFROMLONG(ULONG l) {
    return reinterpret_cast<MRESULT>(static_cast<std::uintptr_t>(l));
}
inline MRESULT MRFROMSHORT(USHORT s) {
    return MRFROMLONG(s);
}
inline ULONG LONGFROMMR(MRESULT mr) {
    return static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(mr));
}
inline USHORT SHORT1FROMMR(MRESULT mr) {
    return static_cast<USHORT>(LONGFROMMR(mr) & 0xFFFFu);
}

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------
inline constexpr ULONG WM_NULL = 0x0000;
inline constexpr ULONG WM_CREATE = 0x0001;  // mp1 control data, mp2 unused
inline constexpr ULONG WM_DESTROY = 0x0002;
inline constexpr ULONG WM_ENABLE = 0x0004;  // mp1 TRUE when enabled
inline constexpr ULONG WM_SHOW = 0x0005;    // mp1 TRUE when shown
inline constexpr ULONG WM_MOVE = 0x0006;
inline constexpr ULONG WM_SIZE = 0x0007;  // mp2 new cx, cy (MPFROM2SHORT)
inline constexpr ULONG WM_ADJUSTWINDOWPOS = 0x0008;
inline constexpr ULONG WM_COMMAND = 0x0020;     // mp1 command id, mp2 source (CMDSRC_*, pointer flag)
inline constexpr ULONG WM_SYSCOMMAND = 0x0021;  // mp1 SC_* id
inline constexpr ULONG WM_HELP = 0x0022;        // mp1 item id
inline constexpr ULONG WM_PAINT = 0x0023;
inline constexpr ULONG WM_TIMER = 0x0024;
inline constexpr ULONG WM_CLOSE = 0x0029;
inline constexpr ULONG WM_QUIT = 0x002A;
inline constexpr ULONG WM_SETFOCUS = 0x000F;  // mp1 other window, mp2 TRUE when gaining
inline constexpr ULONG WM_ACTIVATE = 0x000D;  // mp1 TRUE when activated, mp2 the frame
inline constexpr ULONG WM_SETWINDOWPARAMS = 0x000B;
inline constexpr ULONG WM_CONTROL = 0x0030;          // mp1 MPFROM2SHORT(id, notify code), mp2 control data
inline constexpr ULONG WM_INITDLG = 0x003B;          // mp1 window that will get the focus, mp2 create params
inline constexpr ULONG WM_ERASEBACKGROUND = 0x004F;  // mp1 frame's HPS, mp2 pointer to the RECTL to erase
inline constexpr ULONG WM_MOUSEMOVE = 0x0070;        // mp1 MPFROM2SHORT(x, y) window-relative
inline constexpr ULONG WM_BUTTON1DOWN = 0x0071;
inline constexpr ULONG WM_BUTTON1UP = 0x0072;
inline constexpr ULONG WM_BUTTON1DBLCLK = 0x0073;
inline constexpr ULONG WM_CHAR = 0x007A;  // see KC_* below
inline constexpr ULONG WM_MENUSELECT = 0x0080;
inline constexpr ULONG WM_MENUEND = 0x0081;
// Private range for platform-internal messages between frames and controls.
inline constexpr ULONG WM_USER = 0x1000;

// WM_CHAR parameters:
//   mp1: low 16 bits KC_* flags, bits 16..23 repeat count, bits 24..31 scan code
//   mp2: low 16 bits character (code page 850 byte), high 16 bits VK_* code
inline constexpr USHORT KC_CHAR = 0x0001;
inline constexpr USHORT KC_VIRTUALKEY = 0x0002;
inline constexpr USHORT KC_SCANCODE = 0x0004;
inline constexpr USHORT KC_SHIFT = 0x0008;
inline constexpr USHORT KC_CTRL = 0x0010;
inline constexpr USHORT KC_ALT = 0x0020;
inline constexpr USHORT KC_KEYUP = 0x0040;

inline constexpr USHORT VK_NONE = 0x00;
inline constexpr USHORT VK_BACKSPACE = 0x05;
inline constexpr USHORT VK_TAB = 0x06;
inline constexpr USHORT VK_BACKTAB = 0x07;
inline constexpr USHORT VK_NEWLINE = 0x08;  // main Enter
inline constexpr USHORT VK_SHIFT = 0x09;
inline constexpr USHORT VK_CTRL = 0x0A;
inline constexpr USHORT VK_ALT = 0x0B;
inline constexpr USHORT VK_ESC = 0x0F;
inline constexpr USHORT VK_SPACE = 0x10;
inline constexpr USHORT VK_PAGEUP = 0x11;
inline constexpr USHORT VK_PAGEDOWN = 0x12;
inline constexpr USHORT VK_END = 0x13;
inline constexpr USHORT VK_HOME = 0x14;
inline constexpr USHORT VK_LEFT = 0x15;
inline constexpr USHORT VK_UP = 0x16;
inline constexpr USHORT VK_RIGHT = 0x17;
inline constexpr USHORT VK_DOWN = 0x18;
inline constexpr USHORT VK_INSERT = 0x1A;
inline constexpr USHORT VK_DELETE = 0x1B;
inline constexpr USHORT VK_ENTER = 0x1E;  // numeric keypad Enter
inline constexpr USHORT VK_F1 = 0x20;
inline constexpr USHORT VK_F4 = 0x23;
inline constexpr USHORT VK_F10 = 0x29;

// WM_COMMAND mp2 low word: where the command came from.
inline constexpr USHORT CMDSRC_PUSHBUTTON = 1;
inline constexpr USHORT CMDSRC_MENU = 2;
inline constexpr USHORT CMDSRC_ACCELERATOR = 3;
inline constexpr USHORT CMDSRC_OTHER = 0;

// System commands (WM_SYSCOMMAND mp1).
inline constexpr USHORT SC_SIZE = 0x8000;
inline constexpr USHORT SC_MOVE = 0x8001;
inline constexpr USHORT SC_MINIMIZE = 0x8002;
inline constexpr USHORT SC_MAXIMIZE = 0x8003;
inline constexpr USHORT SC_CLOSE = 0x8004;
inline constexpr USHORT SC_RESTORE = 0x8008;

// ---------------------------------------------------------------------------
// Window styles (high word common, low word per class)
// ---------------------------------------------------------------------------
inline constexpr ULONG WS_VISIBLE = 0x80000000;
inline constexpr ULONG WS_DISABLED = 0x40000000;
inline constexpr ULONG WS_CLIPCHILDREN = 0x20000000;
inline constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
inline constexpr ULONG WS_PARENTCLIP = 0x08000000;
inline constexpr ULONG WS_SAVEBITS = 0x04000000;
inline constexpr ULONG WS_GROUP = 0x00010000;
inline constexpr ULONG WS_TABSTOP = 0x00020000;

// Frame styles.
inline constexpr ULONG FS_ICON = 0x00000001;
inline constexpr ULONG FS_ACCELTABLE = 0x00000002;
inline constexpr ULONG FS_SHELLPOSITION = 0x00000004;
inline constexpr ULONG FS_DLGBORDER = 0x00000080;
inline constexpr ULONG FS_BORDER = 0x00000100;

// Frame creation flags.
inline constexpr ULONG FCF_TITLEBAR = 0x00000001;
inline constexpr ULONG FCF_SYSMENU = 0x00000002;
inline constexpr ULONG FCF_MENU = 0x00000004;
inline constexpr ULONG FCF_DLGBORDER = 0x00000100;
inline constexpr ULONG FCF_BORDER = 0x00000200;
inline constexpr ULONG FCF_SHELLPOSITION = 0x00000400;
inline constexpr ULONG FCF_NOBYTEALIGN = 0x00001000;

// Class styles.
inline constexpr ULONG CS_SIZEREDRAW = 0x00000004;

// Entry field styles.
inline constexpr ULONG ES_LEFT = 0x00000000;
inline constexpr ULONG ES_AUTOSCROLL = 0x00000004;
inline constexpr ULONG ES_MARGIN = 0x00000008;
inline constexpr ULONG ES_READONLY = 0x00000020;

// Static styles: the kind in the low bits, DT_* alignment above.
inline constexpr ULONG SS_TEXT = 0x00000001;
inline constexpr ULONG SS_ICON = 0x00000003;
inline constexpr ULONG SS_FGNDFRAME = 0x00000008;
inline constexpr ULONG SS_KINDMASK = 0x0000000F;

// Text drawing flags.
inline constexpr ULONG DT_LEFT = 0x00000000;
inline constexpr ULONG DT_TOP = 0x00000000;
inline constexpr ULONG DT_CENTER = 0x00000100;
inline constexpr ULONG DT_RIGHT = 0x00000200;
inline constexpr ULONG DT_VCENTER = 0x00000400;
inline constexpr ULONG DT_BOTTOM = 0x00000800;
inline constexpr ULONG DT_MNEMONIC = 0x00002000;
inline constexpr ULONG DT_WORDBREAK = 0x00004000;

// Push button styles.
inline constexpr ULONG BS_PUSHBUTTON = 0x00000000;
inline constexpr ULONG BS_DEFAULT = 0x00000400;

// Menu item styles.
inline constexpr USHORT MIS_TEXT = 0x0001;
inline constexpr USHORT MIS_SEPARATOR = 0x0004;
inline constexpr USHORT MIS_SUBMENU = 0x0010;
inline constexpr USHORT MIS_HELP = 0x0080;
// Menu item attributes.
inline constexpr USHORT MIA_DISABLED = 0x4000;

// ---------------------------------------------------------------------------
// Positioning
// ---------------------------------------------------------------------------
inline constexpr ULONG SWP_SIZE = 0x0001;
inline constexpr ULONG SWP_MOVE = 0x0002;
inline constexpr ULONG SWP_ZORDER = 0x0004;
inline constexpr ULONG SWP_SHOW = 0x0008;
inline constexpr ULONG SWP_HIDE = 0x0010;
inline constexpr ULONG SWP_ACTIVATE = 0x0080;

// WinQueryWindow relations.
inline constexpr LONG QW_NEXT = 0;    // next lower sibling
inline constexpr LONG QW_PREV = 1;    // next higher sibling
inline constexpr LONG QW_TOP = 2;     // topmost child
inline constexpr LONG QW_BOTTOM = 3;  // bottommost child
inline constexpr LONG QW_OWNER = 4;
inline constexpr LONG QW_PARENT = 5;

// WinQueryWindowULong indexes.
inline constexpr LONG QWL_STYLE = -2;  // the style word (WS_* and the class's own bits)

// Frame control ids.
inline constexpr ULONG FID_SYSMENU = 0x8002;
inline constexpr ULONG FID_TITLEBAR = 0x8003;
inline constexpr ULONG FID_MENU = 0x8005;
inline constexpr ULONG FID_CLIENT = 0x8008;

// ---------------------------------------------------------------------------
// Dialogs and message boxes
// ---------------------------------------------------------------------------
inline constexpr ULONG DID_OK = 1;
inline constexpr ULONG DID_CANCEL = 2;
inline constexpr ULONG DID_ERROR = 0xFFFF;

inline constexpr ULONG MB_OK = 0x0000;
inline constexpr ULONG MB_OKCANCEL = 0x0001;
inline constexpr ULONG MB_YESNO = 0x0004;
inline constexpr ULONG MB_ICONQUESTION = 0x0010;
inline constexpr ULONG MB_APPLMODAL = 0x0000;

inline constexpr ULONG MBID_OK = 1;
inline constexpr ULONG MBID_CANCEL = 2;
inline constexpr ULONG MBID_YES = 6;
inline constexpr ULONG MBID_NO = 7;
inline constexpr ULONG MBID_ERROR = 0xFFFF;

// Presentation parameters.
inline constexpr ULONG PP_FONTNAMESIZE = 1;

// WinPeekMsg options.
inline constexpr ULONG PM_NOREMOVE = 0;
inline constexpr ULONG PM_REMOVE = 1;

// DosBeep results.
inline constexpr APIRET NO_ERROR = 0;
inline constexpr APIRET ERROR_INVALID_FREQUENCY = 395;

// ---------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------
HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);

BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);
// FALSE, and *pClassInfo untouched, for a name no class is registered under or a null argument.
BOOL WinQueryClassInfo(HAB hab, PCSZ pszClassName, CLASSINFO* pClassInfo);

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                     PVOID pPresParams);
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, ULONG* pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG styleClient, HMODULE hmod, ULONG idResources, HWND* phwndClient);
BOOL WinDestroyWindow(HWND hwnd);
// Replaces the window's procedure and returns the previous one (null for a stale handle).
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
BOOL WinIsWindow(HAB hab, HWND hwnd);

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
BOOL WinIsWindowVisible(HWND hwnd);
BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowEnabled(HWND hwnd);
BOOL WinQueryWindowRect(HWND hwnd, RECTL* prcl);  // in the window's own coordinates
HWND WinQueryWindow(HWND hwnd, LONG cmd);
BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, POINTL* pptl, LONG cwpt);

HWND WinWindowFromID(HWND hwndParent, ULONG id);
ULONG WinQueryWindowUShortId(HWND hwnd);           // the window's id
ULONG WinQueryWindowULong(HWND hwnd, LONG index);  // QWL_STYLE; 0 for a stale handle or another index
HAB WinQueryAnchorBlock(HWND hwnd);  // the anchor block of the session the window lives in; 0 when none
// Writes at most cchMax-1 characters of the class name and a zero; returns how many.
LONG WinQueryClassName(HWND hwnd, LONG cchMax, PSZ pch);
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PSZ pchBuffer);  // writes at most cch-1 chars + zero
LONG WinQueryWindowTextLength(HWND hwnd);
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);

BOOL WinSetFocus(HWND hwndDesktop, HWND hwndFocus);
HWND WinQueryFocus(HWND hwndDesktop);
HWND WinQueryActiveWindow(HWND hwndDesktop);
BOOL WinSetCapture(HWND hwndDesktop, HWND hwnd);  // NULLHANDLE releases
HWND WinQueryCapture(HWND hwndDesktop);

BOOL WinGetMsg(HAB hab, QMSG* pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
BOOL WinPeekMsg(HAB hab, QMSG* pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast, ULONG fl);
MRESULT WinDispatchMsg(HAB hab, const QMSG* pqmsg);
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
MRESULT WinDefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle);

BOOL WinInvalidateRegion(HWND hwnd, HRGN hrgn, BOOL fIncludeChildren);
BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);
BOOL WinValidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);
HPS WinBeginPaint(HWND hwnd, HPS hps, RECTL* prclPaint);
BOOL WinEndPaint(HPS hps);

inline constexpr LONG GPI_ERROR = 0;
inline constexpr LONG GPI_OK = 1;

BOOL GpiMove(HPS hps, const POINTL* pptl);
LONG GpiPolyLine(HPS hps, LONG lCount, const POINTL* aptlPoints);

APIRET DosBeep(ULONG ulFrequency, ULONG ulDuration);
