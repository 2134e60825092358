/*
 * Turns a dialog template into a frame with child controls and runs it modally. WinDlgBox builds
 * the windows, puts a Dialog object on the stack and calls run(), which sends WM_INITDLG, shows
 * the frame and dispatches messages until the dialog is dismissed or its frame is gone. Running
 * dialogs form a list from innermost_ through outer_, by which WinDismissDlg and the key handling
 * get from a frame handle to its object. Dismissing only records the result and hides the frame;
 * run() destroys it afterwards.
 */
#include "platform/controls/Dialog.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/controls/ControlSupport.h"
#include "platform/controls/DialogNavigation.h"
#include "platform/controls/EntryField.h"
#include "platform/controls/Frame.h"
#include "platform/controls/IconStatic.h"
#include "platform/controls/PushButton.h"
#include "platform/controls/StaticText.h"
#include "platform/controls/SysMenu.h"
#include "platform/controls/TitleBar.h"

namespace platform {

// Head of the list of live Dialog objects, the newest first; null when there are none.
Dialog* Dialog::innermost_ = nullptr;

namespace {

// Positions beyond this are clamped by the window manager anyway.
constexpr std::int64_t kMaxCoordinate = 32767;

LONG clampToLong(std::int64_t v) {
    return static_cast<LONG>(std::clamp<std::int64_t>(v, -kMaxCoordinate, kMaxCoordinate));
}

const char* classFor(DialogItemKind kind) {
    switch (kind) {
        case DialogItemKind::EntryField:
            return EntryField::kClassName;
        case DialogItemKind::Static:
            return StaticText::kClassName;
        case DialogItemKind::PushButton:
            return PushButton::kClassName;
        case DialogItemKind::Frame:
            return nullptr;
    }
    return nullptr;
}

// The window an item's rectangle becomes: entry fields with a margin grow
// round it, icons take the icon's size from their lower-left corner.
RECTL windowRectFor(const DialogItemTemplate& item) {
    // The template's rectangle in pixels; only entry fields and icons depart from it below.
    RECTL r = Dialog::itemRect(item);
    if (item.kind == DialogItemKind::EntryField) return EntryField::outerRect(r, item.style);
    if (item.kind == DialogItemKind::Static && (item.style & SS_KINDMASK) == SS_ICON)
        return {r.xLeft, r.yBottom, r.xLeft + IconStatic::kSize, r.yBottom + IconStatic::kSize};
    return r;
}

}  // namespace

LONG Dialog::unitsToPixelsX(LONG units) {
    // Multiplied in 64 bits so that a large value cannot overflow before it is clamped. The
    // division drops the fraction: 5 units give 7 pixels.
    return clampToLong(static_cast<std::int64_t>(units) * 3 / 2);
}
LONG Dialog::unitsToPixelsY(LONG units) {
    return clampToLong(static_cast<std::int64_t>(units) * 2);
}

RECTL Dialog::itemRect(const DialogItemTemplate& item) {
    const LONG x = unitsToPixelsX(item.x), y = unitsToPixelsY(item.y);
    // A negative size counts as zero, so the rectangle never turns inside out.
    const LONG cx = unitsToPixelsX(std::max<LONG>(item.cx, 0)),
               cy = unitsToPixelsY(std::max<LONG>(item.cy, 0));
    // Position and size are converted apart and then added, so rounding can differ from converting
    // the far edge: x = 5 and cx = 5 end at 7 + 7 = 14, while 10 units make 15.
    return {x, y, clampToLong(std::int64_t{x} + cx), clampToLong(std::int64_t{y} + cy)};
}

HWND Dialog::createFrame(HWND parent, HWND owner, const DialogItemTemplate& frame, const RECTL& rect) {
    // Created hidden whatever the template says: run() shows the frame once WM_INITDLG has been
    // handled.
    ULONG style = frame.style & ~WS_VISIBLE;
    if (frame.frameFlags & FCF_DLGBORDER) style |= FS_DLGBORDER;
    if (frame.frameFlags & FCF_BORDER) style |= FS_BORDER;

    const HWND hwnd = WinCreateWindow(
        parent == NULLHANDLE ? HWND_DESKTOP : parent, Frame::kClassName, frame.text.c_str(), style,
        rect.xLeft, rect.yBottom, rect.xRight - rect.xLeft, rect.yTop - rect.yBottom, owner, HWND_TOP,
        frame.id, nullptr,
        frame.presParams.empty() ? nullptr : const_cast<std::vector<PresParam>*>(&frame.presParams));
    if (!hwnd) return NULLHANDLE;

    // Dialog templates name no menu.
    Frame::createControls(hwnd, frame.frameFlags & ~FCF_MENU, frame.text.c_str(), 0);
    Frame::layout(hwnd);
    // The handle is checked again, since the frame may have gone while its controls were made and
    // laid out.
    return WinIsWindow(0, hwnd) ? hwnd : NULLHANDLE;
}

std::optional<Dialog::Built> Dialog::build(HWND parent, HWND owner, PFNWP procedure,
                                           const DialogTemplate& t) {
    Built built;
    built.frame = createFrame(parent, owner, t.frame, itemRect(t.frame));
    if (!built.frame) return std::nullopt;
    // Without a procedure of its own a dialog gets the default handling,
    // under which its push buttons dismiss it.
    WinSubclassWindow(built.frame, procedure ? procedure : &WinDefDlgProc);

    for (const DialogItemTemplate& item : t.items) {
        const char* cls = classFor(item.kind);
        if (!cls) continue;
        const RECTL r = windowRectFor(item);
        // Siblings above a window cut it out of its parent's picture, and a
        // frame rectangle encloses other items: frame rectangles go to the
        // bottom, everything else stacks in template order above them.
        const bool frameRect =
            item.kind == DialogItemKind::Static && (item.style & SS_KINDMASK) == SS_FGNDFRAME;
        const HWND h = WinCreateWindow(
            built.frame, cls, item.text.c_str(), item.style, r.xLeft, r.yBottom, r.xRight - r.xLeft,
            r.yTop - r.yBottom, built.frame, frameRect ? HWND_BOTTOM : HWND_TOP, item.id, nullptr,
            item.presParams.empty() ? nullptr : const_cast<std::vector<PresParam>*>(&item.presParams));
        // An item whose window could not be created is left out, and the dialog is built without
        // it.
        if (h) built.items.push_back(h);
    }
    return built;
}

Dialog::Dialog(HWND frame, HWND owner, std::vector<HWND> items)
    : frame_(frame), owner_(owner), items_(std::move(items)), outer_(innermost_) {
    innermost_ = this;
}

Dialog::~Dialog() {
    // Walks the links rather than the objects, so that removing the head and removing one further
    // out are the same assignment.
    for (Dialog** link = &innermost_; *link; link = &(*link)->outer_) {
        if (*link == this) {
            *link = outer_;
            break;
        }
    }
}

Dialog* Dialog::find(HWND frame) {
    if (frame == NULLHANDLE) return nullptr;
    for (Dialog* d = innermost_; d; d = d->outer_)
        if (d->frame_ == frame) return d;
    return nullptr;
}

HWND Dialog::firstTabStop() const {
    return DialogNavigation::nextTabStop(items_, NULLHANDLE, false);
}

void Dialog::dismiss(ULONG result) {
    // Callable from inside a handler, as the frame stays alive until the loop in run() sees the
    // flag. A second call replaces the first result.
    result_ = result;
    dismissed_ = true;
    WinShowWindow(frame_, FALSE);
}

MRESULT Dialog::frameProcedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return Frame::procedure(hwnd, msg, mp1, mp2);
}

