// drawText and stripMnemonic: one line of text placed in a rectangle.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/text/Font.h"

namespace platform::text {
namespace {

// Rounds towards minus infinity, so that text wider or taller than its
// rectangle is centred the same way on both sides of zero.
std::int64_t floorHalf(std::int64_t v) {
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

std::optional<RECTL> intersect(const RECTL& a, const RECTL& b) {
    const RECTL r{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
                  std::min(a.yTop, b.yTop)};
    if (r.xLeft >= r.xRight || r.yBottom >= r.yTop) return std::nullopt;
    return r;
}

std::int64_t leftEdge(const RECTL& rect, std::int64_t width, ULONG flags) {
    if (flags & DT_CENTER)
        return static_cast<std::int64_t>(rect.xLeft) +
               floorHalf(static_cast<std::int64_t>(rect.xRight) - rect.xLeft - width);
    if (flags & DT_RIGHT) return static_cast<std::int64_t>(rect.xRight) - width;
    return rect.xLeft;
}

std::int64_t baselineFor(const RECTL& rect, const FontMetrics& m, ULONG flags) {
    if (flags & DT_VCENTER) {
        const std::int64_t boxBottom =
            static_cast<std::int64_t>(rect.yBottom) +
            floorHalf(static_cast<std::int64_t>(rect.yTop) - rect.yBottom - m.height);
        return boxBottom + m.descent;
    }
    if (flags & DT_BOTTOM) return static_cast<std::int64_t>(rect.yBottom) + m.descent;
    return static_cast<std::int64_t>(rect.yTop) - m.ascent;
}

// The pen position before character `index` and the width of its cell.
std::pair<int, int> characterSpan(const Font& font, std::string_view text, std::size_t index) {
    const int before = font.textWidth(text.substr(0, index));
    const int width = font.textWidth(text.substr(index, 1));
    return {before, width};
}

void underline(Surface& surface, std::span<const RECTL> clip, std::int64_t x0, std::int64_t x1,
               std::int64_t baseline, const FontMetrics& m, Color color) {
    // One pixel under the baseline row leaves a gap under the letter, as
    // long as the face has room below its baseline for it.
    const std::int64_t y = baseline - std::clamp(m.descent, 1, 2);
    const auto toLong = [](std::int64_t v) {
        return static_cast<LONG>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    const RECTL line{toLong(x0), toLong(y), toLong(x1), toLong(y + 1)};
    for (const RECTL& c : clip) {
        if (auto r = intersect(line, c)) surface.fill(*r, color);
    }
}

}  // namespace

StrippedMnemonic stripMnemonic(std::string_view cp850) {
    StrippedMnemonic out{std::string(), std::string::npos};
    out.text.reserve(cp850.size());
    for (std::size_t i = 0; i < cp850.size(); ++i) {
        if (cp850[i] != '~') {
            out.text.push_back(cp850[i]);
            continue;
        }
        if (i + 1 < cp850.size() && cp850[i + 1] == '~') {
            out.text.push_back('~');
            ++i;
            continue;
        }
        // Only the first marker counts; a later one, or one at the very end
        // with no letter after it, is simply dropped.
        if (out.mnemonic == std::string::npos && i + 1 < cp850.size()) out.mnemonic = out.text.size();
    }
    return out;
}

void drawText(Surface& surface, std::span<const RECTL> clip, const RECTL& rect, std::string_view cp850,
              ULONG dtFlags, const Font& font, Color color) {
    // One line: whatever follows a line break is not drawn.
    cp850 = cp850.substr(0, cp850.find_first_of("\r\n"));

    std::vector<RECTL> visible;
    visible.reserve(clip.size());
    for (const RECTL& c : clip) {
        if (auto r = intersect(c, rect)) visible.push_back(*r);
    }
    if (visible.empty()) return;

    std::string stripped;
    std::size_t mnemonic = std::string::npos;
    std::string_view text = cp850;
    if (dtFlags & DT_MNEMONIC) {
        StrippedMnemonic s = stripMnemonic(cp850);
        stripped = std::move(s.text);
        mnemonic = s.mnemonic;
        text = stripped;
    }

    const FontMetrics& m = font.metrics();
    const std::int64_t x = leftEdge(rect, font.textWidth(text), dtFlags);
    const std::int64_t baseline = baselineFor(rect, m, dtFlags);
    // Anything this far out is wholly clipped: the drawing is skipped rather
    // than handed coordinates that do not fit a LONG.
    if (x < INT32_MIN || x > INT32_MAX || baseline < INT32_MIN || baseline > INT32_MAX) return;

    font.drawString(surface, visible, static_cast<LONG>(x), static_cast<LONG>(baseline), text, color);

    if (mnemonic != std::string::npos) {
        const auto [before, width] = characterSpan(font, text, mnemonic);
        underline(surface, visible, x + before, x + before + width, baseline, m, color);
    }
}

}  // namespace platform::text
