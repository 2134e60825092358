// What the answering bench sees of the screen: the windows of the programs
// it watches, followed through the DAMAGE extension, and a copy of the
// screen's pixels to tell which damage changed what is shown. Input comes
// through XTEST, so that the server delivers it as it would a real
// keyboard's or mouse's.
//
// A change is counted when a damaged rectangle, read back from the root
// (what the screen shows, whatever window is on top), differs from the copy;
// its moment is when the damage event was taken off the connection. A
// program's windows are those whose ids carry its client's base: its
// frames (reparented by the window manager) and its override-redirect
// windows (pull-downs), each followed from its creation.
#pragma once

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace answer {

using Clock = std::chrono::steady_clock;

class ScreenWatch {
public:
    static std::optional<ScreenWatch> connect(const std::string& display);
    ScreenWatch(ScreenWatch&& other) noexcept;
    ScreenWatch& operator=(ScreenWatch&&) = delete;
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;
    ~ScreenWatch();

    // The windows in the window manager's _NET_CLIENT_LIST.
    std::vector<xcb_window_t> clients();
    // Follows every window, present or to come, of the client that owns W.
    void follow(xcb_window_t w);
    // W's place and size on the screen.
    struct Box {
        int x = 0, y = 0, width = 0, height = 0;
    };
    std::optional<Box> place(xcb_window_t w);
    // Asks the window manager to activate W (as a pager would) and waits up
    // to 2 s for the input focus to be in W.
    bool activate(xcb_window_t w);

    // Input, sent at once; the moment just before it is returned.
    // KEYSYM is an X11 keysym (0x33 for "3", 0xff0d for Return, ...).
    Clock::time_point key(uint32_t keysym, bool withAlt = false);
    void moveTo(int x, int y);
    Clock::time_point click(int x, int y);

    // Handles events until the screen has not changed for QUIET (at most
    // CAP); the moment of the last change after FROM, if any.
    std::optional<Clock::time_point> settle(Clock::time_point from, std::chrono::milliseconds quiet,
                                            std::chrono::milliseconds cap);

    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }

private:
    explicit ScreenWatch(xcb_connection_t* c);
    void handle(xcb_generic_event_t* event, Clock::time_point at);
    void track(xcb_window_t w);
    void compare(int x, int y, int width, int height, Clock::time_point at);
    xcb_atom_t atom(const char* name);
    xcb_keycode_t keycodeOf(uint32_t keysym);

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    int width_ = 0, height_ = 0;
    uint32_t idMask_ = 0;
    uint8_t damageEvent_ = 0;
    std::vector<uint32_t> bases_;  // the followed clients
    std::map<xcb_window_t, xcb_damage_damage_t> damages_;
    std::vector<uint32_t> shadow_;  // the screen as last read, 0x00RRGGBB
    std::optional<Clock::time_point> lastChange_;
    xcb_keycode_t minKeycode_ = 0;
    int symsPerCode_ = 0;
    std::vector<uint32_t> keysyms_;
};

}  // namespace answer
