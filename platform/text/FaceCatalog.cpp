#include "platform/text/FaceCatalog.h"

#include <algorithm>
#include <cstdlib>

namespace platform::text {

std::vector<FaceKey> FaceCatalog::bakedFaces() {
    std::vector<FaceKey> faces{FaceKey{FaceFamily::Sans, 0}};
    for (const FaceFamily family : kFamilies) {
        for (const int points : kPoints) faces.push_back({family, points});
    }
    return faces;
}

int FaceCatalog::nearestBakedPoints(int points) {
    int best = kPoints.front();
    for (const int p : kPoints) {
        // Strictly closer only, and the sizes ascend: a tie keeps the smaller.
        if (std::abs(p - points) < std::abs(best - points)) best = p;
    }
    return best;
}

FaceRequest FaceCatalog::request(const FaceKey& key) {
    return key.points == 0 ? systemRequest() : sizedRequest(key.family, key.points);
}

FaceRequest FaceCatalog::systemRequest() {
    FaceRequest request;
    request.family = FaceFamily::Sans;
    // Dialog units are a quarter of this width and an eighth of this height,
    // and the program's layouts were drawn for a 6 × 16 cell.
    request.cellWidth = 6;
    request.cellHeight = 16;
    request.minPixelSize = 9;
    request.maxPixelSize = 14;
    request.fallback = FontMetrics{16, 12, 4, 6};
    return request;
}

FaceRequest FaceCatalog::sizedRequest(FaceFamily family, int points) {
    FaceRequest request;
    request.family = family;
    request.pixelSize = (points * kDotsPerInch + 36) / 72;
    const int height = request.pixelSize + request.pixelSize / 4;
    request.fallback = FontMetrics{height, request.pixelSize, height - request.pixelSize,
                                   std::max(1, request.pixelSize / 2)};
    return request;
}

}  // namespace platform::text
