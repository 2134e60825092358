// The real window on an X server, spoken to directly through XCB: the
// desktop in one host window at a whole scale, the server's
// keyboard through XKB (XcbKeyboard), the CLIPBOARD selection, beeps through
// ALSA (AlsaBeeper). Keeps every rule of Backend.h; what follows is how.
//
//  * Picture. The window's background is a server-side pixmap of the
//    window's size that holds the last frame presented, at the viewport's
//    scale and place, black round it. Presenting puts the changed
//    rectangles into the pixmap and clears those areas of the window, which
//    the server then repaints from the pixmap; an uncovered window is
//    repainted by the server itself, so there are no Expose events to answer
//    and no second copy of the frame in the program. The window is mapped at
//    the first present, with the frame already in place. What is put: each
//    32 × 32 tile of a changed rectangle that is all one colour becomes a
//    rectangle the server fills; runs of the other tiles go as pixels,
//    through a 512 KB MIT-SHM segment where the server can share memory,
//    else in plain requests of at most 256 KB. When the window is resized,
//    the last frame is read back from the old pixmap (in strips of at most
//    4 MB) and put at the new scale, which is never more than the screen
//    can show.
//  * Start-up. One connection, every atom asked for in one batch, the
//    usable area (_NET_WORKAREA) when a window manager publishes one; the
//    keyboard map is read, and the XKB libraries opened, only after the first
//    frame has been sent (key events wait in the queue meanwhile), the
//    compose table only at the first dead key.
//  * Waiting. waitEvents blocks in poll() on the connection (and on a
//    signalfd for SIGINT and SIGTERM) with no time-out, after closing the
//    sound device. Clipboard requests are answered while it waits.
//  * Quit. WM_DELETE_WINDOW, the window destroyed from outside, the
//    connection lost, SIGINT or SIGTERM: one Quit event. Nothing is written
//    on stderr (XCB reports errors as events, which are dropped).
//  * Clipboard. Owned by the program after setClipboardText; offered as
//    UTF8_STRING, STRING (Latin-1) and TEXT, large texts in INCR chunks
//    (each within the server's request limit). At most 4 INCR transfers are
//    open at once, the oldest dropped for a fifth; one is also dropped when
//    its requestor's window is destroyed or it has taken no chunk for 10 s.
//    A request that names the program's own window as requestor is refused.
//    Reading asks the owner for UTF8_STRING, then, only if that is refused,
//    STRING, accepting INCR; each answer must come within 2 s and the whole
//    paste within 5 s, else nothing is pasted (never a cut text, except at
//    the 16 MB that are taken at most).
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/AlsaBeeper.h"
#include "platform/backend/Backend.h"
#include "platform/backend/InputNormaliser.h"
#include "platform/backend/Viewport.h"
#include "platform/graphics/Icon.h"

namespace platform {

class XcbKeyboard;
class XcbTopLevelHost;

class XcbBackend final : public Backend {
public:
    // Null when no X server can be reached (DISPLAY unset or wrong) or its
    // screen is not a 24- or 32-bit true-colour one. `desktop` sizes the
    // window, which exists before the first frame: the size of the surface
    // that will be presented, 1..32767 each way. `icon`, when given, is what
    // the window manager shows for the window; it must outlive the backend.
    static std::unique_ptr<Backend> create(DesktopSize desktop, const IconTemplate* icon = nullptr);
    // How the program's windows go on the screen, and the launch to end.
    struct Options {
        const IconTemplate* icon = nullptr;
        // Each top-level window an X window of its own when a window manager
        // runs (XcbTopLevelHost); else, and when false, the boxed desktop.
        bool hostWhenManaged = false;
        std::optional<int> scale;  // hosting: the scale asked for, else the largest that fits
        // DESKTOP_STARTUP_ID: ended ("remove") once the main window is mapped.
        std::string startupId;
    };
    static std::unique_ptr<Backend> create(DesktopSize desktop, Options options);
    ~XcbBackend() override;

