#include "platform/backend/SdlBackend.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/Codepage850.h"

namespace platform {

namespace {

constexpr int kDesktopWidth = 640;
constexpr int kDesktopHeight = 480;

// SDL keeps its state per process; a second backend would share and then
// tear down the first one's window system.
bool backendAlive = false;

// --- input ---------------------------------------------------------------

LONG floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return static_cast<LONG>(
        std::clamp<std::int64_t>(q, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// Mouse positions are packed into 16 bits further on; a pointer dragged far
// outside the window must not wrap round into the desktop.
LONG clampShort(std::int64_t v) {
    return static_cast<LONG>(std::clamp<std::int64_t>(v, -32768, 32767));
}

POINTL toDesktop(int hostX, int hostY, const SdlBackend::View& view) {
    const std::int64_t x = floorDiv(hostX, view.scale);
    const std::int64_t y = std::int64_t{view.desktopHeight} - 1 - floorDiv(hostY, view.scale);
    return POINTL{clampShort(x), clampShort(y)};
}

USHORT toKc(std::uint16_t sdlMods) {
    USHORT kc = 0;
    if (sdlMods & KMOD_SHIFT) kc |= KC_SHIFT;
    if (sdlMods & KMOD_CTRL) kc |= KC_CTRL;
    if (sdlMods & KMOD_ALT) kc |= KC_ALT;
    return kc;
}

struct KeyMeaning {
    USHORT vk = VK_NONE;
    UCHAR ch = 0;
};

// The keypad's second meanings, used while Num Lock is off.
std::optional<USHORT> keypadNavigation(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_KP_0:
            return VK_INSERT;
        case SDLK_KP_1:
            return VK_END;
        case SDLK_KP_2:
            return VK_DOWN;
        case SDLK_KP_3:
            return VK_PAGEDOWN;
        case SDLK_KP_4:
            return VK_LEFT;
        case SDLK_KP_6:
            return VK_RIGHT;
        case SDLK_KP_7:
            return VK_HOME;
        case SDLK_KP_8:
            return VK_UP;
        case SDLK_KP_9:
            return VK_PAGEUP;
        case SDLK_KP_PERIOD:
            return VK_DELETE;
        default:
            return std::nullopt;
    }
}

std::optional<UCHAR> keypadCharacter(SDL_Keycode sym) {
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return static_cast<UCHAR>('1' + (sym - SDLK_KP_1));
    switch (sym) {
        case SDLK_KP_0:
            return '0';
        case SDLK_KP_PERIOD:
            return '.';
        case SDLK_KP_DIVIDE:
            return '/';
        case SDLK_KP_MULTIPLY:
            return '*';
        case SDLK_KP_MINUS:
            return '-';
        case SDLK_KP_PLUS:
            return '+';
        default:
            return std::nullopt;
    }
}

std::optional<KeyMeaning> meaningOf(SDL_Keycode sym, std::uint16_t mods) {
    switch (sym) {
        case SDLK_BACKSPACE:
            return KeyMeaning{VK_BACKSPACE};
        case SDLK_TAB:
            return KeyMeaning{(mods & KMOD_SHIFT) ? VK_BACKTAB : VK_TAB};
        case SDLK_RETURN:
            return KeyMeaning{VK_NEWLINE};
        case SDLK_KP_ENTER:
            return KeyMeaning{VK_ENTER};
        case SDLK_ESCAPE:
            return KeyMeaning{VK_ESC};
        case SDLK_PAGEUP:
            return KeyMeaning{VK_PAGEUP};
        case SDLK_PAGEDOWN:
            return KeyMeaning{VK_PAGEDOWN};
        case SDLK_END:
            return KeyMeaning{VK_END};
        case SDLK_HOME:
            return KeyMeaning{VK_HOME};
        case SDLK_LEFT:
            return KeyMeaning{VK_LEFT};
        case SDLK_UP:
            return KeyMeaning{VK_UP};
        case SDLK_RIGHT:
            return KeyMeaning{VK_RIGHT};
        case SDLK_DOWN:
            return KeyMeaning{VK_DOWN};
        case SDLK_INSERT:
            return KeyMeaning{VK_INSERT};
        case SDLK_DELETE:
            return KeyMeaning{VK_DELETE};
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return KeyMeaning{VK_SHIFT};
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return KeyMeaning{VK_CTRL};
        case SDLK_LALT:
        case SDLK_RALT:
            return KeyMeaning{VK_ALT};
        default:
            break;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F10) return KeyMeaning{static_cast<USHORT>(VK_F1 + (sym - SDLK_F1))};
    const bool numLock = mods & KMOD_NUM;
    if (!numLock) {
        if (const auto vk = keypadNavigation(sym)) return KeyMeaning{*vk};
        if (sym == SDLK_KP_5) return std::nullopt;  // no second meaning
    }
    if (const auto ch = keypadCharacter(sym)) return KeyMeaning{VK_NONE, *ch};
    // Printable keys have their unshifted ASCII character as key code.
    if (sym >= 0x20 && sym < 0x7F) {
        const char c = static_cast<char>(sym);
        return KeyMeaning{VK_NONE, static_cast<UCHAR>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c)};
    }
    return std::nullopt;
}

SdlBackend::Translation translateKey(const SDL_KeyboardEvent& key, std::vector<InputEvent>& out) {
    const auto meaning = meaningOf(key.keysym.sym, key.keysym.mod);
    if (!meaning) return SdlBackend::Translation::Ignored;
    const bool modifierKey = meaning->vk == VK_SHIFT || meaning->vk == VK_CTRL || meaning->vk == VK_ALT;
    // A held Alt would otherwise enter and leave menu mode over and over.
    if (key.repeat && modifierKey) return SdlBackend::Translation::Ignored;
    InputEvent e;
    e.kind = key.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    e.vk = meaning->vk;
    e.ch = meaning->ch;
    e.modifiers = toKc(key.keysym.mod);
    out.push_back(e);
    return SdlBackend::Translation::Input;
}

SdlBackend::Translation translateText(const char* utf8, std::uint16_t held, std::vector<InputEvent>& out) {
    // Hosts differ in whether Ctrl+V or Alt+C also type a character; here
    // they never do. AltGr (right Alt, or Ctrl+Alt on some hosts) does type.
    const bool chord = (held & (KMOD_CTRL | KMOD_LALT)) && !(held & (KMOD_RALT | KMOD_MODE));
    if (chord) return SdlBackend::Translation::Ignored;
    const std::size_t before = out.size();
    for (const char c : cp850::fromUtf8(utf8)) {
        const auto byte = static_cast<UCHAR>(c);
        if (byte < 0x20 || byte == 0x7F) continue;  // those keys arrive as KeyDown
        InputEvent e;
        e.kind = InputEvent::Kind::Char;
        e.ch = byte;
        e.modifiers = toKc(held);
        out.push_back(e);
    }
    return out.size() > before ? SdlBackend::Translation::Input : SdlBackend::Translation::Ignored;
}

std::optional<int> platformButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 1;
        case SDL_BUTTON_RIGHT:
            return 2;
        case SDL_BUTTON_MIDDLE:
            return 3;
        default:
            return std::nullopt;
    }
}

