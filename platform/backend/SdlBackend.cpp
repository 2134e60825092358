#include "platform/backend/SdlBackend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/graphics/Codepage850.h"

namespace platform {

namespace {

// SDL keeps its state per process; a second backend would share and then
// tear down the first one's window system.
bool backendAlive = false;

// --- the host window going away ------------------------------------------
//
// Someone else may destroy the window (a window manager, xdotool
// windowclose). X then answers every request on it with an error, and
// Xlib's default handler prints the error and exits. Errors about our own
// window are that news, not faults: they are noted, and the program ends by
// its quit path. Xlib keeps one handler per process, hence this state. It is
// installed before SDL starts, so that SDL's own handler, which passes
// errors on to the one it found, passes them here, before and after it shuts
// down.
XErrorHandler previousXErrorHandler = nullptr;
bool xErrorHandlerInstalled = false;
unsigned long hostWindowId = 0;  // 0: none shown on X
bool hostWindowGone = false;

int onXError(Display* display, XErrorEvent* error) {
    const bool aboutOurWindow = hostWindowId != 0 && error->resourceid == hostWindowId;
    if (aboutOurWindow && (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        hostWindowGone = true;
        return 0;
    }
    return previousXErrorHandler ? previousXErrorHandler(display, error) : 0;
}

void installXErrorHandler() {
    if (xErrorHandlerInstalled) return;
    previousXErrorHandler = XSetErrorHandler(onXError);
    xErrorHandlerInstalled = true;
}

// --- input ---------------------------------------------------------------

std::optional<HostKey> namedKey(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_BACKSPACE:
            return HostKey::Backspace;
        case SDLK_TAB:
            return HostKey::Tab;
        case SDLK_RETURN:
            return HostKey::Enter;
        case SDLK_ESCAPE:
            return HostKey::Escape;
        case SDLK_PAGEUP:
            return HostKey::PageUp;
        case SDLK_PAGEDOWN:
            return HostKey::PageDown;
        case SDLK_END:
            return HostKey::End;
        case SDLK_HOME:
            return HostKey::Home;
        case SDLK_LEFT:
            return HostKey::ArrowLeft;
        case SDLK_UP:
            return HostKey::ArrowUp;
        case SDLK_RIGHT:
            return HostKey::ArrowRight;
        case SDLK_DOWN:
            return HostKey::ArrowDown;
        case SDLK_INSERT:
            return HostKey::Insert;
        case SDLK_DELETE:
            return HostKey::Delete;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return HostKey::Shift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return HostKey::Control;
        case SDLK_LALT:
        case SDLK_RALT:
            return HostKey::Alt;
        case SDLK_KP_0:
            return HostKey::Numpad0;
        case SDLK_KP_PERIOD:
            return HostKey::NumpadDecimal;
        case SDLK_KP_DIVIDE:
            return HostKey::NumpadDivide;
        case SDLK_KP_MULTIPLY:
            return HostKey::NumpadMultiply;
        case SDLK_KP_MINUS:
            return HostKey::NumpadSubtract;
        case SDLK_KP_PLUS:
            return HostKey::NumpadAdd;
        case SDLK_KP_ENTER:
            return HostKey::NumpadEnter;
        default:
            break;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return static_cast<HostKey>(static_cast<int>(HostKey::F1) + (sym - SDLK_F1));
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        return static_cast<HostKey>(static_cast<int>(HostKey::Numpad1) + (sym - SDLK_KP_1));
    return std::nullopt;
}

PointerButton pointerButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return PointerButton::Left;
        case SDL_BUTTON_RIGHT:
            return PointerButton::Right;
        case SDL_BUTTON_MIDDLE:
            return PointerButton::Middle;
        default:
            return PointerButton::Other;
    }
}

SdlBackend::Translation inputIf(bool appended) {
    return appended ? SdlBackend::Translation::Input : SdlBackend::Translation::Ignored;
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

std::uint16_t SdlBackend::hostModifiers(std::uint16_t sdlMods) {
    std::uint16_t mods = 0;
    if (sdlMods & KMOD_SHIFT) mods |= hostmod::kShift;
    if (sdlMods & KMOD_CTRL) mods |= hostmod::kCtrl;
    if (sdlMods & KMOD_LALT) mods |= hostmod::kLeftAlt;
    if (sdlMods & KMOD_RALT) mods |= hostmod::kRightAlt;
    if (sdlMods & KMOD_MODE) mods |= hostmod::kAltGr;
    if (sdlMods & KMOD_NUM) mods |= hostmod::kNumLock;
    return mods;
}

std::optional<RawKey> SdlBackend::rawKey(const SDL_KeyboardEvent& key) {
    RawKey raw;
    raw.down = key.type == SDL_KEYDOWN;
    raw.repeat = key.repeat != 0;
    raw.mods = hostModifiers(key.keysym.mod);
    if (const auto named = namedKey(key.keysym.sym)) {
        raw.key = *named;
        return raw;
    }
    // Keys that type something have their unshifted character as key code;
    // the others (media keys and the like) have bit 30 set.
    const SDL_Keycode sym = key.keysym.sym;
    if (sym < 0x20 || (sym & SDLK_SCANCODE_MASK) != 0) return std::nullopt;
    raw.key = HostKey::Character;
    raw.unshifted = static_cast<char32_t>(sym);
    return raw;
}

SdlBackend::Translation SdlBackend::translate(const SDL_Event& event, const View& view,
                                              std::vector<InputEvent>& out) {
    assert(view.scale >= 1 && "the window shows the desktop at least at its own size");
    InputNormaliser input(
        Viewport(view.desktopWidth, view.desktopHeight, std::max(view.scale, 1), view.originX, view.originY));
    input.setHeldModifiers(hostModifiers(view.heldKeyMods));
    return translateWith(event, input, out);
}

SdlBackend::Translation SdlBackend::translateWith(const SDL_Event& event, InputNormaliser& input,
                                                  std::vector<InputEvent>& out) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
            return inputIf(input.pointerMove(event.motion.x, event.motion.y, out));
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return inputIf(input.pointerButton(pointerButton(event.button.button),
                                               event.type == SDL_MOUSEBUTTONDOWN, event.button.x,
                                               event.button.y, out));
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Text events carry no modifiers; they follow their key's event,
            // whose state is the one that applies, whatever the key.
            input.setHeldModifiers(hostModifiers(event.key.keysym.mod));
            const auto raw = rawKey(event.key);
            return inputIf(raw && input.key(*raw, out));
        }
        case SDL_TEXTINPUT:
            return inputIf(input.text(event.text.text, out));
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

// --- life ------------------------------------------------------------------------

std::unique_ptr<Backend> SdlBackend::create() {
    if (backendAlive) return nullptr;
    // The accelerated path would load a GL driver for what is a plain copy
    // of a small picture: tens of megabytes and a slower start.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "1");
    const bool driverChosen = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    installXErrorHandler();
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
    // Hidden until the first frame is ready, so it is mapped once, with
    // content; its size comes from that frame's desktop.
    SDL_Window* window = SDL_CreateWindow("Calcul", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1, 1,
                                          SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        SDL_Quit();
        return nullptr;
    }
    SDL_StartTextInput();
    hostWindowGone = false;
    hostWindowId = 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        hostWindowId = info.info.x11.window;
        // Its DestroyNotify comes only as the host's own event.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    return std::unique_ptr<Backend>(new SdlBackend(window, SDL_GetTicks64()));
}

SdlBackend::SdlBackend(SDL_Window* window, std::uint64_t startTicks)
    : window_(window), startTicks_(startTicks) {
    backendAlive = true;
}

SdlBackend::~SdlBackend() {
    closeAudio();
    SDL_DestroyWindow(window_);
    SDL_Quit();
    hostWindowId = 0;
    backendAlive = false;
}

ULONG SdlBackend::nowMs() {
    return static_cast<ULONG>(SDL_GetTicks64() - startTicks_);
}

// --- events ---------------------------------------------------------------------

void SdlBackend::handle(const SDL_Event& event, std::vector<InputEvent>& out) {
    if (event.type == SDL_SYSWMEVENT && event.syswm.msg != nullptr &&
        event.syswm.msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& x = event.syswm.msg->msg.x11.event;
        if (x.type == DestroyNotify && hostWindowId != 0 && x.xdestroywindow.window == hostWindowId)
            hostWindowGone = true;
    } else if (translateWith(event, input_, out) == Translation::Redraw && shown_ && !hostWindowGone) {
        redraw(event.window.event, event.window.data1, event.window.data2);
    }
    if (hostWindowGone && !quitSent_) {
        // Ends the program as closing the window does.
        quitSent_ = true;
        InputEvent quit;
        quit.kind = InputEvent::Kind::Quit;
        out.push_back(quit);
    }
}

void SdlBackend::pollEvents(std::vector<InputEvent>& out) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event, out);
}

