/*
 * Checks the translation between SDL and the desktop's own conventions, first through static
 * functions and then through a running backend. The translation tests build an SDL_Event by hand,
 * pass it with a View to SdlBackend::translate and inspect the InputEvents it appends; the blit
 * test copies a Surface into an SDL surface in memory and reads pixels back. The later tests
 * create a real backend, and for those order matters: SDL picks its drivers from environment
 * variables, so these are set before create(), and a second create() gives null while one backend
 * is alive. Desktop coordinates start at the lower left while SDL's start at the upper left, so
 * many expected values are flipped.
 */
#include <SDL.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/SdlBackend.h"

using platform::InputEvent;
using platform::SdlBackend;
using platform::Surface;
using platform::Viewport;
using Kind = InputEvent::Kind;
using Translation = SdlBackend::Translation;

namespace {

// SDL_Event is a union whose members all begin with the type, so e.type and e.key.type name the
// same storage. Any type other than SDL_KEYDOWN is marked as released.
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

// SDL stores the text in a fixed array inside the event; the bounded copy always terminates it and
// would cut longer text short, so cases must stay short.
SDL_Event textEvent(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    return e;
}

// Motion and button events lay out their coordinates differently within the union, so the type
// decides which member is filled. For motion the button argument is ignored.
SDL_Event mouseEvent(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// A 640 × 480 desktop filling the window at scale 1.
const SdlBackend::View kDesktop{1, 640, 480, 0, 0, 0};

// Starts from an empty vector, so the result holds just what this one event produced. The
// Translation code is dropped; tests that need it call translate() directly.
std::vector<InputEvent> translated(const SDL_Event& e, SdlBackend::View view = kDesktop) {
    std::vector<InputEvent> out;
    SdlBackend::translate(e, view, out);
    return out;
}

}  // namespace

// --- keys -------------------------------------------------------------------

TEST(SdlTranslateKeys, EachKeyGivesItsVirtualKeyOrItsCharacter) {
    struct Case {
        const char* what;
        SDL_Keycode sym;
        Uint16 mod;
        USHORT vk;
        UCHAR ch;
        USHORT kc;
    };
    // The character comes from the keycode and not from the modifiers, so Shift+C still gives 'c'
    // with KC_SHIFT beside it. Num lock chooses the keypad's meaning: SDLK_KP_4 is VK_LEFT without
    // it and '4' with it, while the expected modifiers stay 0 because num lock itself is not
    // passed on.
    const Case cases[] = {
        {"Alt+C chord", SDLK_c, KMOD_LALT, VK_NONE, 'c', KC_ALT},
        {"shifted letter stays lower case", SDLK_c, KMOD_LSHIFT, VK_NONE, 'c', KC_SHIFT},
        {"Ctrl+V chord", SDLK_v, KMOD_RCTRL, VK_NONE, 'v', KC_CTRL},
        {"digit", SDLK_5, KMOD_NONE, VK_NONE, '5', 0},
        {"space is a character key", SDLK_SPACE, KMOD_NONE, VK_NONE, ' ', 0},
        {"punctuation", SDLK_PERIOD, KMOD_NONE, VK_NONE, '.', 0},
        {"tab", SDLK_TAB, KMOD_NONE, VK_TAB, 0, 0},
        {"shift+tab", SDLK_TAB, KMOD_RSHIFT, VK_BACKTAB, 0, KC_SHIFT},
        {"main enter", SDLK_RETURN, KMOD_NONE, VK_NEWLINE, 0, 0},
        {"keypad enter", SDLK_KP_ENTER, KMOD_NONE, VK_ENTER, 0, 0},
        {"escape", SDLK_ESCAPE, KMOD_NONE, VK_ESC, 0, 0},
        {"backspace", SDLK_BACKSPACE, KMOD_NONE, VK_BACKSPACE, 0, 0},
        {"delete", SDLK_DELETE, KMOD_LSHIFT, VK_DELETE, 0, KC_SHIFT},
        {"insert", SDLK_INSERT, KMOD_LCTRL, VK_INSERT, 0, KC_CTRL},
        {"home", SDLK_HOME, KMOD_NONE, VK_HOME, 0, 0},
        {"left", SDLK_LEFT, KMOD_NONE, VK_LEFT, 0, 0},
        {"F1", SDLK_F1, KMOD_NONE, VK_F1, 0, 0},
        {"Alt+F4", SDLK_F4, KMOD_LALT, VK_F4, 0, KC_ALT},
        {"F10", SDLK_F10, KMOD_NONE, VK_F10, 0, 0},
        {"alt itself", SDLK_LALT, KMOD_LALT, VK_ALT, 0, KC_ALT},
        {"right ctrl itself", SDLK_RCTRL, KMOD_RCTRL, VK_CTRL, 0, KC_CTRL},
        {"keypad 4 without num lock", SDLK_KP_4, KMOD_NONE, VK_LEFT, 0, 0},
        {"keypad . without num lock", SDLK_KP_PERIOD, KMOD_NONE, VK_DELETE, 0, 0},
        {"keypad 4 with num lock", SDLK_KP_4, KMOD_NUM, VK_NONE, '4', 0},
        {"keypad . with num lock", SDLK_KP_PERIOD, KMOD_NUM, VK_NONE, '.', 0},
        {"keypad minus", SDLK_KP_MINUS, KMOD_NONE, VK_NONE, '-', 0},
    };
    for (const Case& c : cases) {
        const auto out = translated(keyEvent(SDL_KEYDOWN, c.sym, c.mod));
        // Has to be an ASSERT: the lines below index out[0], which does not exist when nothing was
        // translated.
        ASSERT_EQ(out.size(), 1u) << c.what;
        EXPECT_EQ(out[0].kind, Kind::KeyDown) << c.what;
        EXPECT_EQ(out[0].vk, c.vk) << c.what;
        EXPECT_EQ(out[0].ch, c.ch) << c.what;
        EXPECT_EQ(out[0].modifiers, c.kc) << c.what;
    }
}

// SDL's modifier state in a release no longer contains the key that went up, so releasing Shift is
// expected to report VK_SHIFT with modifiers 0.
TEST(SdlTranslateKeys, ReleaseMirrorsThePressWithTheModifiersLeft) {
    const auto up = translated(keyEvent(SDL_KEYUP, SDLK_LSHIFT, KMOD_NONE));
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].kind, Kind::KeyUp);
    EXPECT_EQ(up[0].vk, VK_SHIFT);
    EXPECT_EQ(up[0].modifiers, 0);
    const auto letterUp = translated(keyEvent(SDL_KEYUP, SDLK_a, KMOD_LALT));
    ASSERT_EQ(letterUp.size(), 1u);
    EXPECT_EQ(letterUp[0].ch, 'a');
}