// --- probing the host ----------------------------------------------------

// Host libraries report a missing display or sound device on stderr while
// SDL probes them (ALSA prints several lines). For us that is an answer,
// not an error, so the probing is done with stderr pointed at /dev/null.
class StderrSilenced {
public:
    StderrSilenced() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && devNull >= 0) dup2(devNull, STDERR_FILENO);
        if (devNull >= 0) close(devNull);
    }
    ~StderrSilenced() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    StderrSilenced(const StderrSilenced&) = delete;
    StderrSilenced& operator=(const StderrSilenced&) = delete;

private:
    int saved_ = -1;
};

// --- pixels ----------------------------------------------------------------

void putPixel(Uint8* at, int bytesPerPixel, Uint32 value) {
    switch (bytesPerPixel) {
        case 1:
            *at = static_cast<Uint8>(value);
            break;
        case 2: {
            const auto v16 = static_cast<Uint16>(value);
            std::memcpy(at, &v16, sizeof v16);
            break;
        }
        case 3:
            if (SDL_BYTEORDER == SDL_BIG_ENDIAN) {
                at[0] = static_cast<Uint8>(value >> 16), at[1] = static_cast<Uint8>(value >> 8);
                at[2] = static_cast<Uint8>(value);
            } else {
                at[0] = static_cast<Uint8>(value), at[1] = static_cast<Uint8>(value >> 8);
                at[2] = static_cast<Uint8>(value >> 16);
            }
            break;
        default:
            std::memcpy(at, &value, sizeof value);
            break;
    }
}

