// The frame window class ("Frame"): the border, the frame controls named by
// the FCF_* flags (system menu, title bar, menu bar) laid out inside it, the
// client under them, and what a frame does on behalf of its client (erasing
// its background, passing on menu commands, turning Close into WM_CLOSE).
#pragma once

#include "platform/Platform.h"
#include "platform/wm/WindowExtra.h"

namespace platform {

class Frame {
public:
    static constexpr const char* kClassName = "Frame";

    static constexpr LONG kDialogBorder = 4;  // FS_DLGBORDER, each side
    static constexpr LONG kThinBorder = 1;    // FS_BORDER
    static constexpr LONG kTitleBarHeight = 20;
    static constexpr LONG kSysMenuWidth = 20;  // square, at the left of the title bar
    static constexpr LONG kMenuBarHeight = 20;
    // Where FCF_SHELLPOSITION puts a new frame: far enough in that a
    // 500 × 300 main window lies wholly on the desktop.
    static constexpr POINTL kDefaultShellPosition{70, 100};
    static constexpr POINTL kDefaultShellSize{320, 200};

    static MRESULT procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

    // The body of WinCreateStdWindow.
    static HWND createStandard(HWND parent, ULONG style, const ULONG* createFlags, PCSZ clientClass,
                               PCSZ title, ULONG clientStyle, ULONG idResources, HWND* clientOut);

    // Creates the frame controls that `flags` name (system menu, title bar
    // with `title`, the menu bar of menu `idMenu`) as children of `frame`;
    // those whose classes are not registered are left out.
    static void createControls(HWND frame, ULONG flags, PCSZ title, ULONG idMenu);

    // Where the frame controls and the client go in a frame of the given
    // style and size, in frame coordinates. An absent control gets an
    // empty rectangle; the client takes what the others leave.
    struct Layout {
        RECTL sysMenu{};
        RECTL titleBar{};
        RECTL menu{};
        RECTL client{};
    };
    static LONG borderWidth(ULONG frameStyle);
    static Layout computeLayout(ULONG frameStyle, LONG cx, LONG cy, bool hasSysMenu, bool hasTitleBar,
                                bool hasMenu);
    // Moves the FID_* children of a frame to their places.
    static void layout(HWND frame);

    // The FID_CLIENT child, or NULLHANDLE.
    static HWND client(HWND frame);

private:
    static MRESULT onPaint(HWND hwnd);
    static MRESULT onCommand(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    static MRESULT onSysCommand(HWND hwnd, MPARAM mp1);
    static MRESULT onChar(HWND hwnd, MPARAM mp1, MPARAM mp2);
    static MRESULT onSetWindowParams(HWND hwnd);
    static MRESULT onActivate(HWND hwnd);
    static void drawBorder(class PresentationSpace& ps, const struct Rect& full, ULONG frameStyle);
};

}  // namespace platform
