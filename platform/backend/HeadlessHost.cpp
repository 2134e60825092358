/*
 * Answers the windowing layer's hosting requests by recording them as HostCall entries, which
 * takeCalls hands over and clears. Beside that log, windows_ holds the latest description of each
 * window and frames_ its last presented pixels, both until destroy.
 */
#include "platform/backend/HeadlessHost.h"

#include "platform/graphics/Rect.h"

namespace platform {

std::vector<HostCall> HeadlessHost::takeCalls() {
    std::vector<HostCall> out;
    out.swap(calls_);
    return out;
}

const Surface* HeadlessHost::presented(HWND window) const {
    // Looked up with find, since indexing would add an empty frame for a window never presented.
    auto it = frames_.find(window);
    return it == frames_.end() ? nullptr : it->second.surface();
}

const TopLevel* HeadlessHost::description(HWND window) const {
    auto it = windows_.find(window);
    // The pointer leads into windows_, so it is valid only until destroy removes the window.
    return it == windows_.end() ? nullptr : &it->second;
}

void HeadlessHost::create(const TopLevel& d) {
    windows_[d.window] = d;
    record({HostCall::Op::Create, d.window, d, d.rect});
}

void HeadlessHost::update(const TopLevel& d) {
    windows_[d.window] = d;
    record({HostCall::Op::Update, d.window, d, d.rect});
}

void HeadlessHost::configure(HWND window, const RECTL& rect) {
    // Only the log gets the new rectangle; the description in windows_ keeps the one from the last
    // create or update.
    record({HostCall::Op::Configure, window, {}, rect});
}

void HeadlessHost::show(HWND window, bool shown) {
    record({shown ? HostCall::Op::Show : HostCall::Op::Hide, window});
}

void HeadlessHost::restack(HWND window, HWND insertBehind) {
    HostCall c{HostCall::Op::Restack, window};
    c.insertBehind = insertBehind;
    record(c);
}

void HeadlessHost::activate(HWND window) {
    record({HostCall::Op::Activate, window});
}

void HeadlessHost::destroy(HWND window) {
    windows_.erase(window);
    frames_.erase(window);
    // A grab ends with its menu, here without a Release entry in the log.
    if (grab_ == window) grab_ = NULLHANDLE;
    record({HostCall::Op::Destroy, window});
}

void HeadlessHost::present(HWND window, const Surface& pixels, std::span<const RECTL> dirty) {
    // The first present of a window creates its frame here; the log then takes its bounds from
    // what update returns, not from dirty.
    const std::vector<RECTL> copied = frames_[window].update(pixels, dirty);
    record({HostCall::Op::Present, window, {}, boundsOf(copied)});
}

bool HeadlessHost::beginMove(HWND window, POINTL pointer) {
    HostCall c{HostCall::Op::BeginMove, window};
    c.pointer = pointer;
    record(c);
    // The request is logged even when the answer is false.
    return moves_;
}

void HeadlessHost::cancelMove(HWND window) {
    record({HostCall::Op::CancelMove, window});
}

void HeadlessHost::grabPointer(HWND menu) {
    grab_ = menu;
    record({menu ? HostCall::Op::Grab : HostCall::Op::Release, menu});
}

}  // namespace platform
