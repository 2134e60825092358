#include "platform/backend/XcbBackend.h"

#include <poll.h>

#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/backend/XcbKeyboard.h"
#include "platform/backend/XcbStartupNotify.h"
#include "platform/backend/XcbTopLevelHost.h"

namespace platform {

namespace {

std::uint64_t monotonicNs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

PointerButton pointerButtonOf(std::uint8_t detail) {
    switch (detail) {
        case XCB_BUTTON_INDEX_1:
            return PointerButton::Left;
        case XCB_BUTTON_INDEX_2:
            return PointerButton::Middle;
        case XCB_BUTTON_INDEX_3:
            return PointerButton::Right;
        default:
            return PointerButton::Other;  // the wheel and side buttons
    }
}

// Host modifier bits from a core state mask, for pointer events that come
// before the keyboard is read.
std::uint16_t coreModifiers(std::uint16_t state) {
    std::uint16_t mods = 0;
    if (state & XCB_MOD_MASK_SHIFT) mods |= hostmod::kShift;
    if (state & XCB_MOD_MASK_CONTROL) mods |= hostmod::kCtrl;
    if (state & XCB_MOD_MASK_1) mods |= hostmod::kLeftAlt;
    return mods;
}

}  // namespace

// --- life ----------------------------------------------------------------

std::unique_ptr<Backend> XcbBackend::create(DesktopSize desktop, const IconTemplate* icon) {
    Options options;
    options.icon = icon;
    return create(desktop, std::move(options));
}

std::unique_ptr<Backend> XcbBackend::create(DesktopSize desktop, Options options) {
    assert(desktop.width >= 1 && desktop.width <= 32767 && desktop.height >= 1 && desktop.height <= 32767 &&
           "an X window is 1..32767 pixels each way");
    if (desktop.width < 1 || desktop.width > 32767 || desktop.height < 1 || desktop.height > 32767)
        return nullptr;
    std::unique_ptr<XcbConnection> connection = XcbConnection::open();
    if (connection == nullptr) return nullptr;
    const bool host = options.hostWhenManaged;
    std::unique_ptr<XcbBackend> backend(new XcbBackend(std::move(connection), desktop, std::move(options)));
    if (host) backend->setUpTopLevels(desktop);
    if (backend->topLevels_ == nullptr) {
        backend->setStartupId();
        // Under a window manager the window shows only once the window
        // manager has taken it on: asked for now, that happens while the
        // first frame is painted and put. Without one it would show at once,
        // black, so it waits for the frame.
        if (backend->connection_->mapsRedirected()) backend->host_.map();
    }
    if (xcb_flush(backend->connection_->get()) <= 0) return nullptr;
    return backend;
}

XcbBackend::XcbBackend(std::unique_ptr<XcbConnection> connection, DesktopSize desktop, Options options)
    : connection_(std::move(connection)),
      // The boxed desktop for sure: mapped before anything else is asked
      // of the server (see create()).
      host_(*connection_, desktop, options.icon, !options.hostWhenManaged && connection_->mapsRedirected()),
      picture_(*connection_, host_, desktop),
      clipboard_(*connection_, host_.id(), signals_),
      startNs_(monotonicNs()),
      options_(std::move(options)) {
    normaliser_.setViewport(picture_.viewport());
}

void XcbBackend::setUpTopLevels(DesktopSize desktop) {
    XcbTopLevelHost::Screen s;
    s.connection = connection_->get();
    s.root = connection_->root();
    s.depth = connection_->depth();
    s.width = connection_->screenWidth();
    s.height = connection_->screenHeight();
    s.format = connection_->format();
    s.chunkBytes = connection_->requestChunkBytes();
    // The host window, never mapped, leads the group, owns the clipboard
    // and takes pastes.
    s.leader = host_.id();
    topLevels_ = XcbTopLevelHost::create(s, desktop, options_.scale, options_.startupId);
    // Pointer positions come from the root's pixels.
    if (topLevels_ != nullptr) normaliser_.setViewport(topLevels_->geometry().viewport());
}

void XcbBackend::setStartupId() {
    // The launch the window ends, for launchers that match the two.
    const std::string& id = options_.startupId;
    if (id.empty()) return;
    xcb_connection_t* c = connection_->get();
    constexpr char name[] = "_NET_STARTUP_ID";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (atom != nullptr)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, host_.id(), atom->atom,
                            connection_->atom(XcbConnection::Utf8String), 8,
                            static_cast<std::uint32_t>(id.size()), id.data());
    std::free(atom);
}

XcbBackend::~XcbBackend() {
    beeper_.close();
    topLevels_.reset();  // its windows, while the connection is there
    keyboard_.reset();
    // The parts free what they hold on the server in the reverse order of
    // their making, and the connection closes last.
}

