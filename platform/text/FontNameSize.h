// The value of a PP_FONTNAMESIZE presentation parameter: "8.Helv" is an
// 8-point face named Helv.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::text {

struct FontNameSize {
    int points = 0;
    std::string name;

    // Points outside this range are refused rather than clamped, so that a
    // corrupt value falls back to the system font instead of a giant face.
    static constexpr int kMinPoints = 1;
    static constexpr int kMaxPoints = 72;

    // Nothing for anything other than decimal points, '.', and a non-empty
    // name; surrounding blanks in the name are dropped.
    static std::optional<FontNameSize> parse(std::string_view value);
};

}  // namespace platform::text