// The last argument of keyEvent marks an auto-repeat. A held arrow or letter goes on producing
// input, but a held Alt or Shift must count as one press.
TEST(SdlTranslateKeys, ModifierKeysDoNotRepeatOtherKeysDo) {
    std::vector<InputEvent> out;
    EXPECT_EQ(SdlBackend::translate(keyEvent(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT, 1), kDesktop, out),
              Translation::Ignored);
    EXPECT_EQ(SdlBackend::translate(keyEvent(SDL_KEYDOWN, SDLK_RSHIFT, KMOD_RSHIFT, 1), kDesktop, out),
              Translation::Ignored);
    EXPECT_EQ(SdlBackend::translate(keyEvent(SDL_KEYDOWN, SDLK_LEFT, KMOD_NONE, 1), kDesktop, out),
              Translation::Input);
    EXPECT_EQ(SdlBackend::translate(keyEvent(SDL_KEYDOWN, SDLK_x, KMOD_NONE, 1), kDesktop, out),
              Translation::Input);
    // All four calls append to the same vector, so a size of 2 shows that the ignored repeats
    // added nothing while the arrow and the letter added one event each.
    EXPECT_EQ(out.size(), 2u);
}

// Keypad 5 has no navigation meaning when num lock is off. SDL's keycode for é is its Unicode
// value, 0xE9, which is outside ASCII; such a character is delivered by the text event instead, as
// the next test shows.
TEST(SdlTranslateKeys, KeysWithoutMeaningSendNothing) {
    const SDL_Keycode keys[] = {SDLK_F11, SDLK_F12, SDLK_AUDIOPLAY, SDLK_KP_5,
                                0xE9 /* é on a French layout */};
    for (const SDL_Keycode sym : keys) {
        std::vector<InputEvent> out;
        EXPECT_EQ(SdlBackend::translate(keyEvent(SDL_KEYDOWN, sym), kDesktop, out), Translation::Ignored)
            << sym;
        EXPECT_TRUE(out.empty()) << sym;
    }
}