    XcbBackend(const XcbBackend&) = delete;
    XcbBackend& operator=(const XcbBackend&) = delete;

    void pollEvents(std::vector<InputEvent>& out) override;
    bool waitEvents(std::vector<InputEvent>& out) override;
    void present(const Surface& desktop, std::span<const RECTL> dirty) override;
    void beep(ULONG hz, ULONG ms) override;
    std::string clipboardText() override;
    void setClipboardText(std::string_view cp850) override;
    ULONG nowMs() override;

    DesktopSize offeredDesktop(DesktopSize boxed) const override;
    bool hostsTopLevels() const override { return host_ != nullptr; }
    void createTopLevel(const TopLevel& description) override;
    void updateTopLevel(const TopLevel& description) override;
    void configureTopLevel(HWND window, const RECTL& rect) override;
    void showTopLevel(HWND window, bool shown) override;
    void restackTopLevel(HWND window, HWND insertBehind) override;
    void activateTopLevel(HWND window) override;
    void destroyTopLevel(HWND window) override;
    void presentTopLevel(HWND window, const Surface& pixels, std::span<const RECTL> dirty) override;
    bool beginHostMove(HWND window, POINTL pointer) override;
    void cancelHostMove(HWND window) override;
    void grabPointer(HWND menu) override;

    // For tests: the host of top-level windows (null: the boxed desktop).
    const XcbTopLevelHost* topLevelHost() const { return host_.get(); }
    // For tests: the host window, and where the desktop lies in it.
    std::uint32_t window() const { return window_; }
    const Viewport& viewport() const { return viewport_; }
    bool keyboardLoaded() const { return keyboard_ != nullptr; }
    const AlsaBeeper& beeper() const { return beeper_; }
    std::size_t openTransfers() const;  // INCR transfers to others not finished yet
    std::size_t eventsSetAside() const { return setAside_.size(); }

    // How a desktop colour (0x00RRGGBB) is stored in a pixel of a 32-bit
    // true-colour visual with the given channel masks, in the server's byte
    // order (`swap` when it is not the host's).
    struct PixelFormat {
        std::uint32_t redMask = 0xFF0000, greenMask = 0xFF00, blueMask = 0xFF;
        bool swap = false;
        std::uint32_t pack(std::uint32_t rgb) const;
        bool identity() const {
            return redMask == 0xFF0000 && greenMask == 0xFF00 && blueMask == 0xFF && !swap;
        }
    };

private:
    enum Atom : int {
        WmProtocols,
        WmDeleteWindow,
        NetWmName,
        NetWmIcon,
        NetWmPid,
        NetWorkarea,
        Utf8String,
        Clipboard,
        Targets,
        Incr,
        Text,
        Timestamp,
        Transfer,  // our own property that selections are converted into
        NetStartupId,
        AtomCount,
    };
    struct OutgoingTransfer;  // a large clipboard text sent in INCR chunks

    XcbBackend(xcb_connection_t* connection, int screen, DesktopSize desktop);
    bool setUp();
    // The window manager's host of top-level windows, when one runs.
    bool setUpHost(const xcb_screen_t* screen);
    // SIGINT and SIGTERM through a signalfd, read with the connection.
    void setUpSignals();
    void setProperties();
    void loadKeyboard();

    // One event from the server; appends what the program gets of it.
    void handle(xcb_generic_event_t* event, std::vector<InputEvent>& out);
    void handleKey(const void* event, bool down, std::vector<InputEvent>& out);
    // A button or motion event on a hosted top-level window (or held by a grab).
    void handleHostedPointer(const xcb_generic_event_t* event, std::vector<InputEvent>& out);
    void handleResize(int width, int height);
    // The frame shown at `old`, read back from the pixmap; none when the
    // server does not give it.
    std::optional<Surface> readBackFrame(const Viewport& old);
    void sendQuit(std::vector<InputEvent>& out);
    // Reads what the signalfd holds; whether SIGINT or SIGTERM came.
    bool takeSignals();
    // The next event: those set aside while waiting for the clipboard first.
    xcb_generic_event_t* nextEvent();