template <int Scale>
void replicate(const Color* src, int count, Uint32 alpha, Uint32* out) {
    for (int i = 0; i < count; ++i) {
        const Uint32 value = src[i] | alpha;
        for (int s = 0; s < Scale; ++s) out[i * Scale + s] = value;
    }
}

// Writes `count` desktop pixels, each `scale` times across, at `dst`.
void writeScaledRow(const Color* src, int count, int scale, const SDL_PixelFormat& format, Uint8* dst) {
    // The window surface is almost always 32-bit xRGB, which is our own
    // layout: a plain copy, or one store per host pixel.
    if (format.format == SDL_PIXELFORMAT_RGB888 || format.format == SDL_PIXELFORMAT_ARGB8888) {
        const Uint32 alpha = format.format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0u;
        if (scale == 1 && alpha == 0) {
            std::memcpy(dst, src, static_cast<std::size_t>(count) * sizeof(Color));
            return;
        }
        auto* out = reinterpret_cast<Uint32*>(dst);  // SDL keeps 32-bit rows 4-aligned
        switch (scale) {
            // The usual factors get a loop of their own, which the compiler
            // can vectorise; a run-time inner count defeats it.
            case 1:
                replicate<1>(src, count, alpha, out);
                break;
            case 2:
                replicate<2>(src, count, alpha, out);
                break;
            case 3:
                replicate<3>(src, count, alpha, out);
                break;
            default:
                for (int i = 0; i < count; ++i) {
                    const Uint32 value = src[i] | alpha;
                    for (int s = 0; s < scale; ++s) *out++ = value;
                }
        }
        return;
    }
    const int bpp = format.BytesPerPixel;
    for (int i = 0; i < count; ++i) {
        const Color c = src[i];
        const Uint32 value = SDL_MapRGB(&format, static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8),
                                        static_cast<Uint8>(c));
        for (int s = 0; s < scale; ++s, dst += bpp) putPixel(dst, bpp, value);
    }
}

}  // namespace

// --- translation ---------------------------------------------------------------

SdlBackend::Translation SdlBackend::translate(const SDL_Event& event, const View& view,
                                              std::vector<InputEvent>& out) {
    assert(view.scale >= 1 && "the window shows the desktop at least at its own size");
    switch (event.type) {
        case SDL_MOUSEMOTION: {
            const POINTL p = toDesktop(event.motion.x, event.motion.y, view);
            InputEvent e;
            e.kind = InputEvent::Kind::MouseMove;
            e.x = p.x;
            e.y = p.y;
            e.modifiers = toKc(view.heldKeyMods);
            out.push_back(e);
            return Translation::Input;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const auto button = platformButton(event.button.button);
            if (!button) return Translation::Ignored;
            const POINTL p = toDesktop(event.button.x, event.button.y, view);
            InputEvent e;
            e.kind =
                event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp;
            e.x = p.x;
            e.y = p.y;
            e.button = *button;
            e.modifiers = toKc(view.heldKeyMods);
            out.push_back(e);
            return Translation::Input;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return translateKey(event.key, out);
        case SDL_TEXTINPUT:
            return translateText(event.text.text, view.heldKeyMods, out);
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    return Translation::Redraw;
                default:
                    return Translation::Ignored;
            }
        case SDL_QUIT: {
            // Closing the only window is followed by SDL_QUIT (the hint is
            // set at start), so the close itself sends nothing.
            InputEvent e;
            e.kind = InputEvent::Kind::Quit;
            out.push_back(e);
            return Translation::Input;
        }
        default:
            return Translation::Ignored;
    }
}

int SdlBackend::scaleFor(int usableWidth, int usableHeight) {
    return std::max(1, std::min(usableWidth / kDesktopWidth, usableHeight / kDesktopHeight));
}

// --- life ------------------------------------------------------------------------

