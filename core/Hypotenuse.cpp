#include "core/Hypotenuse.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "core/NumberText.h"
#include "core/State.h"

namespace {

constexpr ULONG kIdX = 206;
constexpr ULONG kIdY = 207;
constexpr ULONG kIdResultat = 212;

// The field's text goes through a 50-byte buffer that is cleared first, so
// it holds at most 49 characters and their zero. The length is bounded again
// here so that a field that fills every byte still reads safely.
double lireOperande(HWND hwnd, ULONG id, CHAR (&Buffer)[50]) {
    std::memset(Buffer, 0, sizeof Buffer);
    const HWND hEntree = WinWindowFromID(hwnd, id);
    WinQueryWindowText(hEntree, sizeof Buffer, Buffer);
    return core::readOperand(std::string_view(Buffer, strnlen(Buffer, sizeof Buffer)));
}

}  // namespace

LONG hypotenuse(HWND hwnd, LONG hypote) {
    CHAR Buffer[50];
    static_assert(core::kResultTextMax < sizeof Buffer, "the result text always fits the buffer");

    // Each operand is stored as soon as it is read: x before Y is looked at.
    x = lireOperande(hwnd, kIdX, Buffer);
    y = lireOperande(hwnd, kIdY, Buffer);

    switch (hypote) {
        case 0:
            resultat = std::hypot(x, y);
            break;
        case 1:
            resultat = std::pow(x, y);
            break;
        default:
            break;
    }

    const core::ResultText texte = core::formatResult(resultat);
    std::memcpy(Buffer, texte.c_str(), texte.length + 1);
    const HWND hEntree = WinWindowFromID(hwnd, kIdResultat);
    WinSetWindowText(hEntree, Buffer);
    return 0;
}
