#include "platform/backend/XcbBackend.h"

#include <poll.h>

#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "platform/backend/XcbKeyboard.h"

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
    assert(desktop.width >= 1 && desktop.width <= 32767 && desktop.height >= 1 && desktop.height <= 32767 &&
           "an X window is 1..32767 pixels each way");
    if (desktop.width < 1 || desktop.width > 32767 || desktop.height < 1 || desktop.height > 32767)
        return nullptr;
    std::unique_ptr<XcbConnection> connection = XcbConnection::open();
    if (connection == nullptr) return nullptr;
    std::unique_ptr<XcbBackend> backend(new XcbBackend(std::move(connection), desktop, icon));
    // The window exists from here on, unmapped until the first frame.
    if (xcb_flush(backend->connection_->get()) <= 0) return nullptr;
    return backend;
}

XcbBackend::XcbBackend(std::unique_ptr<XcbConnection> connection, DesktopSize desktop,
                       const IconTemplate* icon)
    : connection_(std::move(connection)),
      host_(*connection_, desktop, icon),
      picture_(*connection_, host_, desktop),
      clipboard_(*connection_, host_.id(), signals_),
      startNs_(monotonicNs()) {
    normaliser_.setViewport(picture_.viewport());
}

XcbBackend::~XcbBackend() {
    beeper_.close();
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
    const bool first = !picture_.shown();
    picture_.present(desktop, dirty);
    if (first) host_.map();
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
    if (!keyboardTried_) loadKeyboard();
    if (keyboard_ == nullptr) return;  // a server without XKB: no keys
    const XcbKeyboard::Press press = keyboard_->key(e.detail, down, e.state);
    normaliser_.key(press.key, *out_);
    if (!press.text.empty()) normaliser_.text(press.text, *out_);
}

void XcbBackend::button(const xcb_button_press_event_t& e, bool down) {
    clipboard_.noteUserTime(e.time);
    normaliser_.setHeldModifiers(keyboard_ ? keyboard_->modifiers(e.state) : coreModifiers(e.state));
    normaliser_.pointerButton(pointerButtonOf(e.detail), down, e.event_x, e.event_y, *out_);
}

void XcbBackend::motion(const xcb_motion_notify_event_t& e) {
    normaliser_.setHeldModifiers(keyboard_ ? keyboard_->modifiers(e.state) : coreModifiers(e.state));
    normaliser_.pointerMove(e.event_x, e.event_y, *out_);
}

void XcbBackend::configured(const xcb_configure_notify_event_t& e) {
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
    while (xcb_generic_event_t* e = connection_->next()) {
        connection_->dispatch(*e, *this);
        std::free(e);
    }
    if (connection_->failed()) sendQuit();
    // A program that only polls must hear SIGINT and SIGTERM too.
    if (signals_.take()) sendQuit();
    out_ = nullptr;
}

bool XcbBackend::waitEvents(std::vector<InputEvent>& out) {
    // Nothing plays while we wait, and nothing may wake.
    beeper_.close();
    // The first frame is out: now the keyboard map is worth its time.
    if (picture_.shown() && !keyboardTried_) loadKeyboard();
    const std::size_t before = out.size();
    for (;;) {
        pollEvents(out);
        if (out.size() > before) return true;
        if (connection_->failed()) return false;  // the Quit has gone already
        connection_->flush();
        pollfd fds[2] = {{xcb_get_file_descriptor(connection_->get()), POLLIN, 0},
                         {signals_.fd(), POLLIN, 0}};
        if (poll(fds, signals_.fd() >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) return false;
        // A signal is read (and its Quit sent) by the next pollEvents.
    }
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
