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
        const int firstRow = h - static_cast<int>(c->yTop);
        const int endRow = h - static_cast<int>(c->yBottom);
        if (c->xLeft == 0 && c->xRight == w) {
            // Whole rows lie end to end: one copy, which is also much faster
            // than one per row for the page-aligned buffers of two desktops.
            std::copy(desktop.topRow(firstRow), desktop.topRow(endRow), frame_->topRow(firstRow));
        } else {
            for (int row = firstRow; row < endRow; ++row)
                std::copy(desktop.topRow(row) + c->xLeft, desktop.topRow(row) + c->xRight,
                          frame_->topRow(row) + c->xLeft);
        }
        copied.push_back(*c);
    }
    return copied;
}

}  // namespace platform
