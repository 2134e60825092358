// The narrow interface between the windowing layer and the host: where input
// comes from, where finished frames go, how a beep sounds and where the
// clipboard lives. This header is the whole contract: a backend is one class
// that implements Backend and keeps every rule below, and nothing else.
// HeadlessBackend keeps the desktop in memory for tests and scripted
// sessions, XcbBackend drives a window on an X server, SdlBackend one where
// there is no X server, and WebBackend shows the desktop in a web page.
//
// What a backend must do:
//
//  1. Input, as InputEvent (below). Host events are turned into the neutral
//     raw events of InputNormaliser, which applies the policy every host
//     shares (the key table, Shift+Tab, the modifier repeat filter, chords,
//     code page 850, the pointer's scale, origin, y flip and clamping);
//     a backend writes only the mapping from its host's codes.
//     - MouseMove, ButtonDown, ButtonUp: x, y in desktop pixels, origin lower
//       left. While a button is held the pointer may leave the window, so x
//       and y can lie outside the desktop; they are clamped to
//       -32768..32767. `button` is 1 left, 2 right, 3 middle; other buttons
//       send nothing. `modifiers` holds KC_SHIFT/KC_CTRL/KC_ALT as held.
//     - KeyDown for every key press the program can use, KeyUp for its
//       release, both with `modifiers` as held after the change (so the
//       KeyDown of Shift itself carries KC_SHIFT, its KeyUp does not).
//       Either a key that types nothing: `vk` is one of VK_BACKSPACE, VK_TAB,
//       VK_BACKTAB (Tab while Shift is held, at press or release alike),
//       VK_NEWLINE (main Enter), VK_ENTER (keypad Enter), VK_ESC,
//       VK_PAGEUP, VK_PAGEDOWN, VK_END, VK_HOME, VK_LEFT, VK_UP, VK_RIGHT,
//       VK_DOWN, VK_INSERT, VK_DELETE, VK_F1 to VK_F10, VK_SHIFT, VK_CTRL,
//       VK_ALT, and `ch` is 0 (the keypad without Num Lock gives the arrow,
//       Home/End, PageUp/PageDown, Insert and Delete codes); or a character
//       key (letters, digits, Space, ASCII punctuation, the keypad's digits
//       with Num Lock and its + - * / always): `vk` is VK_NONE and `ch` the
//       key's unshifted character in lower-case ASCII ('c' for C, ' ' for
//       Space), whatever the modifiers, for chords such as Alt+C and Ctrl+V;
//       the character typed comes separately as Char. VK_SPACE is never
//       sent. Held keys repeat as further KeyDowns, except Shift, Ctrl and
//       Alt, which send one KeyDown until released. Other keys send nothing:
//       F11, F12, media keys, keys whose character is not ASCII (such as é
//       on a French layout; what they type still comes as Char).
//     - Char for each character typed, in code page 850, in the order typed
//       and after the KeyDown of its key. Characters outside the code page
//       and control characters are dropped; so is all typed text while Ctrl
//       or the left Alt is held without AltGr (those presses are chords).
//     - Quit when the user closes the host window, the host window goes
//       away by any other means, or the process is asked to end
//       (SIGINT/SIGTERM). Never an exit, a message or an error on stderr:
//       the program ends by its own quit path.
//  2. waitEvents blocks, without polling or waking on a timer, until input
//     arrives; pollEvents never blocks. Both append; waitEvents returns
//     false only when no input can ever come again (the session then ends
//     as if the user had quit). While the backend waits, no thread of the
//     process runs: whatever a beep opened (a sound device, its thread) is
//     closed before blocking for good (a timed wait, still taking input,
//     may first let the last tone play out).
//  3. present shows the desktop surface, of which only the dirty rectangles
//     changed since the previous present (the first present, and any other
//     where the backend has nothing shown yet, shows all of it). The desktop's
//     size is the surface's: a backend writes none of its own. One that must
//     size its host window before the first present takes the size
//     createDefaultBackend is given (or the one it offers), which is the
//     surface's. The surface
//     is the session's and outlives the backend; what the host shows again
//     on its own (an uncovered window) is the last frame presented, never
//     the surface half painted. A host window shows the whole desktop at
//     the largest whole scale that fits it, centred (Viewport), with black
//     round it (a backend may stop at the largest scale the screen itself
//     could show, so a window made larger than the screen costs no more);
//     the window starts at the largest scale that fits the screen's usable
//     area.
//  4. beep plays a square wave of `hz` for `ms` and returns when it has
//     ended; without a sound device it waits as long, silently. The tones of
//     one run (beeps called one right after another) together take the sum
//     of their durations, within a few milliseconds: whatever opening the
//     device costs is counted against the first tone (ToneSchedule does the
//     arithmetic), and nothing is opened before the first beep.
//  5. The clipboard's text is exchanged in code page 850; characters outside
//     it are dropped.
//  6. nowMs counts milliseconds since the backend started (virtual time
//     when headless), wrapping after 2^32.
//  7. Nothing on stdout or stderr, from the backend or from the host
//     libraries it probes (a missing display or sound device is an answer,
//     not an error).
//
// The desktop's size: the boxed desktop is 640 × 480. A backend that shows
// the layer's windows straight on a larger host desktop offers that size
// instead (offeredDesktop); the layer then places, centres and clamps
// against it. A size outside 1..32767 either way is ignored (boxed).
//
// Hosting top-level windows. By default the backend shows one desktop
// surface (rule 3). A backend whose hostsTopLevels() is true instead shows
// each top-level window of the layer (a child of the desktop) as a host
// window of its own, stacked, placed and focused by the host's window
// manager, and the layer keeps these further rules:
//  H1. The layer describes each top-level window (TopLevel) when it is
//      made, and again whenever something in the description changes
//      (title, owner, modal state, disabled state); it asks the host to
//      place it (configureTopLevel: layer coordinates, lower left, y up),
//      to show or hide it, to restack it, to activate it and to destroy
//      it. These are requests: where the host puts the window, which one
//      it activates and in which order it stacks them comes back as host
//      events (below), which the layer records without asking again. The
//      layer takes its own request as done at once (the program reads its
//      window's position back at once), and a Configured that says
//      otherwise moves it again. It asks for activation only for what it
//      starts itself (a dialog opening, the pass-on when a window goes, a
//      click), and for the modal dialog when the host focused the frame
//      that dialog disables. Layer (0, 0) is the lower-left corner of the
//      offered desktop, wherever the host puts that.
//  H2. present is not called. Each shown top-level window has a surface of
//      its own, its size (at most the desktop's), with its children painted
//      inside it;
//      presentTopLevel hands it over with the rectangles changed since its
//      previous present, in the window's own coordinates (origin lower left
//      of the window). The first present of a window is all of it. What the
//      host shows again on its own is the last frame presented. Moving a
//      window repaints nothing.
//  H3. A drag of a frame's title bar asks beginHostMove (the pointer in
//      layer coordinates); true means the host moves the window (the layer
//      releases its pointer capture first), false that the layer's own drag
//      loop moves it by configure requests. cancelHostMove follows when the
//      button comes up before the host has moved the window.
//  H4. grabPointer(menu) while a pull-down or the system menu is shown, so
//      that a click anywhere, on another program's window too, reaches the
//      layer (as mouse events at layer coordinates, which may lie outside
//      every window of the layer); grabPointer(NULLHANDLE) when it goes. No
//      grab outlives its menu.
//  H5. The host's events come as InputEvents, in order with the input:
//      - Configured: `window` now lies at (x, y) with size (cx, cy), layer
//        coordinates, whoever moved it.
//      - FocusIn, FocusOut: the host gave `window` the keyboard focus, or
//        took it away (to another program, or to another window of ours,
//        whose FocusIn follows). A backend coalesces each batch of its
//        host's focus changes into the last state, and ignores those of
//        pointer grabs.
//      - Restacked: the host's stacking changed; `window` now lies directly
//        above `sibling` (NULLHANDLE: lowest of ours). A whole new order
//        comes as one event per window, lowest first.
//      - Close: the host asks to close `window` (its close button, Alt+F4
//        in the window manager, a close request from another program).
//      Mouse events may name in `window` the top-level window whose host
//      window the pointer is in (NULLHANDLE: none of ours, or not known).
//  Every call has a default that does nothing, and hostsTopLevels() is
//  false by default: a backend that hosts nothing overrides none of them.
//
// Choosing the backend: WinInitialize starts on createDefaultBackend(),
// handing it the size of the boxed desktop. Each executable
// defines that function once, in an object file of its own (the sources in
// default/, or a tool's own), linked straight into it; nothing in a library
// defines it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "platform/backend/Accessibility.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Surface.h"

