// The real window: the 640 × 480 desktop shown in one host window, scaled by
// a whole factor, with the host's mouse, keyboard, sound and clipboard.
// The only part of the program that talks to SDL.
//
// What the window manager gets from it (InputEvent, see Backend.h):
//
//  * MouseMove, ButtonDown, ButtonUp: x, y in desktop pixels, origin lower
//    left (host pixels divided by the scale, rounded down, y flipped). While
//    a button is held the pointer may leave the window, so x and y can lie
//    outside the desktop; they are clamped to -32768..32767. `button` is
//    1 left, 2 right, 3 middle; other buttons send nothing. `modifiers` holds
//    KC_SHIFT/KC_CTRL/KC_ALT as held.
//
//  * KeyDown for every key press the program can use, KeyUp for its release,
//    both with `modifiers` as held after the change (so the KeyDown of Shift
//    itself carries KC_SHIFT, its KeyUp does not). Either:
//      - a key that types nothing: `vk` is one of VK_BACKSPACE, VK_TAB,
//        VK_BACKTAB (Tab while Shift is held, at press or release alike),
//        VK_NEWLINE (main Enter), VK_ENTER (keypad Enter), VK_ESC,
//        VK_PAGEUP, VK_PAGEDOWN, VK_END, VK_HOME, VK_LEFT, VK_UP, VK_RIGHT,
//        VK_DOWN, VK_INSERT, VK_DELETE, VK_F1 to VK_F10 (VK_F1 + n - 1),
//        VK_SHIFT, VK_CTRL, VK_ALT; `ch` is 0. The keypad without Num Lock
//        gives the arrow, Home/End, PageUp/PageDown, Insert and Delete codes.
//      - a character key (letters, digits, Space, ASCII punctuation, the
//        keypad's digits with Num Lock and its + - * / always): `vk` is
//        VK_NONE and `ch` the key's unshifted character in lower case ASCII
//        ('c' for C, ' ' for Space), whatever the modifiers. It is meant for
//        chords such as Alt+C and Ctrl+V; the character typed comes
//        separately as Char. VK_SPACE is never sent.
//    Keys held down repeat as further KeyDowns, except Shift, Ctrl and Alt,
//    which send one KeyDown until released. Other keys send no KeyDown or
//    KeyUp: F11, F12, media keys, and keys whose character is not ASCII
//    (such as é on a French layout; what they type still comes as Char).
//
//  * Char for each character typed, already in code page 850, in the order
//    typed and after the KeyDown of its key. Characters outside the code
//    page and control characters are dropped. While Ctrl or the left Alt is
//    held (without AltGr), typed text is dropped too: those presses are
//    chords, seen as KeyDowns, not text. `modifiers` is as held.
//
//  * Quit when the window is closed or the process is asked to end
//    (SIGINT/SIGTERM). waitEvents returns false only if the host's event
//    queue itself fails.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/backend/Backend.h"

union SDL_Event;
struct SDL_Rect;
struct SDL_Surface;
struct SDL_Window;

namespace platform {

class SdlBackend final : public Backend {
public:
    // Null when SDL cannot start its video or open the window (no display),
    // or when another SdlBackend is alive (SDL's state is process-wide).
    static std::unique_ptr<Backend> create();
    ~SdlBackend() override;

    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    void pollEvents(std::vector<InputEvent>& out) override;
    bool waitEvents(std::vector<InputEvent>& out) override;
    void present(const Surface& desktop, std::span<const RECTL> dirty) override;
    void beep(ULONG hz, ULONG ms) override;
    std::string clipboardText() override;
    void setClipboardText(std::string_view cp850) override;
    ULONG nowMs() override;

    int scale() const { return scale_; }

    // The largest whole factor by which the desktop fits in the given
    // usable screen area; at least 1.
    static int scaleFor(int usableWidth, int usableHeight);

    // How one host event is translated; kept free of the window so that it
    // can be tested without a display.
    enum class Translation : std::uint8_t {
        Ignored,  // nothing for the program
        Input,    // events were appended
        Redraw,   // the window was uncovered or resized: show the frame again
    };
    struct View {
        int scale = 1;
        int desktopHeight = 480;
        std::uint16_t heldKeyMods = 0;  // SDL key modifiers held (for text, which carries none)
    };
    static Translation translate(const SDL_Event& event, const View& view, std::vector<InputEvent>& out);

    // Copies the rectangles (desktop coordinates) of `frame` into `target`,
    // desktop pixel (x, y) as the scale × scale block whose top-left corner
    // is (x·scale, (h−1−y)·scale), h being the rows that both pictures hold;
    // returns the target areas written, for the host to show. Parts outside
    // either picture are left out.
    static std::vector<SDL_Rect> blit(const Surface& frame, std::span<const RECTL> rects, int scale,
                                      SDL_Surface& target);

private:
    SdlBackend(SDL_Window* window, int scale, std::uint64_t startTicks);

    // Translates and, for the backend's own events, acts on one host event.
    void handle(const SDL_Event& event, std::vector<InputEvent>& out);
    // Copies the given rectangles of the desktop last presented into the
    // window and shows them.
    void show(std::span<const RECTL> rects);
    void showWhole();
    // Shows the frame again after the host uncovered (SDL_WINDOWEVENT_EXPOSED)
    // or resized (SDL_WINDOWEVENT_SIZE_CHANGED) the window.
    void redraw(std::uint8_t windowEvent);
    bool openAudio();

    SDL_Window* window_;
    int scale_;
    std::uint64_t startTicks_;
    std::uint16_t keyMods_ = 0;
    bool shown_ = false;
    // The desktop of the last present: the session's own surface, which
    // lives as long as the session that owns this backend. Read again only
    // when a resize leaves the window with an empty surface.
    const Surface* desktop_ = nullptr;
    // Sound: opened at the first beep; a machine without it beeps silently.
    enum class Audio : std::uint8_t { NotTried, Open, Unavailable };
    Audio audio_ = Audio::NotTried;
    std::uint32_t audioDevice_ = 0;
    int audioRate_ = 0;
};

}  // namespace platform
