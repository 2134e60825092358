// The layer and a host of top-level windows in step (Backend rules H1 to
// H5). Outward, it describes each top-level window to the host and turns
// what the program does to one (moving, showing, restacking, activating,
// destroying it, opening a menu) into the host's requests. Inward, it
// records what the host did (where a window went, the focus, the stacking)
// and carries out its close requests, without asking the host again for
// what came from it. Nothing here runs unless the backend hosts top-level
// windows.
#pragma once

#include <map>

#include "platform/Platform.h"
#include "platform/backend/Backend.h"

namespace platform {

class Session;

class HostLink {
public:
    HostLink(Session& session, bool hosting) : session_(session), hosting_(hosting) {}

    bool hosting() const { return hosting_; }

    // --- what the layer did ---------------------------------------------------
    // A top-level window was made (after its WM_CREATE).
    void created(HWND topLevel);
    // A top-level window is about to go.
    void destroying(HWND topLevel);
    // The program changed a top-level window's rectangle, visibility or
    // place in the stacking (setWindowPos); `insertBehind` as given.
    void placed(HWND topLevel, bool rectChanged, bool shownChanged, bool restacked, HWND insertBehind);
    // A title, an enabled state or an owner may have changed: descriptions
    // that differ from what the host was given go to it again.
    void refreshDescriptions();
    // The layer made a top-level window active (Activation's raise step).
    // Asks the host, unless the host's own focus change caused it; false
    // when the caller should still raise it in the tree itself.
    void activated(HWND topLevel);

    // --- what the host did ----------------------------------------------------
    // Carries out a host event; false for an event that is input (mouse,
    // keys, Quit), which the message loop routes. A button press on a frame
    // disabled by its modal dialog activates the dialog, and is then routed
    // (and dropped) as usual.
    bool hostEvent(const InputEvent& e);

    // Title-bar drags (hosting::handOverMove).
    bool handOverMove(HWND frame, POINTL pointer);
    void cancelMove(HWND frame);

private:
    TopLevel describe(HWND topLevel) const;
    bool isOurs(HWND topLevel) const;
    // The window that a click on or activation of `topLevel` really means:
    // the modal dialog that disables it (its own, when that one is disabled
    // in turn), else the window itself.
    HWND modalFor(HWND topLevel) const;
    // Makes the dialog active instead of the owner the host focused or the
    // user clicked, asking the host to focus it.
    void activateInstead(HWND dialog);
    // Activates the window in the layer with its focus back where the host
    // took it from (else where activation puts it).
    void bringBack(HWND topLevel);
    void onConfigured(const InputEvent& e);
    void onFocusIn(HWND topLevel);
    void onFocusOut(HWND topLevel);
    void onRestacked(HWND topLevel, HWND sibling);
    void onClose(HWND topLevel);
    void keepMenusAbove();
    void updateGrab();

    Session& session_;
    bool hosting_;
    std::map<HWND, TopLevel> described_;  // what the host was last told
    std::map<HWND, HWND> savedFocus_;     // where the focus was in a frame the host took it from
    HWND hostFocused_ = NULLHANDLE;       // the window the host's focus change is activating
    HWND grab_ = NULLHANDLE;              // the menu holding the host's pointer grab
    bool applyingHost_ = false;           // carrying out the host's own change: no request back
};

}  // namespace platform