MRESULT Dialog::onChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    const Dialog* d = find(hwnd);
    // Navigation sees the key first; what it does not take, and any key for a frame with no Dialog
    // object, goes to the frame.
    if (d && DialogNavigation::onChar(hwnd, d->items(), mp1, mp2)) return MRFROMLONG(TRUE);
    return frameProcedure(hwnd, WM_CHAR, mp1, mp2);
}

// Runs the dialog to its end and returns the dismissal result, DID_ERROR if the frame vanished
// undismissed, or onQuit if WM_QUIT came first. The frame no longer exists after a full run.
ULONG Dialog::run(PVOID createParams, ULONG onQuit) {
    // Whoever had the focus gets it back when the dialog is gone.
    const HWND focusBefore = WinQueryFocus(HWND_DESKTOP);
    // Offered to the procedure with WM_INITDLG; a nonzero answer means it has set the focus
    // itself, and the focus is then left alone below.
    const HWND firstFocus = firstTabStop();
    const bool tookFocus =
        LONGFROMMR(WinSendMsg(frame_, WM_INITDLG, MPFROMHWND(firstFocus), createParams)) != 0;

    const HAB hab = WinQueryAnchorBlock(frame_);
    if (!hab) return dismissed_ ? result_ : DID_ERROR;

    // The owner's frame takes no input while the dialog runs; one that was
    // disabled already (by an outer dialog) stays as it was.
    const HWND dialogFrame = controls::topLevelOf(frame_);
    HWND ownerFrame = owner_ != HWND_DESKTOP ? controls::topLevelOf(owner_) : NULLHANDLE;
    // A dialog lying inside its owner's top-level window must not disable that window, or it would
    // take its own input away.
    if (ownerFrame == dialogFrame) ownerFrame = NULLHANDLE;
    const bool disabledOwner = ownerFrame != NULLHANDLE && WinIsWindowEnabled(ownerFrame);
    if (disabledOwner) WinEnableWindow(ownerFrame, FALSE);

    // WM_INITDLG may already have dismissed the dialog; then it is never shown and the loop below
    // does not start.
    if (!dismissed_) {
        WinSetWindowPos(frame_, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
        // Once more when a procedure answering the activation handed it on.
        if (dialogFrame == frame_ && WinQueryActiveWindow(HWND_DESKTOP) != frame_)
            WinSetWindowPos(frame_, NULLHANDLE, 0, 0, 0, 0, SWP_ACTIVATE);
        if (!tookFocus) WinSetFocus(HWND_DESKTOP, firstFocus != NULLHANDLE ? firstFocus : frame_);
    }

    bool quit = false;
    QMSG q{};
    while (!dismissed_ && WinIsWindow(hab, frame_)) {
        // Takes messages for every window of the thread, not just the dialog's, so other windows
        // go on painting. FALSE means WM_QUIT.
        if (!WinGetMsg(hab, &q, NULLHANDLE, 0, 0)) {
            quit = true;
            break;
        }
        WinDispatchMsg(hab, &q);
    }

    ULONG result = dismissed_ ? result_ : DID_ERROR;
    if (quit) {
        if (!dismissed_) result = onQuit;
        // This loop consumed the WM_QUIT, so it is posted again with its parameters for the loop
        // outside, which has to end too.
        WinPostMsg(NULLHANDLE, WM_QUIT, q.mp1, q.mp2);
    }
    // Enabled again before the dialog goes, so the activation can return to it.
    if (disabledOwner) WinEnableWindow(ownerFrame, TRUE);
    WinDestroyWindow(frame_);
    // The earlier focus window may have been destroyed, hidden or disabled meanwhile; then the
    // focus is not forced back.
    if (focusBefore != NULLHANDLE && WinIsWindowVisible(focusBefore) && WinIsWindowEnabled(focusBefore))
        WinSetFocus(HWND_DESKTOP, focusBefore);
    return result;
}

}  // namespace platform

