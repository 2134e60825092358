#include "platform/backend/HeadlessBackend.h"

#include "platform/backend/PngWriter.h"

namespace platform {

void HeadlessBackend::pushEvent(const InputEvent& event) {
    pending_.push_back(event);
}

std::vector<BeepRecord> HeadlessBackend::takeBeeps() {
    std::vector<BeepRecord> out;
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
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

bool HeadlessBackend::waitEvents(std::vector<InputEvent>& out) {
    // The hook is the script's turn: the program has settled, so this is
    // where the next step may look at the screen and feed more input.
    if (pending_.empty() && idleHook_) idleHook_(*this);
    if (pending_.empty()) return false;
    pollEvents(out);
    return true;
}

void HeadlessBackend::present(const Surface& desktop, std::span<const RECTL> dirty) {
    presented_.update(desktop, dirty);
}

void HeadlessBackend::beep(ULONG hz, ULONG ms) {
    beeps_.push_back({hz, ms});
    clock_ += ms;
}

}  // namespace platform
