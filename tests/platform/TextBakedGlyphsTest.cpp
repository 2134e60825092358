// The baked glyphs are FreeType's: every glyph of every baked face, rendered
// again here with the host's FreeType and the same request, has the same
// metrics and the same pixels, and text drawn from the baked data is pixel for
// pixel the text the FreeType renderer draws. Sizes that are not baked get the
// nearest baked one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/Surface.h"
#include "platform/text/BakedFont.h"
#include "platform/text/BakedGlyphs.h"
#include "platform/text/FaceCatalog.h"
#include "platform/text/Font.h"
#include "platform/text/FontRegistry.h"
#include "tools/bake-glyphs/FreeTypeFont.h"

namespace {

using namespace platform;
using namespace platform::text;

std::string describe(const FaceKey& key) {
    return "family " + std::to_string(static_cast<int>(key.family)) + ", " + std::to_string(key.points) +
           " pt";
}

class BakedGlyphs : public ::testing::Test {
protected:
    // Each baked face beside the FreeType rendering of its request.
    struct Pair {
        FaceKey key;
        const BakedFace* baked;
        std::unique_ptr<FreeTypeFont> rendered;
    };

    void SetUp() override {
        const std::vector<FaceKey> keys = FaceCatalog::bakedFaces();
        const std::span<const BakedFace> faces = bakedFaces();
        ASSERT_EQ(faces.size(), keys.size()) << "the data was baked from another list of faces";
        for (std::size_t i = 0; i < keys.size(); ++i) {
            ASSERT_EQ(faces[i].family, static_cast<int>(keys[i].family)) << describe(keys[i]);
            ASSERT_EQ(faces[i].points, keys[i].points) << describe(keys[i]);
            auto font = std::make_unique<FreeTypeFont>(library_, FaceCatalog::request(keys[i]));
            ASSERT_FALSE(font->file().empty()) << describe(keys[i]) << ": no font file opens";
            pairs_.push_back({keys[i], &faces[i], std::move(font)});
        }
    }

    FreeTypeLibrary library_;
    std::vector<Pair> pairs_;
};

TEST_F(BakedGlyphs, EveryGlyphOfEveryFaceIsFreeTypesRendering) {
    for (const Pair& p : pairs_) {
        const BakedFace& face = *p.baked;
        const std::string name = describe(p.key);
        EXPECT_EQ(face.pixelSize, p.rendered->pixelSize()) << name;
        const FontMetrics& m = p.rendered->metrics();
        EXPECT_EQ(face.metrics.height, m.height) << name;
        EXPECT_EQ(face.metrics.ascent, m.ascent) << name;
        EXPECT_EQ(face.metrics.descent, m.descent) << name;
        EXPECT_EQ(face.metrics.averageWidth, m.averageWidth) << name;

        int differing = 0;
        for (int b = 0; b < 256; ++b) {
            const Glyph& want = p.rendered->glyph(static_cast<unsigned char>(b));
            const BakedGlyph& got = face.glyphs[b];
            const bool same = got.advance == want.advance && got.left == want.left && got.top == want.top &&
                              got.width == want.width && got.rows == want.rows;
            bool samePixels = same;
            for (int r = 0; samePixels && r < want.rows; ++r) {
                for (int c = 0; samePixels && c < want.width; ++c) {
                    samePixels = inked(face, got, r, c) ==
                                 (want.coverage[static_cast<std::size_t>(r) * want.width + c] != 0);
                }
            }
            if (!samePixels) ++differing;
            EXPECT_TRUE(samePixels) << name << ", byte " << b;
        }
        EXPECT_EQ(differing, 0) << name;
    }
}

TEST_F(BakedGlyphs, TextDrawnFromTheDataIsTextDrawnByFreeType) {
    // All 256 bytes, and a line clipped at an odd place, through drawText as
    // the controls call it (mnemonic, centring, clipping).
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    const RECTL line{3, 10, 637, 70};
    const RECTL clips[] = {{0, 0, 640, 80}, {100, 12, 333, 41}};

    for (const Pair& p : pairs_) {
        const BakedFont baked(*p.baked);
        for (const std::string& text : {all, std::string("~Calculer R\x82sultat"), all.substr(160)}) {
            for (const RECTL& clip : clips) {
                Surface fromData(640, 80, 0x00C0C0C0);
                Surface fromFreeType(640, 80, 0x00C0C0C0);
                const ULONG flags = DT_CENTER | DT_VCENTER | DT_MNEMONIC;
                drawText(fromData, {&clip, 1}, line, text, flags, baked, 0x00000080);
                drawText(fromFreeType, {&clip, 1}, line, text, flags, *p.rendered, 0x00000080);
                EXPECT_EQ(fromData.pixels(), fromFreeType.pixels())
                    << describe(p.key) << ", text of " << text.size();
            }
        }
    }
}

TEST(BakedFaceChoice, SizesThatAreNotBakedGetTheNearestAndTheSmallerOnATie) {
    struct Case {
        const char* value;
        FaceFamily family;
        int points;
    };
    const Case cases[] = {
        {"8.Helv", FaceFamily::Sans, 8},       {"1.Helv", FaceFamily::Sans, 8},
        {"9.Helv", FaceFamily::Sans, 8},       {"11.Helv", FaceFamily::Sans, 10},
        {"13.Arial", FaceFamily::Sans, 12},    {"16.Helv", FaceFamily::Sans, 14},
        {"17.Helv", FaceFamily::Sans, 18},     {"21.Helv", FaceFamily::Sans, 18},
        {"22.Helv", FaceFamily::Sans, 24},     {"72.Helv", FaceFamily::Sans, 24},
        {"10.Tms Rmn", FaceFamily::Serif, 10}, {"15.Times", FaceFamily::Serif, 14},
        {"12.Courier", FaceFamily::Mono, 12},  {"40.Courier New", FaceFamily::Mono, 24},
    };
    for (const Case& c : cases) {
        const auto& font = FontRegistry::process().fromPresParam(c.value);
        EXPECT_EQ(font.face().family, static_cast<int>(c.family)) << c.value;
        EXPECT_EQ(font.face().points, c.points) << c.value;
    }
    // A size that maps to a baked one gets that very font.
    EXPECT_EQ(&Font::fromPresParam("9.Helv"), &Font::fromPresParam("8.Helv"));
}

TEST(BakedFaceChoice, EverySizeAPresentationParameterAllowsHasABakedFaceThatGrowsWithIt) {
    int previous = 0;
    for (int points = 1; points <= 72; ++points) {
        const int baked = FaceCatalog::nearestBakedPoints(points);
        EXPECT_NE(std::find(FaceCatalog::kPoints.begin(), FaceCatalog::kPoints.end(), baked),
                  FaceCatalog::kPoints.end())
            << points;
        EXPECT_GE(baked, previous) << points;
        previous = baked;
        for (const char* name : {"Helv", "Tms Rmn", "Courier"}) {
            const std::string value = std::to_string(points) + "." + name;
            EXPECT_NE(&Font::fromPresParam(value), &Font::system()) << value;
        }
    }
}

}  // namespace
