#include "core/CalculTrace.h"

#include <cmath>
#include <limits>

#include "core/State.h"

namespace {

constexpr double kLongueur = 130.0;
constexpr LONG kOrigineX = 10;
constexpr LONG kLigneBase = 12;
// The vertical offset is 10 while the base line sits at 12, so a zero Y leg
// ends two units below the base line: the figure of two zero operands is
// that short downward stroke.
constexpr double kDecalageX = 10.0;
constexpr double kDecalageY = 10.0;

// The other leg in proportion to the longer one, division first: the
// product of a huge leg and 130 could overflow where the quotient cannot.
// Only two infinite legs have no quotient; they are equal, so 130.
double proportion(double autre, double longue) {
    const double rapport = autre / longue;
    if (std::isnan(rapport)) return kLongueur;
    return std::fabs(rapport * kLongueur);
}

void normaliser() {
    if (std::isnan(x)) x = 0.0;
    if (std::isnan(y)) y = 0.0;
    const double a = std::fabs(x);
    const double b = std::fabs(y);
    if (b >= a && y != 0.0) {
        x = proportion(x, y);
        y = kLongueur;
    } else if (a > b && x != 0.0) {
        y = proportion(y, x);
        x = kLongueur;
    }
}

}  // namespace

namespace core {

LONG truncateToLong(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kMin = static_cast<double>(std::numeric_limits<LONG>::min());
    constexpr double kMax = static_cast<double>(std::numeric_limits<LONG>::max());
    const double entier = std::trunc(value);
    if (entier <= kMin) return std::numeric_limits<LONG>::min();
    if (entier >= kMax) return std::numeric_limits<LONG>::max();
    return static_cast<LONG>(entier);
}

}  // namespace core

void calculTrace(POINTL (&aptl)[4]) {
    normaliser();
    const LONG xDroite = core::truncateToLong(x + kDecalageX);
    const LONG yHaut = core::truncateToLong(y + kDecalageY);
    aptl[0] = {kOrigineX, kLigneBase};
    aptl[1] = {xDroite, kLigneBase};
    aptl[2] = {xDroite, yHaut};
    aptl[3] = {kOrigineX, kLigneBase};
}
