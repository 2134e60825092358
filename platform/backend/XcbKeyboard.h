// The keyboard of an X server, read through XKB with libxkbcommon: the
// server's keymap and state, turned into the neutral key events of
// InputNormaliser and the text each press types. The libraries are opened
// with dlopen by the first keyboard made.
//
//  * Key symbols come from the keymap and state the server reports (XKB
//    state and map-change events keep both current, so `setxkbmap` takes
//    effect at once).
//  * A key's unshifted character, used for chords such as Alt+C, is its
//    level-one symbol in the active layout; when that is a letter of a
//    script other than Latin (a Russian or Greek layout), the level-one
//    symbol of another layout is taken if one is ASCII, else the letter
//    printed at that position on a US keyboard, so that Alt+letter reaches
//    the menus whatever the layout.
//  * Dead keys and Compose sequences go through the locale's compose table,
//    which is read only when the first dead key or Multi key is pressed:
//    most runs never need its thousands of entries.
//  * Modifiers are what the key event reports, with the key's own effect
//    applied (the press of Shift carries Shift); the two Alt keys are told
//    apart by which of them is held.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/backend/InputNormaliser.h"

struct xcb_connection_t;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xkb_compose_table;
struct xkb_compose_state;

namespace platform {

class XcbKeyboard {
public:
    // The server's core keyboard; null when the server has no usable XKB or
    // the XKB libraries are not installed.
    // Asks for XKB's state and map-change events and for detectable
    // auto-repeat (a held key sends presses only, its release once).
    static std::unique_ptr<XcbKeyboard> fromServer(xcb_connection_t* connection);
    // A keymap compiled from layout names ("us", "fr", "us,ru"), its state
    // kept from the keys given to key(); for tests, without a server. Null
    // when the names do not compile or libxkbcommon is not installed.
    static std::unique_ptr<XcbKeyboard> fromNames(const char* layout, const char* variant = nullptr,
                                                  const char* options = nullptr);
    ~XcbKeyboard();
    XcbKeyboard(const XcbKeyboard&) = delete;
    XcbKeyboard& operator=(const XcbKeyboard&) = delete;

    // The first event code of the XKB extension (server keyboards only).
    std::uint8_t xkbEventBase() const { return xkbEventBase_; }

    struct Press {
        RawKey key;
        std::string text;  // UTF-8 that the press typed (empty for releases, dead keys, chords)
    };
    // A key press or release of X key code `keycode`; `coreState` is the
    // modifier and button mask that the event carries (held before it).
    Press key(std::uint32_t keycode, bool down, std::uint16_t coreState);

    // An event of the XKB extension (state or keymap changed).
    void handleXkbEvent(const void* event);

    // The host modifier bits of InputNormaliser for an event's state mask,
    // with the Alt keys held as this keyboard last saw them.
    std::uint16_t modifiers(std::uint16_t coreState) const;

    bool composeLoaded() const { return compose_ != nullptr; }

    // The window lost the keyboard: keys released elsewhere are released here
    // too, so that their next press is no repeat.
    void forgetHeldKeys();

private:
    XcbKeyboard(xkb_context* context, xkb_keymap* keymap, xkb_state* state);

    bool reloadFromServer();
    void loadCompose();
    char32_t unshiftedOf(std::uint32_t keycode, std::uint32_t levelOneSym) const;
    std::string textOf(std::uint32_t keycode, std::uint32_t sym);

    // What a key means in the keymap and the state as they are: its
    // symbols, which key it is, its unshifted character and, unless it is
    // a dead key or Compose, its text. Looking it up in libxkbcommon is the
    // largest part of answering a key in a process that has slept, so the
    // meanings of the last few keys are remembered for the state (effective
    // modifiers and layout) that the server last reported; a new keymap
    // forgets them.
    struct Meaning {
        std::uint32_t keycode = 0;
        std::uint64_t state = 0;
        std::uint32_t sym = 0;
        std::uint32_t baseSym = 0;
        HostKey hostKey = HostKey::Unknown;
        char32_t unshifted = 0;
        bool plainText = false;  // `text` is the key's text
        std::string text;
    };
    const Meaning& meaningOf(std::uint32_t keycode);
    void noteState();
    static constexpr std::size_t kRemembered = 16;
    std::vector<Meaning> remembered_;
    std::size_t nextSlot_ = 0;
    Meaning scratch_;             // a meaning not remembered
    std::uint64_t stateKey_ = 0;  // the state's effective modifiers and layout

    xkb_context* context_;
    xkb_keymap* keymap_;
    xkb_state* state_;
    xkb_compose_table* composeTable_ = nullptr;
    xkb_compose_state* compose_ = nullptr;
    bool composeTried_ = false;
    // Server keyboards only.
    xcb_connection_t* connection_ = nullptr;
    std::int32_t deviceId_ = -1;
    std::uint8_t xkbEventBase_ = 0;
    // Keys held down: a press of one of them is the host's auto-repeat.
    std::set<std::uint32_t> held_;
    bool leftAlt_ = false;
    bool rightAlt_ = false;
    bool altGr_ = false;
};

}  // namespace platform
