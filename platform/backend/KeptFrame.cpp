#include "platform/backend/KeptFrame.h"

#include <algorithm>

namespace platform {

namespace {

std::optional<RECTL> clipTo(const RECTL& r, int width, int height) {
    const RECTL c{std::max<LONG>(r.xLeft, 0), std::max<LONG>(r.yBottom, 0), std::min<LONG>(r.xRight, width),
                  std::min<LONG>(r.yTop, height)};
    if (c.xLeft >= c.xRight || c.yBottom >= c.yTop) return std::nullopt;
    return c;
}

}  // namespace

std::vector<RECTL> KeptFrame::update(const Surface& desktop, std::span<const RECTL> dirty) {
    const int w = desktop.width();
    const int h = desktop.height();
    if (!frame_ || frame_->width() != w || frame_->height() != h) {
        frame_ = desktop;
        return {RECTL{0, 0, w, h}};
    }
    std::vector<RECTL> copied;
    copied.reserve(dirty.size());
    for (const RECTL& r : dirty) {
        const std::optional<RECTL> c = clipTo(r, w, h);
        if (!c) continue;
        // Rows are stored top first: platform row y is storage row h-1-y.
        for (LONG y = c->yBottom; y < c->yTop; ++y) {
            const int row = h - 1 - static_cast<int>(y);
            std::copy(desktop.topRow(row) + c->xLeft, desktop.topRow(row) + c->xRight,
                      frame_->topRow(row) + c->xLeft);
        }
        copied.push_back(*c);
    }
    return copied;
}

}  // namespace platform