std::unique_ptr<Backend> SdlBackend::create() {
    if (backendAlive) return nullptr;
    // The accelerated path would load a GL driver for what is a plain copy
    // of a small picture: tens of megabytes and a slower start.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "1");
    const bool driverChosen = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    {
        // Probing for a display that is not there makes some client
        // libraries complain on stderr; finding none is an answer, not an error.
        const StderrSilenced quiet;
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return nullptr;
    }
    // Without a display SDL falls back to drawing into memory, where nobody
    // would see the window. That is only wanted when asked for (tests).
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool inMemory =
        driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (inMemory && !driverChosen) {
        SDL_Quit();
        return nullptr;
    }
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) scale = scaleFor(usable.w, usable.h);
    // Hidden until the first frame is ready, so it is mapped once, with content.
    SDL_Window* window = SDL_CreateWindow("Calcul", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          kDesktopWidth * scale, kDesktopHeight * scale, SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        SDL_Quit();
        return nullptr;
    }
    SDL_StartTextInput();
    return std::unique_ptr<Backend>(new SdlBackend(window, scale, SDL_GetTicks64()));
}

SdlBackend::SdlBackend(SDL_Window* window, int scale, std::uint64_t startTicks)
    : window_(window), scale_(scale), startTicks_(startTicks) {
    backendAlive = true;
}

SdlBackend::~SdlBackend() {
    if (audio_ == Audio::Open) SDL_CloseAudioDevice(audioDevice_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
    backendAlive = false;
}

ULONG SdlBackend::nowMs() {
    return static_cast<ULONG>(SDL_GetTicks64() - startTicks_);
}

// --- events ---------------------------------------------------------------------

void SdlBackend::handle(const SDL_Event& event, std::vector<InputEvent>& out) {
    // Text events carry no modifiers; they follow their key's event, whose
    // state is the one that applies.
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) keyMods_ = event.key.keysym.mod;
    const View view{scale_, kDesktopHeight, keyMods_};
    if (translate(event, view, out) == Translation::Redraw && shown_) redraw(event.window.event);
}

void SdlBackend::pollEvents(std::vector<InputEvent>& out) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event, out);
}

bool SdlBackend::waitEvents(std::vector<InputEvent>& out) {
    const std::size_t before = out.size();
    while (out.size() == before) {
        SDL_Event event;
        if (!SDL_WaitEvent(&event)) return false;
        handle(event, out);
        pollEvents(out);
    }
    return true;
}

// --- picture ----------------------------------------------------------------------

void SdlBackend::present(const Surface& desktop, std::span<const RECTL> dirty) {
    // The window surface is the only copy of the frame: it keeps the last
    // frame shown, so a changed rectangle is copied once, desktop to window.
    desktop_ = &desktop;
    if (!shown_) {
        SDL_ShowWindow(window_);
        shown_ = true;
        showWhole();
        return;
    }
    show(dirty);
}

void SdlBackend::redraw(std::uint8_t windowEvent) {
    if (windowEvent == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // A new size gives the window a new, empty surface: only the desktop
        // can fill it. What lies there may be a frame half painted, which the
        // next present completes.
        showWhole();
        return;
    }
    // Uncovered: the surface still holds the last frame presented, complete.
    if (SDL_GetWindowSurface(window_) != nullptr) SDL_UpdateWindowSurface(window_);
}

void SdlBackend::showWhole() {
    const RECTL whole{0, 0, kDesktopWidth, kDesktopHeight};
    show(std::span<const RECTL>(&whole, 1));
}

void SdlBackend::show(std::span<const RECTL> rects) {
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (desktop_ == nullptr || target == nullptr) return;
    const std::vector<SDL_Rect> updated = blit(*desktop_, rects, scale_, *target);
    if (!updated.empty())
        SDL_UpdateWindowSurfaceRects(window_, updated.data(), static_cast<int>(updated.size()));
}

