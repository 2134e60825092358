#include "platform/controls/IconStatic.h"

#include "platform/graphics/Palette.h"

namespace platform {

void IconStatic::paint(PresentationSpace& ps, const Rect& r, ULONG iconId) {
    ps.fillRect(r, kDialogBackground);
    // Looked up at every paint: the registry may grow and move its icons.
    if (const IconTemplate* icon = ResourceRegistry::instance().icon(iconId))
        ps.drawIcon({r.xLeft, r.yBottom}, *icon);
}

}  // namespace platform