void XcbBackend::loadKeyboard() {
    keyboardTried_ = true;
    keyboard_ = XcbKeyboard::fromServer(connection_->get());
    connection_->flush();  // the keyboard's event selection takes effect now
}

ULONG XcbBackend::nowMs() {
    return static_cast<ULONG>((monotonicNs() - startNs_) / 1000000);
}

// --- picture ---------------------------------------------------------------------------

void XcbBackend::present(const Surface& desktop, std::span<const RECTL> dirty) {
    if (topLevels_ != nullptr) return;  // each window presents on its own
    const bool first = !picture_.shown();
    picture_.present(desktop, dirty);
    if (first) {
        host_.map();
        if (!options_.startupId.empty()) {
            // The launcher stops showing the program as starting.
            sendStartupMessage(connection_->get(), connection_->root(),
                               startupRemoveMessage(options_.startupId));
            options_.startupId.clear();
        }
    }
    connection_->flush();
}

// --- events ----------------------------------------------------------------------------

void XcbBackend::sendQuit() {
    if (quitSent_) return;
    quitSent_ = true;
    InputEvent e;
    e.kind = InputEvent::Kind::Quit;
    out_->push_back(e);
}

void XcbBackend::key(const xcb_key_press_event_t& e, bool down) {
    clipboard_.noteUserTime(e.time);
    if (topLevels_ != nullptr && down) topLevels_->noteUserInput(e.event, e.time);
    if (!keyboardTried_) loadKeyboard();
    if (keyboard_ == nullptr) return;  // a server without XKB: no keys
    const XcbKeyboard::Press press = keyboard_->key(e.detail, down, e.state);
    normaliser_.key(press.key, *out_);
    if (!press.text.empty()) normaliser_.text(press.text, *out_);
}

void XcbBackend::button(const xcb_button_press_event_t& e, bool down) {
    clipboard_.noteUserTime(e.time);
    if (topLevels_ != nullptr) return hostedPointer(e, down);
    normaliser_.setHeldModifiers(keyboard_ ? keyboard_->modifiers(e.state) : coreModifiers(e.state));
    normaliser_.pointerButton(pointerButtonOf(e.detail), down, e.event_x, e.event_y, *out_);
}

void XcbBackend::motion(const xcb_motion_notify_event_t& e) {
    // Motion events are laid out as button events are.
    static_assert(sizeof(xcb_motion_notify_event_t) == sizeof(xcb_button_press_event_t));
    if (topLevels_ != nullptr) {
        xcb_button_press_event_t b;
        std::memcpy(&b, &e, sizeof b);
        return hostedPointer(b, std::nullopt);
    }
    normaliser_.setHeldModifiers(keyboard_ ? keyboard_->modifiers(e.state) : coreModifiers(e.state));
    normaliser_.pointerMove(e.event_x, e.event_y, *out_);
}

void XcbBackend::hostedPointer(const xcb_button_press_event_t& e, std::optional<bool> down) {
    normaliser_.setHeldModifiers(keyboard_ ? keyboard_->modifiers(e.state) : coreModifiers(e.state));
    const std::size_t before = out_->size();
    if (down) {
        if (*down) {
            topLevels_->noteUserInput(e.event, e.time);
            topLevels_->notePress(e.root_x, e.root_y);
        }
        normaliser_.pointerButton(pointerButtonOf(e.detail), *down, e.root_x, e.root_y, *out_);
    } else {
        normaliser_.pointerMove(e.root_x, e.root_y, *out_);
    }
    const HWND under = topLevels_->pointerWindow(e.event, e.event_x, e.event_y);
    for (std::size_t i = before; i < out_->size(); ++i) (*out_)[i].window = under;
}

void XcbBackend::configured(const xcb_configure_notify_event_t& e) {
    if (topLevels_ != nullptr) return;  // the host window is never shown then
    if (e.window != host_.id() || !host_.resized(e.width, e.height)) return;
    picture_.fitTo(host_.width(), host_.height());
    normaliser_.setViewport(picture_.viewport());
    connection_->flush();
}

void XcbBackend::clientMessage(const xcb_client_message_event_t& e) {
    if (host_.isDeleteRequest(e)) sendQuit();
}

void XcbBackend::destroyed(xcb_window_t window) {
    if (window == host_.id()) {
        host_.markGone();
        sendQuit();
    } else {
        clipboard_.dropTransfersTo(window);  // a requestor that will never take the rest
    }
}

void XcbBackend::focusOut() {
    if (keyboard_ != nullptr) keyboard_->forgetHeldKeys();
}

void XcbBackend::selectionRequest(const xcb_selection_request_event_t& e) {
    clipboard_.answer(e);
}

