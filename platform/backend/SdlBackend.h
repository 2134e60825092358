// The real window: the desktop shown in one host window through SDL, with
// the host's mouse, keyboard, sound and clipboard. The only part of the
// program that talks to SDL. It keeps every rule of Backend.h; what is
// particular to it:
//
//  * The window opens hidden and is sized at the first present, from the
//    desktop surface: the largest whole scale that fits the display's usable
//    area (what panels leave) with room for a window manager's frame,
//    centred in that area. It may be resized (by the user or the window
//    manager); the desktop is then shown at the largest whole scale that
//    fits, centred, with black around it. Its minimum size is the desktop's.
//  * The window surface is the only copy of the frame: an uncovered window
//    shows it again as it is; a resized one, whose surface is new and empty,
//    is filled from the desktop.
//  * Keys, text and the pointer go through InputNormaliser; SDL's key codes
//    and modifiers are mapped to HostKey and hostmod first.
//  * Quit when the window is closed, destroyed by someone else, or the
//    process is asked to end (SIGINT/SIGTERM). waitEvents returns false only
//    if SDL's event queue itself fails.
//  * Sound is opened at the first beep of a run of tones and closed again
//    when the program waits for input and the last tone has played out, so
//    that no audio thread runs while it is idle.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/backend/InputNormaliser.h"
#include "platform/backend/ToneSchedule.h"
#include "platform/backend/Viewport.h"

union SDL_Event;
struct SDL_KeyboardEvent;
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

    // Where the desktop lies in the window now.
    const Viewport& viewport() const { return viewport_; }

    // How one host event is translated; kept free of the window so that it
    // can be tested without a display.
    enum class Translation : std::uint8_t {
        Ignored,  // nothing for the program
        Input,    // events were appended
        Redraw,   // the window was uncovered or resized: show the frame again
    };
    // Where the desktop lies in the window and which SDL key modifiers are
    // held (text and pointer events carry none).
    struct View {
        int scale = 1;
        int desktopWidth = 0;
        int desktopHeight = 0;
        int originX = 0;
        int originY = 0;
        std::uint16_t heldKeyMods = 0;
    };
    static Translation translate(const SDL_Event& event, const View& view, std::vector<InputEvent>& out);

    // SDL's key modifiers as host modifier bits, and an SDL key event as a
    // raw key (nothing for keys the program cannot know).
    static std::uint16_t hostModifiers(std::uint16_t sdlMods);
    static std::optional<RawKey> rawKey(const SDL_KeyboardEvent& key);

    // Copies the rectangles (desktop coordinates) of `frame` into `target`
    // where `view` puts them; returns the target areas written, for the host
    // to show. Parts outside either picture are left out.
    static std::vector<SDL_Rect> blit(const Surface& frame, std::span<const RECTL> rects,
                                      const Viewport& view, SDL_Surface& target);

private:
    SdlBackend(SDL_Window* window, std::uint64_t startTicks);

    static Translation translateWith(const SDL_Event& event, InputNormaliser& input,
                                     std::vector<InputEvent>& out);
    // Translates and, for the backend's own events, acts on one host event.
    void handle(const SDL_Event& event, std::vector<InputEvent>& out);
    // Sizes and places the hidden window for a desktop of the given size.
    void place(int desktopWidth, int desktopHeight);
    // Copies the given rectangles of the desktop last presented into the
    // window and shows them.
    void show(std::span<const RECTL> rects);
    // Fits the desktop to the window as it is now and shows all of it.
    void showWhole();
    // Shows the frame again after the host uncovered (SDL_WINDOWEVENT_EXPOSED)
    // or resized (SDL_WINDOWEVENT_SIZE_CHANGED, to width × height) the window.
    void redraw(std::uint8_t windowEvent, int width, int height);
    // Sound: opened at the first beep of a run, closed again when idle.
    bool openAudio();
    void closeAudio();
    // Plays a square wave of `hz` on the open device until `end` (ticks).
    void play(ULONG hz, std::uint64_t end);
    // How long the device still plays what is queued and what it holds, in
    // milliseconds.
    std::uint32_t audioLeftMs() const;

    SDL_Window* window_;
    std::uint64_t startTicks_;
    Viewport viewport_;
    InputNormaliser input_;
    bool shown_ = false;
    bool quitSent_ = false;  // for a host window that went away
    // The size of the window surface that showWhole last filled. A resize
    // event for that size comes after the fill (often our own first sizing)
    // and finds the surface complete.
    int filledWidth_ = 0;
    int filledHeight_ = 0;
    // The desktop of the last present: the session's own surface, which
    // lives as long as the session that owns this backend. Read again only
    // when a resize leaves the window with an empty surface.
    const Surface* desktop_ = nullptr;
    // A machine without sound beeps silently; it is asked only once.
    enum class Audio : std::uint8_t { Closed, Open, Unavailable };
    Audio audio_ = Audio::Closed;
    std::uint32_t audioDevice_ = 0;
    int audioRate_ = 0;
    std::uint32_t audioPeriodMs_ = 0;  // what the device holds beyond the queue
    ToneSchedule tones_;
};

}  // namespace platform