    // Puts desktop rectangles of the surface into the pixmap; `pack` gives
    // the server's pixel value of a desktop colour.
    void putRects(const Surface& desktop, std::span<const RECTL> rects);
    template <typename Pack>
    void putPixels(const Surface& desktop, const RECTL& clipped, Pack pack);
    // The shared image of the viewport's size (MIT-SHM); false when the
    // server cannot share memory with us.
    bool createShm();
    void destroyShm();
    // Waits until the server has read what was put from the segment, which
    // may then be written again from its start.
    void syncShm();
    void clearWindow(const Viewport::HostRect& area);
    void fillPixmapBlack();

    // Clipboard.
    // Asks the server whether our window owns CLIPBOARD.
    bool serverNamesUsOwner();
    void answerSelectionRequest(const void* event);
    void startTransfer(std::uint32_t requestor, std::uint32_t property, std::uint32_t type,
                       std::shared_ptr<const std::string> data);
    void continueTransfer(std::uint32_t window, std::uint32_t property);
    void dropTransfersTo(std::uint32_t window);
    void dropIdleTransfers();
    // The largest payload one request (a ChangeProperty of text, a PutImage)
    // may carry on this server.
    std::size_t requestChunkBytes() const;
    // Waits for an event that `wanted` accepts, setting others aside; null
    // at `deadline` or 2 s from now, whichever is sooner, or when the
    // connection fails.
    template <typename Wanted>
    xcb_generic_event_t* waitFor(Wanted wanted, std::chrono::steady_clock::time_point deadline);
    enum class Read { Taken, Refused, Failed };
    Read readSelection(std::uint32_t target, std::chrono::steady_clock::time_point deadline,
                       std::string& bytes);

    xcb_connection_t* connection_;
    int screenNumber_;
    DesktopSize desktopSize_;  // what the window is sized for
    std::uint32_t root_ = 0;
    std::uint32_t visual_ = 0;
    std::uint8_t depth_ = 0;
    PixelFormat format_;
    std::uint32_t window_ = 0;
    const IconTemplate* icon_ = nullptr;
    std::uint32_t pixmap_ = 0;
    std::uint32_t gc_ = 0;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    int screenWidth_ = 0;  // the root window's size
    int screenHeight_ = 0;
    Viewport viewport_;
    std::size_t maxRequestBytes_ = 0;
    std::uint32_t atoms_[AtomCount] = {};
    std::vector<std::uint32_t> scratch_;  // one request's pixels, without shared memory
    std::uint32_t shmSegment_ = 0;
    std::uint32_t* shmPixels_ = nullptr;
    std::size_t shmBytes_ = 0;
    // Bytes of the segment put since the last sync: the server may not have
    // read them yet.
    std::size_t shmUsed_ = 0;

    const Surface* desktop_ = nullptr;
    bool shown_ = false;
    bool windowGone_ = false;
    bool quitSent_ = false;
    int signalFd_ = -1;
    bool signalsBlockedHere_ = false;  // SIGINT and SIGTERM, unblocked again at the end
    std::uint64_t startNs_ = 0;
    std::uint32_t lastTime_ = 0;  // server time of the last user event, for the selection

    std::unique_ptr<XcbKeyboard> keyboard_;
    bool keyboardTried_ = false;
    InputNormaliser normaliser_;
    std::deque<xcb_generic_event_t*> setAside_;

    // UTF-8, while we own CLIPBOARD (null while we do not), and its Latin-1
    // once asked for; shared with the transfers that send them.
    std::shared_ptr<const std::string> ownedText_;
    std::shared_ptr<const std::string> ownedLatin1_;
    std::uint32_t ownedSince_ = 0;
    std::vector<OutgoingTransfer> transfers_;

    AlsaBeeper beeper_;

    Options options_;
    std::unique_ptr<XcbTopLevelHost> host_;
};

}  // namespace platform