namespace platform {

// The desktop's size in pixels, as the windowing layer makes its surface.
struct DesktopSize {
    int width = 0;
    int height = 0;
    bool operator==(const DesktopSize&) const = default;
};

struct InputEvent {
    enum class Kind : std::uint8_t {
        MouseMove,
        ButtonDown,
        ButtonUp,
        KeyDown,  // a key pressed (virtual key and/or the character it makes)
        KeyUp,
        Char,  // a typed character, already in code page 850
        Quit,  // the host asked the program to end (window closed)
        // From a host of top-level windows only (see "Hosting top-level
        // windows" above).
        Configured,  // `window` is at x, y, cx × cy
        FocusIn,     // `window` has the host's keyboard focus
        FocusOut,    // `window` lost it
        Restacked,   // `window` lies directly above `sibling`
        Close,       // the host asks to close `window`
    };
    Kind kind = Kind::MouseMove;
    LONG x = 0;  // desktop pixels, origin lower left (mouse events)
    LONG y = 0;
    int button = 1;
    USHORT vk = VK_NONE;   // KeyDown/KeyUp: VK_* code, VK_NONE for a plain character key
    USHORT modifiers = 0;  // KC_SHIFT | KC_CTRL | KC_ALT, as held at the time
    UCHAR ch = 0;          // Char: the character; KeyDown: lower-case letter/digit of the key, for chords
    // Host events: the top-level window meant, and its size (Configured)
    // or the one it now lies above (Restacked). Mouse events: the
    // top-level window under the pointer, when the host knows it.
    HWND window = NULLHANDLE;
    HWND sibling = NULLHANDLE;
    LONG cx = 0;
    LONG cy = 0;
};

// One top-level window of the layer as a host shows it: all a host needs
// to set its own properties, without knowing the layer's window classes.
struct TopLevel {
    enum class Kind : std::uint8_t {
        Frame,       // a main window: a frame with no owner
        OwnedFrame,  // a dialog, the About box, a message box: a frame with an owner
        Menu,        // a pull-down or the system menu: shown raised, unmanaged
    };
    HWND window = NULLHANDLE;
    Kind kind = Kind::Frame;
    HWND owner = NULLHANDLE;  // the owner's top-level window (OwnedFrame, Menu), else NULLHANDLE
    std::string title;        // code page 850; empty for menus
    // The program's icon (resource 1) for frames, when it has one; null
    // for menus. It outlives the session.
    const IconTemplate* icon = nullptr;
    bool modal = false;     // OwnedFrame: its owner is disabled while it is there
    bool disabled = false;  // Frame: disabled (by its modal dialog); a close request does nothing
    RECTL rect{};           // layer coordinates, lower left, y up
};

class Backend {
public:
    virtual ~Backend() = default;