// --- the operations ------------------------------------------------------------------

using platform::Dialog;

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE, ULONG idDlg,
                PVOID pCreateParams) {
    if (!platform::controls::sessionRunning()) return DID_ERROR;
    const platform::DialogTemplate* t = platform::ResourceRegistry::instance().dialog(idDlg);
    if (!t) return DID_ERROR;
    std::optional<Dialog::Built> built = Dialog::build(hwndParent, hwndOwner, pfnDlgProc, *t);
    if (!built) return DID_ERROR;
    // The object exists only from here on, so messages sent while the windows were being built
    // find no Dialog, and WinDismissDlg answers FALSE to them.
    Dialog dialog(built->frame, hwndOwner, std::move(built->items));
    return dialog.run(pCreateParams, DID_CANCEL);
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) {
    Dialog* d = Dialog::find(hwndDlg);
    if (!d) return FALSE;
    d->dismiss(usResult);
    return TRUE;
}

MRESULT WinDefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG:
            return MRFROMLONG(FALSE);  // the platform gives the focus
        case WM_COMMAND:
            // The command's id becomes the dialog's result: a push button with id 1 makes
            // WinDlgBox return 1.
            WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
            return MRFROMLONG(0);
        case WM_CLOSE:
            WinDismissDlg(hwnd, DID_CANCEL);
            return MRFROMLONG(0);
        case WM_CHAR:
            return Dialog::onChar(hwnd, mp1, mp2);
        default:
            return Dialog::frameProcedure(hwnd, msg, mp1, mp2);
    }
}
