/*
 * Builds the text that ends a launch and broadcasts it over the root window as a run of client
 * messages. The two public functions share no state: the first returns text, or an empty string
 * that the second refuses, so one's result can go straight into the other. Sending blocks for one
 * round trip to learn the atoms; the messages after it are only queued and flushed.
 */
#include "platform/backend/XcbStartupNotify.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr std::size_t kChunk = 20;  // the data of one format-8 client message

xcb_intern_atom_cookie_t askAtom(xcb_connection_t* connection, const char* name) {
    return xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
}

// Waits for the answer and frees it; a failed request gives XCB_ATOM_NONE, which the caller must
// check.
xcb_atom_t atomOf(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

}  // namespace

std::string startupRemoveMessage(std::string_view id) {
    if (id.empty() || id.find('\0') != std::string_view::npos) return {};
    std::string message = "remove: ID=\"";
    message.reserve(message.size() + id.size() + 1);
    for (const char c : id) {
        // The id a"b goes out as a\"b, so its quote cannot close the quoted value early.
        if (c == '"' || c == '\\') message += '\\';
        message += c;
    }
    message += '"';
    return message;
}

bool sendStartupMessage(xcb_connection_t* connection, xcb_window_t root, std::string_view message) {
    if (message.empty() || xcb_connection_has_error(connection)) return false;
    // Both asked before either answer is waited for: one round trip.
    const auto beginCookie = askAtom(connection, "_NET_STARTUP_INFO_BEGIN");
    const auto infoCookie = askAtom(connection, "_NET_STARTUP_INFO");
    const xcb_atom_t begin = atomOf(connection, beginCookie);
    const xcb_atom_t info = atomOf(connection, infoCookie);
    if (begin == XCB_ATOM_NONE || info == XCB_ATOM_NONE) return false;

    // An unmapped input-only window of the message's own, off the screen.
    const xcb_window_t sender = xcb_generate_id(connection);
    const uint32_t overrideRedirect = 1;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, sender, root, -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                      &overrideRedirect);

    // The text and its ending nul, cut into 20-byte pieces.
    const std::size_t total = message.size() + 1;
    for (std::size_t offset = 0; offset < total; offset += kChunk) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = (offset == 0) ? begin : info;
        // A 20-byte message has a total of 21, so a second pass at offset 20 copies nothing: its
        // zeroed data is the ending nul.
        const std::size_t n = std::min(kChunk, message.size() > offset ? message.size() - offset : 0);
        std::memcpy(event.data.data8, message.data() + offset, n);
        // xcb_send_event takes the 32 bytes of one X event from this structure.
        static_assert(sizeof event == 32);
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
    // The server handles requests in order, so the window outlives the sends queued before this.
    xcb_destroy_window(connection, sender);
    xcb_flush(connection);
    return !xcb_connection_has_error(connection);
}

}  // namespace platform
