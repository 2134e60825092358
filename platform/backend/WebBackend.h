// The program in a web page: the desktop shown on the page's <canvas>, with the page's pointer, keyboard,
// sound and clipboard. The only part of the program that talks to the page; the page's own half is
// web/index.html, which hands the program a host object (Module.calculHost)
// that queues the page's events and draws, sounds and copies for it.
//
// The program runs as in the real window: its loop, and the nested loops
// of its dialogs, block in waitEvents. Here blocking means suspending the
// program's whole stack and giving the page back to the browser until an
// event arrives (the build's ASYNCIFY); beep suspends the same way for the
// length of its tone. Nothing else ever suspends.
//
// What the page sends is the browser's raw events; InputNormaliser turns them
// into InputEvents with the same rules as every other host:
//
//  * keys by their KeyboardEvent.code (Shift, Control and Alt either side;
//    the right Alt when it is AltGr sends nothing), a character key by its
//    unshifted character: the key's own character when it is ASCII, else the
//    US character of its position (so that Alt+letter works on any layout),
//    else the key's character;
//  * text from the page's text input (typing, dead keys, compose and input
//    methods alike), UTF-8, turned into code page 850;
//  * the pointer in canvas pixels at the scale the page shows the desktop;
//  * what assistive technology does to the page's mirror of the windows
//    (web/mirror.js, built from the description this backend hands it, with
//    nodes named by their ids only): a button or a menu item activated, a
//    text box focused. Each becomes the click a person would make there, so
//    it goes through the program exactly as that click would.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/backend/InputNormaliser.h"

namespace platform {

class WebBackend final : public Backend {
public:
    // Null when the page has no host object or no canvas for the program.
    // The canvas is opened at `desktop`'s size, that of the surface that
    // will be presented.
    static std::unique_ptr<Backend> create(DesktopSize desktop);
    // Takes the mirror's elements away: the program has ended.
    ~WebBackend() override;

    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    void pollEvents(std::vector<InputEvent>& out) override;
    bool waitEvents(std::vector<InputEvent>& out) override;
    void present(const Surface& desktop, std::span<const RECTL> dirty) override;
    void beep(ULONG hz, ULONG ms) override;
    std::string clipboardText() override;
    void setClipboardText(std::string_view cp850) override;
    ULONG nowMs() override;

    AccessibilitySink* accessibility() override { return &mirror_; }

private:
    explicit WebBackend(DesktopSize desktop);

    // Takes the events the page has queued; false when there were none.
    bool drain(std::vector<InputEvent>& out);
    // The click that carries out an action on a node of the last
    // description; nothing for a node that is gone.
    void act(std::uint64_t node, int action, std::vector<InputEvent>& out) const;

    DesktopSize desktop_;  // what the canvas was opened at; the page's pointer is in it
    InputNormaliser input_;
    // The canvas's picture in the page's byte order (R, G, B, A), kept here
    // so that only changed rectangles are converted and drawn.
    std::unique_ptr<std::uint32_t[]> rgba_;
    int width_ = 0;
    int height_ = 0;
    double startMs_;  // the page's clock (ms since navigation) when the backend started
    // Hands the description to the page's mirror and keeps it, for the
    // page's actions point into it. A member rather than a second base of
    // the backend: the browser build then needs no code for casts across
    // several bases.
    class Mirror final : public AccessibilitySink {
    public:
        void describe(std::span<const AccessibleNode> nodes) override;
        std::vector<AccessibleNode> described;
        int desktopHeight = 0;
    };
    Mirror mirror_;
};

}  // namespace platform
