// The fonts of one program run: the system font and the faces that
// presentation parameters ask for, each created once and kept, so a Font&
// handed out stays valid for as long as the registry lives.
#pragma once

#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/text/FreeTypeFont.h"
#include "platform/text/FreeTypeLibrary.h"

namespace platform::text {

class FontRegistry {
public:
    FontRegistry() = default;
    FontRegistry(const FontRegistry&) = delete;
    FontRegistry& operator=(const FontRegistry&) = delete;

    // The registry behind Font::system() and Font::fromPresParam().
    static FontRegistry& process();

    const FreeTypeFont& system();
    const FreeTypeFont& fromPresParam(std::string_view nameSize);

    // The face description of each kind of font, for tests and benchmarks
    // that build their own FreeTypeFont.
    static FaceRequest systemRequest();
    static FaceRequest sizedRequest(FaceFamily family, int points);
    // Screen resolution at which points become pixels (the VGA screen's).
    static constexpr int kDotsPerInch = 96;

private:
    // Declared first so that it outlives every face made with it.
    FreeTypeLibrary library_;
    std::unique_ptr<FreeTypeFont> system_;
    std::map<std::pair<FaceFamily, int>, std::unique_ptr<FreeTypeFont>> sized_;
};

}  // namespace platform::text
