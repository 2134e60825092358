// A static of kind SS_FGNDFRAME: a one-pixel outline in the foreground
// colour. Its inside is left alone, since other items of the dialog sit in it.
#pragma once

#include "platform/Platform.h"
#include "platform/graphics/PresentationSpace.h"
#include "platform/graphics/Rect.h"

namespace platform {

class FrameRect {
public:
    static void paint(PresentationSpace& ps, const Rect& r);
};

}  // namespace platform
