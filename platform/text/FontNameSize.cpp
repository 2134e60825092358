#include "platform/text/FontNameSize.h"

namespace platform::text {

std::optional<FontNameSize> FontNameSize::parse(std::string_view value) {
    const std::size_t dot = value.find('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;

    // Accumulate with an early stop so that a long run of digits cannot
    // overflow before the range check sees it.
    int points = 0;
    for (const char c : value.substr(0, dot)) {
        if (c < '0' || c > '9') return std::nullopt;
        points = points * 10 + (c - '0');
        if (points > kMaxPoints) return std::nullopt;
    }
    if (points < kMinPoints) return std::nullopt;

    std::string_view name = value.substr(dot + 1);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    if (name.empty()) return std::nullopt;

    return FontNameSize{points, std::string(name)};
}

}  // namespace platform::text
