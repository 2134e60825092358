#include "platform/backend/HeadlessBackend.h"

#include <algorithm>

namespace platform {

void HeadlessBackend::pushEvent(const InputEvent& event) { pending_.push_back(event); }

std::vector<BeepRecord> HeadlessBackend::takeBeeps() {
    std::vector<BeepRecord> out;
    out.swap(beeps_);
    return out;
}

const Surface* HeadlessBackend::presented() const { return presented_.get(); }

void HeadlessBackend::pollEvents(std::vector<InputEvent>& out) {
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

bool HeadlessBackend::waitEvents(std::vector<InputEvent>& out) {
    if (pending_.empty() && idleHook_) idleHook_(*this);
    if (pending_.empty()) return false;
    pollEvents(out);
    return true;
}

void HeadlessBackend::present(const Surface& desktop, std::span<const RECTL> dirty) {
    if (!presented_ || presented_->width() != desktop.width() || presented_->height() != desktop.height()) {
        presented_ = std::make_unique<Surface>(desktop);
        return;
    }
    for (const RECTL& r : dirty) {
        const LONG x0 = std::max<LONG>(r.xLeft, 0), x1 = std::min<LONG>(r.xRight, desktop.width());
        const LONG y0 = std::max<LONG>(r.yBottom, 0), y1 = std::min<LONG>(r.yTop, desktop.height());
        for (LONG y = y0; y < y1; ++y) {
            const int row = desktop.height() - 1 - y;
            std::copy(desktop.topRow(row) + x0, desktop.topRow(row) + x1, presented_->topRow(row) + x0);
        }
    }
}

void HeadlessBackend::beep(ULONG hz, ULONG ms) {
    beeps_.push_back({hz, ms});
    clock_ += ms;
}

}  // namespace platform
