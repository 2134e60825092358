// A static of kind SS_ICON: the icon whose resource number is the static's
// id, drawn at the static's lower-left corner. Such a static takes the
// icon's size, so whoever creates one sizes it with kSize.
#pragma once

#include "platform/Platform.h"
#include "platform/graphics/PresentationSpace.h"
#include "platform/graphics/Rect.h"
#include "platform/wm/Resources.h"

namespace platform {

class IconStatic {
public:
    static constexpr LONG kSize = IconTemplate::kSize;

    // Nothing but the background for an id that names no icon.
    static void paint(PresentationSpace& ps, const Rect& r, ULONG iconId);
};

}  // namespace platform