// --- text -------------------------------------------------------------------

TEST(SdlTranslateText, Utf8BecomesCodePage850CharactersInOrder) {
    struct Case {
        const char* utf8;
        std::string cp850;
    };
    // A hex escape in C++ takes in as many hex digits as follow, so "\xAA1" would be read as one
    // oversized value. Writing '1' as \x31 and 'b' as \x62 ends the escape before them.
    const Case cases[] = {
        {"a", "a"},
        {"\xC3\xA9", "\x82"},            // é
        {"\xC3\x84", "\x8E"},            // Ä
        {"\xC3\xAA\x31,", "\x88\x31,"},  // ê then "1,"
        {"a\xE2\x82\xAC\x62", "ab"},     // the euro sign is not in the code page
        {"\xE6\xBC\xA2", ""},            // nor are CJK characters
        {"\xC3", ""},                    // malformed
        {"\t\x7F", ""},                  // control characters come as keys
    };
    for (const Case& c : cases) {
        const auto out = translated(textEvent(c.utf8));
        // Collecting the events into a string checks their number and their order in a single
        // comparison.
        std::string got;
        for (const InputEvent& e : out) {
            EXPECT_EQ(e.kind, Kind::Char);
            got += static_cast<char>(e.ch);
        }
        EXPECT_EQ(got, c.cp850) << c.utf8;
    }
}

// Ctrl+V already arrives as a key event with its modifier, so text that comes with it would count
// the same press twice. AltGr is different: on many layouts it is the way to type characters such
// as '@', so right Alt permits text even when Ctrl is reported with it.
TEST(SdlTranslateText, ChordsTypeNothingButAltGrDoes) {
    struct Case {
        Uint16 held;
        bool typed;
    };
    const Case cases[] = {
        {KMOD_NONE, true},
        {KMOD_LSHIFT, true},
        {KMOD_LCTRL, false},
        {KMOD_RCTRL, false},
        {KMOD_LALT, false},
        {KMOD_RALT, true},               // AltGr
        {KMOD_LCTRL | KMOD_RALT, true},  // AltGr as some hosts report it
        {KMOD_MODE, true},
    };
    for (const Case& c : cases) {
        // SDL's text event has no modifier field, so the keys held down have to reach translate()
        // through the View.
        SdlBackend::View view = kDesktop;
        view.heldKeyMods = c.held;
        const auto out = translated(textEvent("@"), view);
        EXPECT_EQ(out.size(), c.typed ? 1u : 0u) << "mods " << c.held;
    }
}

// --- mouse and window ---------------------------------------------------------

TEST(SdlTranslateMouse, HostPixelsBecomeDesktopPixelsFromTheLowerLeft) {
    struct Case {
        int hostX, hostY, scale;
        LONG x, y;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 479},  {639, 479, 1, 639, 0},
        {0, 0, 2, 0, 479},  {1279, 959, 2, 639, 0},
        {3, 3, 2, 1, 478},  {-1, 0, 2, -1, 479},  // outside: rounded down, not towards zero
        {0, 961, 2, 0, -1}, {1000000, -1000000, 1, 32767, 32767},
    };
    for (const Case& c : cases) {
        SdlBackend::View view = kDesktop;
        view.scale = c.scale;
        const auto out = translated(mouseEvent(SDL_MOUSEMOTION, c.hostX, c.hostY), view);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].kind, Kind::MouseMove);
        EXPECT_EQ(out[0].x, c.x) << c.hostX << "," << c.hostY << " x" << c.scale;
        EXPECT_EQ(out[0].y, c.y) << c.hostX << "," << c.hostY << " x" << c.scale;
    }
}