void XcbBackend::selectionClear(const xcb_selection_clear_event_t& e) {
    clipboard_.cleared(e);
}

void XcbBackend::propertyChanged(const xcb_property_notify_event_t& e) {
    clipboard_.propertyChanged(e);
}

void XcbBackend::other(const xcb_generic_event_t& e) {
    // Errors (type 0) included: nothing to tell anyone.
    if (keyboard_ != nullptr && XcbConnection::typeOf(e) == keyboard_->xkbEventBase())
        keyboard_->handleXkbEvent(&e);
}

void XcbBackend::pollEvents(std::vector<InputEvent>& out) {
    out_ = &out;
    do {
        while (xcb_generic_event_t* e = connection_->next()) {
            if (topLevels_ == nullptr || !topLevels_->handle(e, out)) connection_->dispatch(*e, *this);
            std::free(e);
        }
        if (topLevels_ != nullptr) {
            topLevels_->finishBatch(out);
            if (topLevels_->takeDestroyedFromOutside()) sendQuit();
        }
        // The batch's end may have read replies, and events with them, off
        // the socket: those are taken now, not left for a wait that would
        // not wake for them.
    } while (connection_->hasEventWaiting());
    if (connection_->failed()) sendQuit();
    // A program that only polls must hear SIGINT and SIGTERM too.
    if (signals_.take()) sendQuit();
    out_ = nullptr;
}

bool XcbBackend::waitEvents(std::vector<InputEvent>& out) {
    // Nothing plays while we wait, and nothing may wake.
    beeper_.close();
    // The first frame is out: now the keyboard map is worth its time.
    if ((picture_.shown() || topLevelShown_) && !keyboardTried_) loadKeyboard();
    const std::size_t before = out.size();
    for (;;) {
        pollEvents(out);
        if (out.size() > before) return true;
        if (connection_->failed()) return false;  // the Quit has gone already
        if (topLevels_ != nullptr) topLevels_->writeUserTime();
        connection_->flush();
        pollfd fds[2] = {{xcb_get_file_descriptor(connection_->get()), POLLIN, 0},
                         {signals_.fd(), POLLIN, 0}};
        if (poll(fds, signals_.fd() >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) return false;
        // A signal is read (and its Quit sent) by the next pollEvents.
    }
}

// --- top-level windows, each an X window of its own ------------------------------

DesktopSize XcbBackend::offeredDesktop(DesktopSize boxed) const {
    return topLevels_ != nullptr ? topLevels_->geometry().desktop() : boxed;
}
void XcbBackend::createTopLevel(const TopLevel& description) {
    if (topLevels_ != nullptr) topLevels_->create(description);
}
void XcbBackend::updateTopLevel(const TopLevel& description) {
    if (topLevels_ != nullptr) topLevels_->update(description);
}
void XcbBackend::configureTopLevel(HWND window, const RECTL& rect) {
    if (topLevels_ != nullptr) topLevels_->configure(window, rect);
}
void XcbBackend::showTopLevel(HWND window, bool shown) {
    if (topLevels_ != nullptr) topLevels_->show(window, shown);
}
void XcbBackend::restackTopLevel(HWND window, HWND insertBehind) {
    if (topLevels_ != nullptr) topLevels_->restack(window, insertBehind);
}
void XcbBackend::activateTopLevel(HWND window) {
    if (topLevels_ != nullptr) topLevels_->activate(window);
}
void XcbBackend::destroyTopLevel(HWND window) {
    if (topLevels_ != nullptr) topLevels_->destroy(window);
}
void XcbBackend::presentTopLevel(HWND window, const Surface& pixels, std::span<const RECTL> dirty) {
    if (topLevels_ == nullptr) return;
    topLevels_->present(window, pixels, dirty);
    topLevelShown_ = true;  // the keyboard map is worth its time from here on
}
bool XcbBackend::beginHostMove(HWND window, POINTL pointer) {
    return topLevels_ != nullptr && topLevels_->beginMove(window, pointer);
}
void XcbBackend::cancelHostMove(HWND window) {
    if (topLevels_ != nullptr) topLevels_->cancelMove(window);
}
void XcbBackend::grabPointer(HWND menu) {
    if (topLevels_ != nullptr) topLevels_->grabPointer(menu);
}

// --- sound and clipboard ----------------------------------------------------------------

void XcbBackend::beep(ULONG hz, ULONG ms) {
    connection_->flush();  // what was drawn before the beep is seen during it
    beeper_.play(hz, ms);
}

std::string XcbBackend::clipboardText() {
    return clipboard_.paste();
}

void XcbBackend::setClipboardText(std::string_view cp850Text) {
    clipboard_.set(cp850Text);
}

}  // namespace platform
