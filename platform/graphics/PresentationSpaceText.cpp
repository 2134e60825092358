// Kept apart from the other drawing operations so that programs that draw
// no text do not need the text layer linked in.
#include "platform/graphics/PresentationSpace.h"
#include "platform/graphics/Rect.h"
#include "platform/text/Font.h"

namespace platform {

void PresentationSpace::drawText(const RECTL& r, std::string_view cp850, ULONG dtFlags,
                                 const text::Font& font, Color fg) {
    if (Rect(r).empty()) return;
    text::drawText(*surface_, clip_, Rect(r).offset(origin_.x, origin_.y), cp850, dtFlags, font, fg);
}

}  // namespace platform
