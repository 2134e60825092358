// The "Static" class: text (SS_TEXT), frame rectangles (SS_FGNDFRAME) and
// icons (SS_ICON). One class name for the three, as templates name them; the
// kind in the style picks who paints (FrameRect and IconStatic paint the
// other two kinds). Statics never take the focus.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "platform/controls/Control.h"
#include "platform/graphics/PresentationSpace.h"
#include "platform/graphics/Rect.h"
#include "platform/text/Font.h"

namespace platform {

class StaticText final : public Control<StaticText> {
public:
    static constexpr const char* kClassName = "Static";

    explicit StaticText(HWND hwnd) : Control(hwnd) {}
    MRESULT handle(ULONG msg, MPARAM mp1, MPARAM mp2);

    // Lines of `cp850` broken at spaces (and at line breaks) so that each
    // fits `width` pixels; a word wider than that is cut where it no longer
    // fits. Never empty for non-empty text.
    static std::vector<std::string> wrap(std::string_view cp850, const text::Font& font, LONG width);

private:
    MRESULT onPaint();
    void paintText(PresentationSpace& ps, const Rect& r, ULONG style) const;
};

}  // namespace platform