// SDL numbers the buttons left 1, middle 2, right 3, whereas the desktop expects left 1, right 2,
// middle 3, so the last two change places. Extra buttons such as X1 produce no event.
TEST(SdlTranslateMouse, ButtonsAreNumberedLeftRightMiddle) {
    SdlBackend::View view = kDesktop;
    // Mouse button events carry no modifiers in SDL, so Shift is supplied through the View and
    // must come out as KC_SHIFT.
    view.heldKeyMods = KMOD_LSHIFT;
    const auto left = translated(mouseEvent(SDL_MOUSEBUTTONDOWN, 10, 470, SDL_BUTTON_LEFT), view);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].kind, Kind::ButtonDown);
    EXPECT_EQ(left[0].button, 1);
    EXPECT_EQ(left[0].x, 10);
    // Host row 470 counted from the top is row 479 - 470 = 9 counted from the bottom.
    EXPECT_EQ(left[0].y, 9);
    EXPECT_EQ(left[0].modifiers, KC_SHIFT);
    const auto right = translated(mouseEvent(SDL_MOUSEBUTTONUP, 0, 0, SDL_BUTTON_RIGHT));
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(right[0].kind, Kind::ButtonUp);
    EXPECT_EQ(right[0].button, 2);
    EXPECT_EQ(translated(mouseEvent(SDL_MOUSEBUTTONDOWN, 0, 0, SDL_BUTTON_MIDDLE)).at(0).button, 3);
    EXPECT_TRUE(translated(mouseEvent(SDL_MOUSEBUTTONDOWN, 0, 0, SDL_BUTTON_X1)).empty());
}

// An exposure is answered with Redraw alone, because it asks for the picture again and is no input
// for the program.
TEST(SdlTranslateWindow, ExposureRedrawsAndQuitEnds) {
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    std::vector<InputEvent> out;
    EXPECT_EQ(SdlBackend::translate(exposed, kDesktop, out), Translation::Redraw);
    EXPECT_TRUE(out.empty());

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // Closing the last window makes SDL post SDL_QUIT too, so translating the close as well would
    // report the end twice.
    EXPECT_EQ(SdlBackend::translate(close, kDesktop, out), Translation::Ignored) << "SDL_QUIT follows it";

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(SdlBackend::translate(quit, kDesktop, out), Translation::Input);
    // The vector is shared by all three calls, so one entry also shows that the close added none.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, Kind::Quit);
}

// --- scale and copying to the window ---------------------------------------------

class SdlBlit : public ::testing::TestWithParam<Uint32> {};

// The frame is green with one red and one blue corner, so a missing flip or swapped colour
// channels would show up in the corner checks.
TEST_P(SdlBlit, CopiesOnlyTheRectanglesScaledAndFlipped) {
    constexpr int k = 2;
    Surface frame(640, 480, 0xFFFFFF);
    frame.fill(RECTL{0, 0, 640, 480}, 0x00FF00);  // exact in every format tried
    frame.setPixel(0, 0, 0xFF0000);               // lower left
    frame.setPixel(639, 479, 0x0000FF);           // upper right
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 640 * k, 480 * k, 32, GetParam());
    ASSERT_NE(target, nullptr);
    // Black appears nowhere in the frame, so a pixel that is still black afterwards was not
    // touched by the copy.
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));

    // The right and top edges are exclusive: {0, 0, 1, 1} is a single pixel. The second rectangle
    // reaches far beyond the frame and must be clipped to 40 × 10 pixels, and the third has no
    // width.
    const RECTL rects[] = {{0, 0, 1, 1}, {600, 470, 5000, 5000}, {10, 10, 10, 20}};
    const auto updated = SdlBackend::blit(frame, rects, Viewport(640, 480, k), *target);

    // Reads one target pixel as 0xRRGGBB whatever the format. raw starts at zero because a 16-bit
    // format fills only two of its four bytes.
    auto at = [&](int hx, int hy) {
        Uint32 raw = 0;
        std::memcpy(
            &raw,
            static_cast<Uint8*>(target->pixels) + hy * target->pitch + hx * target->format->BytesPerPixel,
            target->format->BytesPerPixel);
        Uint8 r, g, b;
        SDL_GetRGB(raw, target->format, &r, &g, &b);
        return (Uint32{r} << 16) | (Uint32{g} << 8) | b;
    };
    EXPECT_EQ(at(0, 959), 0xFF0000u) << "lower left lands at the bottom";
    EXPECT_EQ(at(1, 958), 0xFF0000u) << "as a 2 × 2 block";
    EXPECT_EQ(at(2, 959), 0x000000u) << "next pixel was not in a rectangle";
    EXPECT_EQ(at(1279, 0), 0x0000FFu);
    // Desktop column 600 and row 470 are the clipped rectangle's left and lower edges. At scale 2
    // they give host column 1200 and, after the flip, rows 18 and 19; the two checks that follow
    // look just outside those edges.
    EXPECT_EQ(at(1200, 19), 0x00FF00u);
    EXPECT_EQ(at(1198, 19), 0x000000u);
    EXPECT_EQ(at(1200, 20), 0x000000u);

    // The returned rectangles are in host pixels, in the order of the input and already clipped:
    // 40 × 10 desktop pixels become 80 × 20 starting at (1200, 0).
    ASSERT_EQ(updated.size(), 2u) << "the empty rectangle is left out";
    EXPECT_EQ(updated[0].x, 0);
    EXPECT_EQ(updated[0].y, 958);
    EXPECT_EQ(updated[0].w, 2);
    EXPECT_EQ(updated[0].h, 2);
    EXPECT_EQ(updated[1].x, 1200);
    EXPECT_EQ(updated[1].y, 0);
    EXPECT_EQ(updated[1].w, 80);
    EXPECT_EQ(updated[1].h, 20);
    SDL_FreeSurface(target);
}

