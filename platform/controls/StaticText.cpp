/*
 * Paints a static control as text, icon or frame, and breaks text into lines. wrap() depends only
 * on its arguments and not on a window, so the message box layout can measure with the same line
 * breaks that paintText() later draws. It splits at newlines first, then fills each paragraph word
 * by word.
 */
#include "platform/controls/StaticText.h"

#include <algorithm>

#include "platform/api/PaintScope.h"
#include "platform/controls/ControlSupport.h"
#include "platform/controls/FrameRect.h"
#include "platform/controls/IconStatic.h"
#include "platform/graphics/Palette.h"
#include "platform/graphics/PresentationSpace.h"
#include "platform/wm/WindowExtra.h"

namespace platform {

namespace {

// The DT_* bits sit in the style word exactly where drawText wants them.
constexpr ULONG kTextFlagsMask = 0x0000FF00;

// The longest prefix of `word` (at least one character, so that wrapping
// always advances) that fits `width`.
std::size_t fittingPrefix(std::string_view word, const text::Font& font, LONG width) {
    // The first character is taken unmeasured, even if it alone is wider than the space.
    std::size_t n = 1;
    while (n < word.size() && font.textWidth(word.substr(0, n + 1)) <= width) ++n;
    return n;
}

// Adds at least one line, even for an empty paragraph, so blank lines keep their height. Runs of
// spaces shrink to one, and those at either end of the paragraph vanish.
void wrapParagraph(std::string_view paragraph, const text::Font& font, LONG width,
                   std::vector<std::string>& out) {
    std::string line;
    std::size_t pos = 0;
    // The end position itself is allowed: there the word is empty and is skipped, and pos then
    // moves past the end and stops the loop.
    while (pos <= paragraph.size()) {
        std::size_t end = paragraph.find(' ', pos);
        if (end == std::string_view::npos) end = paragraph.size();
        std::string_view word = paragraph.substr(pos, end - pos);
        pos = end + 1;
        if (word.empty()) continue;

        std::string candidate = line.empty() ? std::string(word) : line + ' ' + std::string(word);
        if (font.textWidth(candidate) <= width) {
            line = std::move(candidate);
            continue;
        }
        if (!line.empty()) out.push_back(std::move(line));
        line.assign(word);
        // A word wider than a whole line is cut into pieces, and the last piece stays open for the
        // next word. With room for four equal characters, "abcdefghij k" gives "abcd", "efgh" and
        // "ij k".
        while (line.size() > 1 && font.textWidth(line) > width) {
            const std::size_t n = fittingPrefix(line, font, width);
            out.push_back(line.substr(0, n));
            line.erase(0, n);
        }
    }
    out.push_back(std::move(line));
}

}  // namespace

// Accepts both "\n" and "\r\n". The result is never empty: "" gives one empty line, and "a\n"
// gives "a" and an empty one.
std::vector<std::string> StaticText::wrap(std::string_view cp850, const text::Font& font, LONG width) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (true) {
        const std::size_t end = cp850.find('\n', pos);
        std::string_view paragraph =
            cp850.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        wrapParagraph(paragraph, font, std::max<LONG>(width, 1), lines);
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    return lines;
}

MRESULT StaticText::handle(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_PAINT:
            return onPaint();
        case WM_SETWINDOWPARAMS:
        case WM_ENABLE:
            return onLookChanged(msg, mp1, mp2);
        default:
            return defaultProcedure(msg, mp1, mp2);
    }
}

// The kind in the style picks the painter.
MRESULT StaticText::onPaint() {
    PaintScope paint(hwnd());
    if (!paint) return MRFROMLONG(0);
    const Rect r = paint.windowRect();
    const ULONG style = controls::windowStyle(hwnd());
    switch (style & SS_KINDMASK) {
        case SS_FGNDFRAME:
            FrameRect::paint(paint.ps(), r);
            break;
        case SS_ICON:
            IconStatic::paint(paint.ps(), r, WinQueryWindowUShortId(hwnd()));
            break;
        default:
            paintText(paint.ps(), r, style);
            break;
    }
    return MRFROMLONG(0);
}

void StaticText::paintText(PresentationSpace& ps, const Rect& r, ULONG style) const {
    // The background is filled before the check for empty text, so that clearing the text also
    // wipes what was drawn.
    ps.fillRect(r, kDialogBackground);
    const std::string text = controls::windowText(hwnd());
    if (text.empty()) return;
    const text::Font& font = controls::windowFont(hwnd());
    const Color fg = WinIsWindowEnabled(hwnd()) ? kWindowText : kDisabledText;
    const ULONG flags = style & kTextFlagsMask;
    if (!(flags & DT_WORDBREAK)) {
        ps.drawText(r, text, flags, font, fg);
        return;
    }

    // Several lines: the vertical flags place the block, the horizontal
    // ones each line in it.
    const std::vector<std::string> lines = wrap(text, font, r.xRight - r.xLeft);
    const LONG lineHeight = std::max(font.metrics().height, 1);
    const LONG blockHeight = lineHeight * static_cast<LONG>(std::min<std::size_t>(lines.size(), 1000));
    // Without a vertical flag the block starts at the top. Centred, a block of 40 in a height of
    // 100 starts 30 below the top edge; a block taller than the rectangle gets a negative offset
    // and starts above it.
    LONG top = r.yTop;
    if (flags & DT_VCENTER)
        top = r.yTop - ((r.yTop - r.yBottom) - blockHeight) / 2;
    else if (flags & DT_BOTTOM)
        top = r.yBottom + blockHeight;
    // The vertical flags have done their work in placing the block, and each line's rectangle is
    // exactly one line high.
    const ULONG lineFlags = flags & (DT_CENTER | DT_RIGHT | DT_MNEMONIC);
    for (const std::string& line : lines) {
        // Stops once a line would lie wholly below the rectangle; one that is partly inside is
        // still drawn.
        if (top <= r.yBottom) break;
        ps.drawText({r.xLeft, top - lineHeight, r.xRight, top}, line, lineFlags, font, fg);
        top -= lineHeight;
    }
}

}  // namespace platform
