// The real window on an X server, spoken to directly through XCB: the
// desktop in one host window at a whole scale. Keeps every rule of
// Backend.h by composing the parts that each keep one job:
//
//  * XcbConnection: the connection, the screen and atoms, the event queue
//    and the switch that hands each event to its handler here; sizes, a
//    destroyed window, property changes and the loss of the clipboard only
//    from the server's own events.
//  * XcbHostWindow: the top-level window and what a window manager reads.
//  * XcbPicture: the last frame, kept by the server (pixmap, MIT-SHM, tiles,
//    read-back on a resize).
//  * XcbClipboard: the CLIPBOARD selection, both ways.
//  * SignalDescriptor: SIGINT and SIGTERM, read in the same poll as the
//    connection.
//  * XcbTopLevelHost: where a window manager runs and the program asks for
//    it, each top-level window of the layer an X window of its own, the
//    host window then only their group leader, never mapped.
//  * XcbKeyboard (keys through XKB), InputNormaliser (the input policy every
//    host shares), AlsaBeeper (beeps through ALSA).
//
// What this object itself does:
//  * Start-up. One connection, every atom asked for in one batch, the
//    usable area (_NET_WORKAREA) when a window manager publishes one; the
//    keyboard map is read, and the XKB libraries opened, only after the first
//    frame has been sent (key events wait in the queue meanwhile), the
//    compose table only at the first dead key. Under a window manager the
//    window is mapped at once, black until the first present puts the
//    frame; without one, at the first present, with the frame in place.
//  * Waiting. waitEvents blocks in poll() on the connection and the signal
//    descriptor with no time-out, after closing the sound device. Clipboard
//    requests are answered while it waits. A paste waits for its owner in
//    the same way, and a signal ends that wait too.
//  * Quit. WM_DELETE_WINDOW, the window destroyed from outside, the
//    connection lost, SIGINT or SIGTERM: one Quit event. Nothing is written
//    on stderr (XCB reports errors as events, which are dropped).
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/AlsaBeeper.h"
#include "platform/backend/Backend.h"
#include "platform/backend/InputNormaliser.h"
#include "platform/backend/SignalDescriptor.h"
#include "platform/backend/Viewport.h"
#include "platform/backend/XcbClipboard.h"
#include "platform/backend/XcbConnection.h"
#include "platform/backend/XcbHostWindow.h"
#include "platform/backend/XcbPicture.h"
#include "platform/graphics/Icon.h"

namespace platform {

class XcbKeyboard;
class XcbTopLevelHost;

class XcbBackend final : public Backend, private XcbConnection::Events {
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
    bool hostsTopLevels() const override { return topLevels_ != nullptr; }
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
    const XcbTopLevelHost* topLevelHost() const { return topLevels_.get(); }
    // For tests: the host window, and where the desktop lies in it.
    std::uint32_t window() const { return host_.id(); }
    std::uint32_t pixmap() const { return picture_.pixmap(); }  // what the server holds of the picture
    const Viewport& viewport() const { return picture_.viewport(); }
    bool keyboardLoaded() const { return keyboard_ != nullptr; }
    const AlsaBeeper& beeper() const { return beeper_; }
    std::size_t openTransfers() const { return clipboard_.openTransfers(); }  // INCR transfers not finished
    std::size_t eventsSetAside() const { return connection_->eventsSetAside(); }

private:
    XcbBackend(std::unique_ptr<XcbConnection> connection, DesktopSize desktop, Options options);
    // The window manager's host of top-level windows, when one runs.
    void setUpTopLevels(DesktopSize desktop);
    void setStartupId();
    void loadKeyboard();
    void sendQuit();

    // The event switch's handlers: what the program gets of each event.
    void key(const xcb_key_press_event_t& e, bool down) override;
    void button(const xcb_button_press_event_t& e, bool down) override;
    void motion(const xcb_motion_notify_event_t& e) override;
    // A pointer event on a hosted window, or held by a grab: placed from
    // the root, where the layer's desktop lies.
    void hostedPointer(const xcb_button_press_event_t& e, std::optional<bool> down);
    void configured(const xcb_configure_notify_event_t& e) override;
    void clientMessage(const xcb_client_message_event_t& e) override;
    void destroyed(xcb_window_t window) override;
    void focusOut() override;
    void selectionRequest(const xcb_selection_request_event_t& e) override;
    void selectionClear(const xcb_selection_clear_event_t& e) override;
    void propertyChanged(const xcb_property_notify_event_t& e) override;
    void other(const xcb_generic_event_t& e) override;

    // Destroyed in the reverse order: the connection last.
    std::unique_ptr<XcbConnection> connection_;
    XcbHostWindow host_;
    XcbPicture picture_;
    SignalDescriptor signals_;
    XcbClipboard clipboard_;
    std::unique_ptr<XcbKeyboard> keyboard_;
    bool keyboardTried_ = false;
    InputNormaliser normaliser_;
    AlsaBeeper beeper_;
    std::vector<InputEvent>* out_ = nullptr;  // where the handlers append, while pollEvents runs
    bool quitSent_ = false;
    std::uint64_t startNs_ = 0;
    Options options_;
    std::unique_ptr<XcbTopLevelHost> topLevels_;  // before the connection goes
    bool topLevelShown_ = false;
};

}  // namespace platform
