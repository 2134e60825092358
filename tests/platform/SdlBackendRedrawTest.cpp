// The window surface is the SDL backend's only copy of the frame: what it
// shows again when uncovered is the last frame presented, never the desktop
// as it stands half painted; after a resize, which empties the surface, it is
// filled from the desktop again. On SDL's dummy video driver.
#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/backend/SdlBackend.h"
#include "platform/wm/Session.h"

namespace {

using platform::InputEvent;
using platform::SdlBackend;
using platform::Surface;

// The desktop the backend shows, and so the size of its window at scale 1.
constexpr int kWidth = platform::Session::kBoxedDesktop.width;
constexpr int kHeight = platform::Session::kBoxedDesktop.height;
constexpr platform::Color kGround = 0x408080;
constexpr platform::Color kPainted = 0xFFFFFF;

class SdlBackendRedraw : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        backend_ = SdlBackend::create();
        ASSERT_NE(backend_, nullptr);
        for (Uint32 id = 1; id < 64 && window_ == nullptr; ++id) window_ = SDL_GetWindowFromID(id);
        ASSERT_NE(window_, nullptr);
    }

    // The colour the window shows at desktop pixel (x, y), y up.
    platform::Color shown(int x, int y) const {
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        EXPECT_NE(s, nullptr);
        if (s == nullptr) return 0;
        const int row = kHeight - 1 - y;
        Uint32 value = 0;
        std::memcpy(&value,
                    static_cast<const Uint8*>(s->pixels) + row * s->pitch + x * s->format->BytesPerPixel,
                    sizeof value);
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(value, s->format, &r, &g, &b);
        return (platform::Color{r} << 16) | (platform::Color{g} << 8) | b;
    }

    void sendWindowEvent(Uint8 which) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = which;
        e.window.windowID = SDL_GetWindowID(window_);
        SDL_PushEvent(&e);
        pump();
    }

    void pump() {
        std::vector<InputEvent> events;
        backend_->pollEvents(events);
    }

    // Declared before the backend, so it outlives it, as the session's does.
    Surface desktop_{kWidth, kHeight, kGround};
    std::unique_ptr<platform::Backend> backend_;
    SDL_Window* window_ = nullptr;
};

TEST_F(SdlBackendRedraw, PresentCopiesTheDirtyRectanglesOnly) {
    backend_->present(desktop_, {});
    ASSERT_EQ(shown(10, 10), kGround) << "the first present shows the whole desktop";

    desktop_.fill(RECTL{100, 100, 200, 150}, kPainted);
    desktop_.fill(RECTL{300, 300, 320, 320}, kPainted);
    const RECTL dirty[] = {{100, 100, 200, 150}};
    backend_->present(desktop_, dirty);
    EXPECT_EQ(shown(150, 120), kPainted);
    EXPECT_EQ(shown(310, 310), kGround) << "not in the dirty rectangles: not presented yet";
}

TEST_F(SdlBackendRedraw, UncoveredShowsTheLastFramePresentedNotAHalfPaintedDesktop) {
    backend_->present(desktop_, {});
    desktop_.fill(RECTL{0, 0, 640, 480}, kPainted);  // painting under way, not presented
    sendWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    EXPECT_EQ(shown(10, 10), kGround);
    EXPECT_EQ(shown(600, 400), kGround);
}

TEST_F(SdlBackendRedraw, ResizedRefillsTheNewSurfaceFromTheDesktop) {
    desktop_.fill(RECTL{20, 20, 40, 40}, kPainted);
    backend_->present(desktop_, {});
    SDL_SetWindowSize(window_, kWidth + 16, kHeight + 16);
    pump();  // SDL_WINDOWEVENT_SIZE_CHANGED
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, kWidth + 16) << "the dummy driver did not resize";
    EXPECT_EQ(shown(30, 30), kPainted);
    EXPECT_EQ(shown(10, 10), kGround);
}

}  // namespace