// The formats differ in pixel size and channel order: RGB565 has two bytes per pixel, and BGR888
// swaps red and blue, which a copy of raw 0xRRGGBB values would get wrong.
INSTANTIATE_TEST_SUITE_P(Formats, SdlBlit,
                         ::testing::Values(SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_BGR888),
                         [](const auto& info) {
                             // GoogleTest builds the test's name from this string, so the common
                             // prefix is cut off: "SDL_PIXELFORMAT_RGB565" becomes "RGB565".
                             std::string name = SDL_GetPixelFormatName(info.param);
                             return name.substr(std::string("SDL_PIXELFORMAT_").size());
                         });

// --- the backend itself, on SDL's dummy drivers -------------------------------------

class SdlBackendDummy : public ::testing::Test {
protected:
    // Runs before each test body, and so before create() starts SDL. The last argument overwrites
    // a value set earlier, and the variables stay set in the process after the test.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
};

TEST_F(SdlBackendDummy, CreatesPresentsAndPollsWithoutADisplay) {
    auto backend = SdlBackend::create();
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(SdlBackend::create(), nullptr) << "one at a time: SDL's state is per process";

    Surface desktop(640, 480, 0x408080);
    // The window appears with the first present, even though the list of changed rectangles is
    // empty.
    backend->present(desktop, {});
    desktop.fill(RECTL{100, 100, 200, 150}, 0xFFFFFF);
    // The second rectangle starts outside the desktop, so present() has to cope with a partly
    // invisible area.
    const RECTL dirty[] = {{100, 100, 200, 150}, {-10, -10, 5, 5}};
    backend->present(desktop, dirty);

    SDL_Window* window = nullptr;
    // The test looks the window up through SDL itself, trying IDs from 1 upwards until one exists.
    for (Uint32 id = 1; id < 16 && window == nullptr; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Calcul");
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) << "shown by the first present";

    std::vector<InputEvent> events;
    // Takes out whatever creating and showing the window has queued, so that the wait below is
    // tested with the quit event.
    backend->pollEvents(events);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    events.clear();
    EXPECT_TRUE(backend->waitEvents(events));
    ASSERT_FALSE(events.empty());
    // Only the last event is checked, since window activity may still put others in front of it.
    EXPECT_EQ(events.back().kind, Kind::Quit);
}

TEST_F(SdlBackendDummy, TheWindowFitsTheDesktopItIsGivenAndThePointerFollowsAResize) {
    auto backend = SdlBackend::create();
    ASSERT_NE(backend, nullptr);
    // viewport() is called on the concrete backend type, hence the cast.
    auto& sdl = static_cast<SdlBackend&>(*backend);
    // Not the usual desktop: the size is the surface's, not one of the backend's own.
    Surface desktop(320, 200, 0x408080);
    backend->present(desktop, {});
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 64 && window == nullptr; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const int k = sdl.viewport().scale();
    EXPECT_EQ(w, 320 * k);
    EXPECT_EQ(h, 200 * k);
    EXPECT_LE(h, usable.h) << "fits the usable area";
    // With a usable height of 768, for example, scale 3 needs 600 rows and fits, while scale 4
    // would need 800, more than the 728 left after 40 are set aside.
    EXPECT_GT(200 * (k + 1), usable.h - 40)
        << "and is the largest whole scale that leaves room for a title bar";

    // The extra 41 and 101 pixels are too few for another scale step, so the scale stays k and the
    // surplus becomes margins: 41 / 2 = 20 and 101 / 2 = 50, rounded down. The viewport changes
    // once the resize event has been polled.
    SDL_SetWindowSize(window, 320 * k + 41, 200 * k + 101);
    std::vector<InputEvent> events;
    backend->pollEvents(events);  // the resize
    EXPECT_EQ(sdl.viewport(), Viewport(320, 200, k, 20, 50)) << "centred in the larger window";
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(window);
    // Exactly the new origin, so the pointer must land on column 0 and, counted from the bottom,
    // row 199. The old origin would give a different position.
    motion.motion.x = 20;
    motion.motion.y = 50;
    SDL_PushEvent(&motion);
    events.clear();
    backend->pollEvents(events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].x, 0) << "the desktop's top-left pixel";
    EXPECT_EQ(events[0].y, 199);
}