bool SdlBackend::waitEvents(std::vector<InputEvent>& out) {
    const std::size_t before = out.size();
    while (out.size() == before) {
        SDL_Event event;
        if (audio_ == Audio::Open) {
            // An open device keeps a thread that wakes every few milliseconds:
            // let the last tone play out, still taking input, then close it.
            if (!SDL_WaitEventTimeout(&event, static_cast<int>(audioLeftMs()))) {
                closeAudio();
                continue;
            }
        } else if (!SDL_WaitEvent(&event)) {
            return false;
        }
        handle(event, out);
        pollEvents(out);
    }
    return true;
}

// --- picture ----------------------------------------------------------------------

void SdlBackend::place(int desktopWidth, int desktopHeight) {
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0) display = 0;
    SDL_Rect usable{0, 0, desktopWidth, desktopHeight};
    const bool known = SDL_GetDisplayUsableBounds(display, &usable) == 0;
    const Viewport::Placement start =
        known ? Viewport::place(desktopWidth, desktopHeight,
                                Viewport::HostRect{usable.x, usable.y, usable.w, usable.h})
              : Viewport::Placement{};
    SDL_SetWindowMinimumSize(window_, desktopWidth, desktopHeight);
    SDL_SetWindowSize(window_, desktopWidth * start.scale, desktopHeight * start.scale);
    if (known) SDL_SetWindowPosition(window_, start.x, start.y);
    viewport_ = Viewport(desktopWidth, desktopHeight, start.scale);
    input_.setViewport(viewport_);
}

