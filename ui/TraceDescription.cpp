#include "ui/TraceDescription.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/NumberText.h"
#include "core/State.h"

namespace {

// A length as the result field shows it, without the zeros that end its
// decimals ("5", "2.5"), so that it reads as a person would say it.
std::string length(double value) {
    std::string text(core::formatResult(value).view());
    if (text.find('.') != std::string::npos && text.find('e') == std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

// Code page 850 throughout: ô is 0x93, é 0x82.
std::string figure() {
    // The window draws the legs scaled so that the longer is 130 pixels,
    // and may already have rescaled x and y in place; their ratio stays
    // and the hypotenuse of the legs as typed is the result, so the legs
    // as typed come back from both.
    const double drawn = std::hypot(x, y);
    if (drawn == 0.0) return "Pas de triangle : les deux c\x93t\x82s valent 0.";
    const double legX = std::fabs(x) * resultat / drawn;
    const double legY = std::fabs(y) * resultat / drawn;
    if (!std::isfinite(legX) || !std::isfinite(legY) || !std::isfinite(resultat))
        return "Triangle rectangle aux c\x93t\x82s trop grands pour \x88tre chiffr\x82s.";
    return "Triangle rectangle de c\x93t\x82s " + length(legX) + " et " + length(legY) +
           ", d'hypot\x82nuse " + length(resultat) + ".";
}

}  // namespace

ULONG describeTrace(HWND /*hwnd*/, PSZ buffer, ULONG cb) {
    if (!buffer || cb == 0) return 0;
    const std::string text = figure();
    const std::size_t n = std::min<std::size_t>(text.size(), cb - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<ULONG>(n);
}
