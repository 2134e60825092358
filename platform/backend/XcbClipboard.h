// The CLIPBOARD selection, both ways, through the host window.
//
// Owned by the program after set(); offered as UTF8_STRING, STRING
// (Latin-1) and TEXT, large texts in INCR chunks (each within the server's
// request limit). At most 4 INCR transfers are open at once, the oldest
// dropped for a fifth; one is also dropped when its requestor's window is
// destroyed or it has taken no chunk for 10 s. A request that names the
// program's own window as requestor is refused.
//
// paste() asks the owner for UTF8_STRING, then, only if that is refused,
// STRING, accepting INCR. Each request carries a fresh server time, and only
// the answer that repeats it is taken (never a late answer to an earlier
// paste); an INCR transfer must end with its empty chunk (one cut short
// pastes nothing); each answer must come within 2 s and the whole paste
// within 5 s, else nothing is pasted (never a cut text, except at the 16 MB
// that are taken at most). Requests from others are answered meanwhile, and
// SIGINT or SIGTERM ends the wait at once.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/SignalDescriptor.h"
#include "platform/backend/XcbConnection.h"

namespace platform {

class XcbClipboard {
public:
    // `window` is ours: the owner of what we copy, the requestor of pastes.
    XcbClipboard(XcbConnection& server, xcb_window_t window, const SignalDescriptor& signals);
    XcbClipboard(const XcbClipboard&) = delete;
    XcbClipboard& operator=(const XcbClipboard&) = delete;

    // Code page 850 both ways.
    void set(std::string_view cp850Text);
    std::string paste();

    // The server time of the last user event, which ownership is taken at.
    void noteUserTime(xcb_timestamp_t time) { lastTime_ = time; }

    // What the event switch hands on.
    void answer(const xcb_selection_request_event_t& request);
    void cleared(const xcb_selection_clear_event_t& e);
    void propertyChanged(const xcb_property_notify_event_t& e);
    // A requestor that will never take the rest.
    void dropTransfersTo(xcb_window_t window);

    std::size_t openTransfers() const { return transfers_.size(); }

private:
    // A large text sent in INCR chunks, each when the requestor has deleted
    // the last.
    struct OutgoingTransfer {
        std::uint32_t requestor = 0;
        std::uint32_t property = 0;
        std::uint32_t type = 0;
        std::shared_ptr<const std::string> data;
        std::size_t sent = 0;
        std::chrono::steady_clock::time_point lastActive;  // when the requestor last took a chunk
    };
    enum class Read { Taken, Refused, Failed };

    xcb_atom_t atom(XcbConnection::Atom a) const { return server_.atom(a); }
    // Asks the server whether our window owns CLIPBOARD.
    bool serverNamesUsOwner();
    void startTransfer(std::uint32_t requestor, std::uint32_t property, std::uint32_t type,
                       std::shared_ptr<const std::string> data);
    void continueTransfer(std::uint32_t window, std::uint32_t property);
    void dropIdleTransfers();
    // Waits for an event that `wanted` accepts, answering requests from
    // others meanwhile; null at `deadline` or 2 s from now, whichever is
    // sooner, when the connection fails, or as soon as SIGINT or SIGTERM is
    // pending.
    template <typename Wanted>
    xcb_generic_event_t* waitFor(Wanted wanted, std::chrono::steady_clock::time_point deadline);
    // What a wait deals with itself of the events it is not waiting for:
    // requests from others, and the paste's own property changes.
    bool takenWhileWaiting(const xcb_generic_event_t& e);
    Read readSelection(std::uint32_t target, std::chrono::steady_clock::time_point deadline,
                       std::string& bytes);

    XcbConnection& server_;
    xcb_connection_t* connection_;
    xcb_window_t window_;
    const SignalDescriptor& signals_;
    xcb_timestamp_t lastTime_ = 0;  // server time of the last user event
    // UTF-8, while we own CLIPBOARD (null while we do not), and its Latin-1
    // once asked for; shared with the transfers that send them.
    std::shared_ptr<const std::string> ownedText_;
    std::shared_ptr<const std::string> ownedLatin1_;
    xcb_timestamp_t ownedSince_ = 0;
    std::vector<OutgoingTransfer> transfers_;
};

}  // namespace platform