TEST(SdlBackendNoDisplay, CreateGivesNullRatherThanAnInvisibleWindow) {
    // SDL would fall back to a window in memory; a console with direct
    // rendering could really show one, so there the question does not arise.
    if (std::filesystem::exists("/dev/dri")) GTEST_SKIP() << "this machine can show a window without X";
    // The dummy tests may have left SDL_VIDEODRIVER set in this process, which would let create()
    // succeed. The variables are not restored; the backend tests further down choose the dummy
    // driver again in SetUp.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(SdlBackend::create(), nullptr);
}

// Each backend is a temporary that ends with its own statement, so the second create() succeeds
// only if the first one gave up its claim on SDL.
TEST_F(SdlBackendDummy, ANewBackendCanStartAfterTheLastOneEnded) {
    EXPECT_NE(SdlBackend::create(), nullptr);
    EXPECT_NE(SdlBackend::create(), nullptr);
}

TEST_F(SdlBackendDummy, BeepBlocksForItsDurationWithOrWithoutASoundDevice) {
    // The call returning before its tone has ended is the fault here; how
    // much later it returns is not tested.
    for (const char* driver : {"dummy", "no-such-driver"}) {
        // Set before create(), so that each round starts its backend with its own driver; the
        // unknown name stands for a machine without sound.
        setenv("SDL_AUDIODRIVER", driver, 1);
        auto backend = SdlBackend::create();
        ASSERT_NE(backend, nullptr);
        const ULONG start = backend->nowMs();
        backend->beep(440, 60);
        backend->beep(880, 30);
        // 60 ms and 30 ms add up to 90, which must pass even when no device plays the tones.
        EXPECT_GE(backend->nowMs() - start, 90u) << driver;
    }
}

TEST_F(SdlBackendDummy, WaitingForInputClosesTheSoundDeviceAndItsThread) {
    // Linux lists one directory per thread of the process under /proc/self/task, so the number of
    // entries is the number of threads.
    auto threads = [] {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& t : std::filesystem::directory_iterator("/proc/self/task")) ++n;
        return n;
    };
    auto backend = SdlBackend::create();
    ASSERT_NE(backend, nullptr);
    // Counted after create(), so that threads started along with the backend belong to the
    // baseline.
    const std::size_t before = threads();
    backend->beep(440, 30);
    // The beep has already returned here, so the device is still open after the tone; closing it
    // is left to the wait.
    ASSERT_GT(threads(), before) << "the dummy sound device plays on a thread of its own";
    // Input comes later, from another thread, once the idle backend has
    // had the time to let the tone play out and close the device.
    std::thread later([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    std::vector<InputEvent> events;
    EXPECT_TRUE(backend->waitEvents(events));
    // Joined before counting, as this helper would otherwise appear as one thread too many.
    later.join();
    EXPECT_EQ(threads(), before) << "no thread left behind by the beep";
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, Kind::Quit);

    backend->beep(440, 30);
    EXPECT_GT(threads(), before) << "the next beep opens it again";
}

// Converts in both directions: 0x82 is é in code page 850 and 0x8E is Ä.
TEST_F(SdlBackendDummy, ClipboardConvertsBetweenCodePage850AndUtf8) {
    auto backend = SdlBackend::create();
    ASSERT_NE(backend, nullptr);
    backend->setClipboardText("r\x82sultat 5.000000");
    char* host = SDL_GetClipboardText();
    EXPECT_STREQ(host, "r\xC3\xA9sultat 5.000000");
    // SDL returns a copy that the caller owns and must release with SDL_free.
    SDL_free(host);
    SDL_SetClipboardText("\xC3\x84 propos \xE2\x82\xAC");
    // The euro sign is dropped without a replacement, which leaves the space before it at the end.
    EXPECT_EQ(backend->clipboardText(), "\x8E propos ") << "the euro sign has no place in the code page";
}