void SdlBackend::present(const Surface& desktop, std::span<const RECTL> dirty) {
    // The window surface is the only copy of the frame: it keeps the last
    // frame shown, so a changed rectangle is copied once, desktop to window.
    desktop_ = &desktop;
    if (hostWindowGone) return;  // nowhere to show it; the program is on its way out
    if (!shown_) {
        place(desktop.width(), desktop.height());
        SDL_ShowWindow(window_);
        shown_ = true;
        showWhole();
        return;
    }
    if (desktop.width() != viewport_.desktopWidth() || desktop.height() != viewport_.desktopHeight()) {
        showWhole();
        return;
    }
    show(dirty);
}

void SdlBackend::redraw(std::uint8_t windowEvent, int width, int height) {
    if (windowEvent == SDL_WINDOWEVENT_SIZE_CHANGED) {
        if (width == filledWidth_ && height == filledHeight_) return;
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
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (desktop_ == nullptr || target == nullptr) return;
    viewport_ = Viewport::fit(desktop_->width(), desktop_->height(), target->w, target->h);
    filledWidth_ = target->w;
    filledHeight_ = target->h;
    input_.setViewport(viewport_);
    // Black round the desktop where the window is larger than it.
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    const RECTL whole{0, 0, desktop_->width(), desktop_->height()};
    blit(*desktop_, std::span<const RECTL>(&whole, 1), viewport_, *target);
    SDL_UpdateWindowSurface(window_);
}

void SdlBackend::show(std::span<const RECTL> rects) {
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (desktop_ == nullptr || target == nullptr) return;
    const std::vector<SDL_Rect> updated = blit(*desktop_, rects, viewport_, *target);
    if (!updated.empty())
        SDL_UpdateWindowSurfaceRects(window_, updated.data(), static_cast<int>(updated.size()));
}

std::vector<SDL_Rect> SdlBackend::blit(const Surface& frame, std::span<const RECTL> rects,
                                       const Viewport& view, SDL_Surface& target) {
    const int k = view.scale();
    const int bpp = target.format->BytesPerPixel;
    // The desktop pixels whose blocks lie wholly in the target: columns and
    // rows counted from the desktop's top-left corner.
    auto ceilDiv = [](std::int64_t a, std::int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); };
    auto floorDiv = [](std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const std::int64_t dh = view.desktopHeight();
    const std::int64_t colMin = std::max<std::int64_t>(0, ceilDiv(-view.originX(), k));
    const std::int64_t colMax = std::min<std::int64_t>(
        {view.desktopWidth(), frame.width(), floorDiv(std::int64_t{target.w} - view.originX(), k)});
    const std::int64_t rowMin = std::max<std::int64_t>(0, ceilDiv(-view.originY(), k));
    const std::int64_t rowMax =
        std::min<std::int64_t>(dh, floorDiv(std::int64_t{target.h} - view.originY(), k));
    std::vector<SDL_Rect> updated;
    if (colMin >= colMax || rowMin >= rowMax) return updated;
    if (SDL_MUSTLOCK(&target) && SDL_LockSurface(&target) != 0) return updated;
    updated.reserve(rects.size());
    for (const RECTL& r : rects) {
        // Platform y counts up from the bottom of the desktop, rows down from its top.
        const std::int64_t x0 = std::max<std::int64_t>(r.xLeft, colMin);
        const std::int64_t x1 = std::min<std::int64_t>(r.xRight, colMax);
        const std::int64_t y0 = std::max<std::int64_t>(r.yBottom, dh - rowMax);
        const std::int64_t y1 = std::min<std::int64_t>({r.yTop, dh - rowMin, frame.height()});
        if (x0 >= x1 || y0 >= y1) continue;
        const int cols = static_cast<int>(x1 - x0);
        const std::size_t hostRowBytes = static_cast<std::size_t>(cols) * k * bpp;
        const RECTL clipped{static_cast<LONG>(x0), static_cast<LONG>(y0), static_cast<LONG>(x1),
                            static_cast<LONG>(y1)};
        const Viewport::HostRect host = view.toHost(clipped);
        for (std::int64_t y = y0; y < y1; ++y) {
            const Color* src = frame.topRow(frame.height() - 1 - static_cast<int>(y)) + x0;
            const std::ptrdiff_t hostRow = host.y + static_cast<std::ptrdiff_t>(y1 - 1 - y) * k;
            auto* dst = static_cast<Uint8*>(target.pixels) + hostRow * target.pitch +
                        static_cast<std::ptrdiff_t>(host.x) * bpp;
            writeScaledRow(src, cols, k, *target.format, dst);
            for (int s = 1; s < k; ++s)
                std::memcpy(dst + static_cast<std::ptrdiff_t>(s) * target.pitch, dst, hostRowBytes);
        }
        updated.push_back(SDL_Rect{host.x, host.y, host.w, host.h});
    }
    if (SDL_MUSTLOCK(&target)) SDL_UnlockSurface(&target);
    return updated;
}

// --- sound ----------------------------------------------------------------------------

bool SdlBackend::openAudio() {
    if (audio_ != Audio::Closed) return audio_ == Audio::Open;
    audio_ = Audio::Unavailable;  // until it opens; a machine without sound is asked once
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
    audioPeriodMs_ =
        static_cast<std::uint32_t>(std::uint64_t{have.samples} * 1000 / std::max(have.freq, 1)) + 1;
    audio_ = Audio::Open;
    return true;
}

void SdlBackend::closeAudio() {
    if (audio_ != Audio::Open) return;
    SDL_CloseAudioDevice(audioDevice_);
    // The subsystem too: some drivers keep a thread of their own watching
    // for devices coming and going.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioDevice_ = 0;
    audio_ = Audio::Closed;
}

std::uint32_t SdlBackend::audioLeftMs() const {
    if (audio_ != Audio::Open) return 0;
    const std::uint64_t queued = SDL_GetQueuedAudioSize(audioDevice_) / sizeof(Sint16);
    return static_cast<std::uint32_t>(queued * 1000 / static_cast<std::uint64_t>(audioRate_)) +
           audioPeriodMs_;
}

void SdlBackend::beep(ULONG hz, ULONG ms) {
    // The schedule counts from the call: opening the device comes out of
    // the first tone, not on top of the tune.
    const std::uint64_t end = tones_.begin(SDL_GetTicks64(), ms);
    if (hz != 0 && ms != 0 && openAudio()) play(hz, end);
    for (std::uint64_t now = SDL_GetTicks64(); now < end; now = SDL_GetTicks64())
        SDL_Delay(static_cast<Uint32>(std::min<std::uint64_t>(end - now, 20)));
    tones_.ended(SDL_GetTicks64());
}

void SdlBackend::play(ULONG hz, std::uint64_t end) {
    const std::uint64_t start = SDL_GetTicks64();
    if (start >= end) return;
    // As many samples as there are milliseconds left, queued a little ahead
    // of the device so that it never runs dry while we sleep. The call
    // returns at the tone's end with the last of it still queued: the next
    // tone follows it without a gap, and the device plays out whatever
    // remains before it is closed (waitEvents).
    const std::uint64_t rate = static_cast<std::uint64_t>(audioRate_);
    const std::uint64_t total = rate * (end - start) / 1000;
    const std::uint64_t ahead = rate / 20;
    // Past the sample rate a square wave is only aliasing; the cap also keeps
    // the phase arithmetic below far from overflow.
    const std::uint64_t tone = std::min<std::uint64_t>(hz, rate);
    constexpr Sint16 kAmplitude = 6000;
    std::vector<Sint16> chunk;
    std::uint64_t next = 0;
    auto queue = [&](std::uint64_t n) {
        chunk.resize(static_cast<std::size_t>(n));
        for (std::uint64_t i = 0; i < n; ++i) {
            // Which half-period the sample falls in, from the exact ratio.
            const bool high = ((next + i) * 2 * tone / rate) % 2 == 0;
            chunk[static_cast<std::size_t>(i)] = high ? kAmplitude : static_cast<Sint16>(-kAmplitude);
        }
        SDL_QueueAudio(audioDevice_, chunk.data(), static_cast<Uint32>(n * sizeof(Sint16)));
        next += n;
    };
    for (std::uint64_t now = start; now < end && next < total; now = SDL_GetTicks64()) {
        const std::uint64_t queued = SDL_GetQueuedAudioSize(audioDevice_) / sizeof(Sint16);
        if (queued < ahead) queue(std::min(ahead - queued, total - next));
        SDL_Delay(static_cast<Uint32>(std::min<std::uint64_t>(end - now, 10)));
    }
    if (next < total) queue(total - next);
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
