// The faces that the text layer hands out, and so the faces that the build
// bakes: the system font, and each family at the point sizes that the bitmap
// fonts of the time came in (8, 10, 12, 14, 18 and 24 points).
//
// A presentation parameter may ask for any size from 1 to 72 points; it gets
// the baked size nearest to it, the smaller one on a tie (text that runs wide
// overflows layouts made for the smaller size), so 1-9 points give 8, 11 gives
// 10, 13 gives 12, 15-16 give 14, 17-21 give 18 and 22-72 give 24.
#pragma once

#include <array>
#include <vector>

#include "platform/text/FaceRequest.h"

namespace platform::text {

struct FaceKey {
    FaceFamily family = FaceFamily::Sans;
    int points = 0;  // 0: the system font, sized to its cell rather than in points

    friend bool operator==(const FaceKey&, const FaceKey&) = default;
};

class FaceCatalog {
public:
    static constexpr std::array<int, 6> kPoints{8, 10, 12, 14, 18, 24};
    static constexpr std::array<FaceFamily, 3> kFamilies{FaceFamily::Sans, FaceFamily::Serif,
                                                         FaceFamily::Mono};
    // Screen resolution at which points become pixels (the VGA screen's).
    static constexpr int kDotsPerInch = 96;

    // Every baked face: the system font first, then each family at each size.
    static std::vector<FaceKey> bakedFaces();
    // The baked size that stands in for `points`.
    static int nearestBakedPoints(int points);

    static FaceRequest request(const FaceKey& key);
    static FaceRequest systemRequest();
    static FaceRequest sizedRequest(FaceFamily family, int points);
};

}  // namespace platform::text
