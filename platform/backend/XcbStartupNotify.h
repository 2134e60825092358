// The end of a launch, told to the desktop that started the program: a
// launcher that set DESKTOP_STARTUP_ID shows a busy pointer or a placeholder
// in the taskbar until the program says "remove" for that id, once its
// window is up. Without it the launcher waits for its own time-out.
#pragma once

#include <xcb/xcb.h>

#include <string>
#include <string_view>

namespace platform {

// The text that ends the launch ID: `remove: ID="ID"`, the id always quoted,
// with each " and \ in it escaped by a backslash, so that spaces and quotes
// in the id reach the launcher as they are. Empty (nothing to send) when the
// id is empty or holds a nul byte, which would end the message early.
std::string startupRemoveMessage(std::string_view id);

// Sends MESSAGE to the clients listening on ROOT (PropertyChange), as the
// protocol carries it: client messages of 20 bytes, the first of type
// _NET_STARTUP_INFO_BEGIN and the rest _NET_STARTUP_INFO, the text ended by
// a nul byte and the last message padded with nuls. Each names a window made
// for the message and destroyed after it, so that receivers can tell
// senders apart. False when the message is empty or the connection has
// failed; nothing is sent then.
bool sendStartupMessage(xcb_connection_t* connection, xcb_window_t root, std::string_view message);

}  // namespace platform