std::vector<SDL_Rect> SdlBackend::blit(const Surface& frame, std::span<const RECTL> rects, int scale,
                                       SDL_Surface& target) {
    assert(scale >= 1 && "the window shows the desktop at least at its own size");
    const int k = scale;
    const int bpp = target.format->BytesPerPixel;
    // What both the frame and the target hold, in desktop pixels.
    const LONG width = std::min(frame.width(), target.w / k);
    const LONG height = std::min(frame.height(), target.h / k);
    std::vector<SDL_Rect> updated;
    if (SDL_MUSTLOCK(&target) && SDL_LockSurface(&target) != 0) return updated;
    updated.reserve(rects.size());
    for (const RECTL& r : rects) {
        const LONG x0 = std::max<LONG>(r.xLeft, 0), x1 = std::min<LONG>(r.xRight, width);
        const LONG y0 = std::max<LONG>(r.yBottom, 0), y1 = std::min<LONG>(r.yTop, height);
        if (x0 >= x1 || y0 >= y1) continue;
        const int cols = static_cast<int>(x1 - x0);
        const std::size_t hostRowBytes = static_cast<std::size_t>(cols) * k * bpp;
        // Platform y counts up from the bottom, both pictures' rows down from the top.
        for (LONG y = y0; y < y1; ++y) {
            const Color* src = frame.topRow(frame.height() - 1 - static_cast<int>(y)) + x0;
            const std::ptrdiff_t hostRow = static_cast<std::ptrdiff_t>(height - 1 - y) * k;
            auto* dst = static_cast<Uint8*>(target.pixels) + hostRow * target.pitch +
                        static_cast<std::ptrdiff_t>(x0) * k * bpp;
            writeScaledRow(src, cols, k, *target.format, dst);
            for (int s = 1; s < k; ++s)
                std::memcpy(dst + static_cast<std::ptrdiff_t>(s) * target.pitch, dst, hostRowBytes);
        }
        updated.push_back(SDL_Rect{static_cast<int>(x0) * k, static_cast<int>(height - y1) * k, cols * k,
                                   static_cast<int>(y1 - y0) * k});
    }
    if (SDL_MUSTLOCK(&target)) SDL_UnlockSurface(&target);
    return updated;
}

// --- sound ----------------------------------------------------------------------------

bool SdlBackend::openAudio() {
    if (audio_ != Audio::NotTried) return audio_ == Audio::Open;
    audio_ = Audio::Unavailable;
    const StderrSilenced quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;  // about 10 ms: the tone ends close to when the call returns
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device wants.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device, 0);
    audioDevice_ = device;
    audioRate_ = have.freq;
    audio_ = Audio::Open;
    return true;
}

void SdlBackend::beep(ULONG hz, ULONG ms) {
    if (ms == 0) return;
    if (!openAudio() || hz == 0) {
        SDL_Delay(ms);
        return;
    }
    // The clock, not the device, decides when the tone is over; the queue is
    // kept about 100 ms ahead so that it never runs dry while we sleep, and
    // so that a long tone never needs all its samples at once.
    const std::uint64_t rate = static_cast<std::uint64_t>(audioRate_);
    const std::uint64_t total = rate * ms / 1000;
    const std::uint64_t ahead = rate / 10;
    // Past the sample rate a square wave is only aliasing; the cap also keeps
    // the phase arithmetic below far from overflow.
    const std::uint64_t tone = std::min<std::uint64_t>(hz, rate);
    constexpr Sint16 kAmplitude = 6000;
    std::vector<Sint16> chunk;
    std::uint64_t next = 0;
    const std::uint64_t end = SDL_GetTicks64() + ms;
    for (;;) {
        const std::uint64_t queued = SDL_GetQueuedAudioSize(audioDevice_) / sizeof(Sint16);
        if (next < total && queued < ahead) {
            const std::uint64_t n = std::min(ahead - queued, total - next);
            chunk.resize(static_cast<std::size_t>(n));
            for (std::uint64_t i = 0; i < n; ++i) {
                // Which half-period the sample falls in, from the exact ratio.
                const bool high = ((next + i) * 2 * tone / rate) % 2 == 0;
                chunk[static_cast<std::size_t>(i)] = high ? kAmplitude : static_cast<Sint16>(-kAmplitude);
            }
            SDL_QueueAudio(audioDevice_, chunk.data(), static_cast<Uint32>(n * sizeof(Sint16)));
            next += n;
        }
        const std::uint64_t now = SDL_GetTicks64();
        if (now >= end) break;
        SDL_Delay(static_cast<Uint32>(std::min<std::uint64_t>(end - now, 20)));
    }
    // What is still queued is the device's latency: let it play out, but
    // never wait on a device that has stopped taking samples.
    for (int waited = 0; SDL_GetQueuedAudioSize(audioDevice_) > 0 && waited < 200; waited += 5) SDL_Delay(5);
    SDL_ClearQueuedAudio(audioDevice_);
}

// --- clipboard -------------------------------------------------------------------------

std::string SdlBackend::clipboardText() {
    char* utf8 = SDL_GetClipboardText();
    if (utf8 == nullptr) return {};
    std::string text = cp850::fromUtf8(utf8);
    SDL_free(utf8);
    return text;
}

void SdlBackend::setClipboardText(std::string_view cp850Text) {
    SDL_SetClipboardText(cp850::toUtf8(cp850Text).c_str());
}

}  // namespace platform
