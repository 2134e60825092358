/*
 * Runs a session without a screen, a sound device or real time. Events given to pushEvent queue in
 * pending_ until pollEvents or waitEvents moves them out, and when the queue is empty waitEvents
 * lets the idle hook supply more. Desktop frames go into presented_, which presented() and
 * writePng read back. Calls about top-level windows are forwarded to host_ when there is one and
 * otherwise do nothing.
 */
#include "platform/backend/HeadlessBackend.h"

#include "platform/backend/PngWriter.h"

namespace platform {

// host_ stays null unless hostsTopLevels is set, so hostMoves has no effect on its own.
HeadlessBackend::HeadlessBackend(const Options& options)
    : options_(options),
      host_(options.hostsTopLevels ? std::make_unique<HeadlessHost>(options.hostMoves) : nullptr) {}

void HeadlessBackend::pushEvent(const InputEvent& event) {
    pending_.push_back(event);
}

std::vector<BeepRecord> HeadlessBackend::takeBeeps() {
    std::vector<BeepRecord> out;
    // The swap empties beeps_ as it hands the list over, so a second call with no beep between
    // returns nothing.
    out.swap(beeps_);
    return out;
}

const Surface* HeadlessBackend::presented() const {
    return presented_.surface();
}

bool HeadlessBackend::writePng(const std::string& path) const {
    const Surface* frame = presented_.surface();
    return frame && platform::writePng(*frame, path);
}

void HeadlessBackend::pollEvents(std::vector<InputEvent>& out) {
    // Appended in the order pushed, behind whatever the caller already has in out.
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

bool HeadlessBackend::waitEvents(std::vector<InputEvent>& out) {
    // The hook is the script's turn: the program has settled, so this is
    // where the next step may look at the screen and feed more input.
    if (pending_.empty() && idleHook_) idleHook_(*this);
    // Tested again because the hook may have pushed events; if it did not, false ends the session
    // instead of blocking forever.
    if (pending_.empty()) return false;
    pollEvents(out);
    return true;
}

void HeadlessBackend::present(const Surface& desktop, std::span<const RECTL> dirty) {
    presented_.update(desktop, dirty);
}

void HeadlessBackend::beep(ULONG hz, ULONG ms) {
    beeps_.push_back({hz, ms});
    // Returns at once but moves time on: a 200 ms beep at clock 1000 leaves nowMs() at 1200.
    clock_ += ms;
}

}  // namespace platform

// --- hosting: each call goes to the host, which a hosting session has ---------

namespace platform {

void HeadlessBackend::createTopLevel(const TopLevel& d) {
    if (host_) host_->create(d);
}
void HeadlessBackend::updateTopLevel(const TopLevel& d) {
    if (host_) host_->update(d);
}
void HeadlessBackend::configureTopLevel(HWND window, const RECTL& rect) {
    if (host_) host_->configure(window, rect);
}
void HeadlessBackend::showTopLevel(HWND window, bool shown) {
    if (host_) host_->show(window, shown);
}
void HeadlessBackend::restackTopLevel(HWND window, HWND insertBehind) {
    if (host_) host_->restack(window, insertBehind);
}
void HeadlessBackend::activateTopLevel(HWND window) {
    if (host_) host_->activate(window);
}
void HeadlessBackend::destroyTopLevel(HWND window) {
    if (host_) host_->destroy(window);
}
void HeadlessBackend::presentTopLevel(HWND window, const Surface& pixels, std::span<const RECTL> dirty) {
    if (host_) host_->present(window, pixels, dirty);
}
bool HeadlessBackend::beginHostMove(HWND window, POINTL pointer) {
    // Without a host the answer is false, which leaves the drag to the layer's own loop.
    return host_ && host_->beginMove(window, pointer);
}
void HeadlessBackend::cancelHostMove(HWND window) {
    if (host_) host_->cancelMove(window);
}
void HeadlessBackend::grabPointer(HWND menu) {
    if (host_) host_->grabPointer(menu);
}

}  // namespace platform