    // Appends whatever input is pending without waiting.
    virtual void pollEvents(std::vector<InputEvent>& out) = 0;

    // Blocks until input arrives, then appends it. Returns false when no
    // input will ever come again (the host went away, or a headless script
    // ran out); the session then ends as if the user had quit.
    virtual bool waitEvents(std::vector<InputEvent>& out) = 0;

    // Shows the given rectangles of the desktop (platform coordinates).
    virtual void present(const Surface& desktop, std::span<const RECTL> dirty) = 0;

    // Plays a square-wave tone and returns when it has ended.
    virtual void beep(ULONG hz, ULONG ms) = 0;

    // Clipboard text in code page 850; characters outside it are dropped.
    virtual std::string clipboardText() = 0;
    virtual void setClipboardText(std::string_view cp850) = 0;

    // Milliseconds since the backend started (virtual time when headless).
    virtual ULONG nowMs() = 0;

    // --- assistive technology (optional) ---------------------------------
    // Where the windowing layer describes its windows (Accessibility.h),
    // at each present when the description has changed; null (the
    // default) for a host without a screen reader's tree, and the
    // description is then never built.
    virtual AccessibilitySink* accessibility() { return nullptr; }

    // --- the desktop's size and top-level windows hosted one by one ------
    // See "Hosting top-level windows" above. Every call has a default that
    // keeps the boxed desktop, so a backend that hosts nothing overrides
    // none of them.

    // The desktop the backend offers, asked once before the session makes
    // its surface; `boxed` is the one the layer would make on its own.
    virtual DesktopSize offeredDesktop(DesktopSize boxed) const { return boxed; }

    // True: each top-level window is a host window of its own (rules H1 to
    // H5); asked once, when the session starts.
    virtual bool hostsTopLevels() const { return false; }
    virtual void createTopLevel(const TopLevel& /*description*/) {}
    virtual void updateTopLevel(const TopLevel& /*description*/) {}
    // A request to put the window at `rect` (layer coordinates).
    virtual void configureTopLevel(HWND /*window*/, const RECTL& /*rect*/) {}
    virtual void showTopLevel(HWND /*window*/, bool /*shown*/) {}
    // Puts the window on top (HWND_TOP), at the bottom (HWND_BOTTOM) or just
    // below another top-level window of ours.
    virtual void restackTopLevel(HWND /*window*/, HWND /*insertBehind*/) {}
    // Asks the host to activate (focus) the window, as of the last input.
    virtual void activateTopLevel(HWND /*window*/) {}
    virtual void destroyTopLevel(HWND /*window*/) {}
    // The window's own surface; `dirty` in its coordinates (rule H2).
    virtual void presentTopLevel(HWND /*window*/, const Surface& /*pixels*/,
                                 std::span<const RECTL> /*dirty*/) {}
    // Hands a title-bar drag to the host (rule H3); false: the layer drags.
    virtual bool beginHostMove(HWND /*window*/, POINTL /*pointer*/) { return false; }
    virtual void cancelHostMove(HWND /*window*/) {}
    // Grabs the pointer for an open menu; NULLHANDLE releases (rule H4).
    virtual void grabPointer(HWND /*menu*/) {}
};

// The backend that WinInitialize starts with, for a desktop of `desktop`'s
// size; each executable links exactly one definition (see above). Returns
// null when the host cannot be reached (no display), and WinInitialize then
// fails.
std::unique_ptr<Backend> createDefaultBackend(DesktopSize desktop);

}  // namespace platform
