#include "tools/bake-glyphs/FreeTypeFont.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "platform/text/GlyphRun.h"

namespace platform::text {

struct FreeTypeFont::Loaded {
    FT_Face face = nullptr;
    std::string file;
    int pixelSize = 0;
    FontMetrics metrics;
    std::optional<GlyphCache> glyphs;

    ~Loaded() {
        glyphs.reset();
        if (face != nullptr) FT_Done_Face(face);
    }
};

namespace {

FT_Face openFace(FT_Library lib, const std::string& path, int index) {
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), index, &face) != 0) return nullptr;
    // Only outlines can be sized to our cells; a bitmap strike would come
    // out at whatever sizes it happens to carry.
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        return nullptr;
    }
    // cp850 bytes are looked up as Unicode characters.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

// The mean hinted advance of the lower-case letters and the space: what the
// system used for a font's average character width, and so for dialog units.
// In 1/64 pixel, so that sizes can be compared before rounding.
int averageWidth64(FT_Face face, RenderMode mode) {
    int sum = 0;
    int count = 0;
    for (unsigned char c = 'a'; c <= 'z'; ++c, ++count) sum += GlyphCache::hintedAdvance(face, mode, c);
    sum += GlyphCache::hintedAdvance(face, mode, ' ');
    ++count;
    return (sum * 64 + count / 2) / count;
}

// `average64` is the face's averageWidth64 at its current size.
FontMetrics measure(FT_Face face, int average64, int cellHeight) {
    const FT_Size_Metrics& m = face->size->metrics;
    FontMetrics fm;
    fm.ascent = static_cast<int>((m.ascender + 63) >> 6);
    fm.descent = static_cast<int>((-m.descender + 63) >> 6);
    fm.ascent = std::max(fm.ascent, 1);
    fm.descent = std::max(fm.descent, 0);
    fm.height = fm.ascent + fm.descent;
    if (cellHeight > fm.height) {
        // Leading shared out as the old bitmap fonts had it: the odd pixel
        // goes below, so the baseline stays close to the ink.
        const int extra = cellHeight - fm.height;
        fm.ascent += extra / 2;
        fm.descent += extra - extra / 2;
        fm.height = cellHeight;
    }
    fm.averageWidth = (average64 + 32) / 64;
    return fm;
}

struct ChosenSize {
    int pixelSize = 0;
    int average64 = 0;  // averageWidth64 at that size
};

ChosenSize chooseSize(FT_Face face, const FaceRequest& request) {
    const RenderMode mode = request.mode;
    if (request.pixelSize > 0) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(request.pixelSize));
        return {request.pixelSize, averageWidth64(face, mode)};
    }
    // The size whose average width comes closest to the cell; on a tie the
    // smaller, since text that runs wide overflows layouts made for the cell.
    // Widths grow about in proportion to the size, so one probe gives an
    // estimate and only its neighbours need measuring. Each measurement
    // hints 27 glyphs, which is most of what loading a face costs, so none
    // is taken twice: the probe is usually one of the neighbours, and the
    // chosen size's width is the face's average width.
    struct Measured {
        int px;
        std::optional<int> width64;
    };
    std::vector<Measured> measured;
    const auto widthAt = [&](int px) -> std::optional<int> {
        for (const Measured& m : measured)
            if (m.px == px) return m.width64;
        std::optional<int> w;
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px)) == 0) w = averageWidth64(face, mode);
        measured.push_back({px, w});
        return w;
    };
    const int lo = std::max(1, request.minPixelSize);
    const int hi = std::max(lo, request.maxPixelSize);
    const int probe = (lo + hi) / 2;
    int estimate = probe;
    if (const auto w = widthAt(probe); w && *w > 0) {
        estimate =
            static_cast<int>((static_cast<std::int64_t>(probe) * request.cellWidth * 64 + *w / 2) / *w);
    }
    int chosen = probe;
    int bestError = INT_MAX;
    for (int px = std::max(lo, estimate - 1); px <= std::min(hi, estimate + 1); ++px) {
        const auto w = widthAt(px);
        if (!w) continue;
        const int error = std::abs(*w - request.cellWidth * 64);
        if (error < bestError) {
            bestError = error;
            chosen = px;
        }
    }
    if (bestError == INT_MAX) chosen = estimate < lo ? lo : hi;  // the estimate fell outside the range
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(chosen));
    const auto w = widthAt(chosen);
    return {chosen, w ? *w : averageWidth64(face, mode)};
}

// Blends `coverage` of `color` over the pixel: full coverage replaces it.
Color blend(Color below, Color color, unsigned coverage) {
    if (coverage >= 255) return color;
    const unsigned inv = 255 - coverage;
    Color out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned a = (color >> shift) & 0xFF;
        const unsigned b = (below >> shift) & 0xFF;
        out |= static_cast<Color>((a * coverage + b * inv + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

FreeTypeFont::FreeTypeFont(FreeTypeLibrary& library, FaceRequest request)
    : library_(library), request_(std::move(request)) {}

FreeTypeFont::~FreeTypeFont() = default;

FreeTypeFont::Loaded& FreeTypeFont::loaded() const {
    if (loaded_) return *loaded_;
    loaded_ = std::make_unique<Loaded>();
    Loaded& l = *loaded_;

    if (FT_Library lib = library_.get()) {
        std::vector<FontFile> candidates;
        if (request_.files.empty()) {
            for (const char* f : FontLocator::builtInFiles(request_.family)) candidates.push_back({f, 0});
        } else {
            for (const std::string& f : request_.files) candidates.push_back({f, 0});
        }
        for (const FontFile& f : candidates) {
            if ((l.face = openFace(lib, f.path, f.index)) != nullptr) {
                l.file = f.path;
                break;
            }
        }
        if (l.face == nullptr && request_.askFontconfig) {
            if (auto f = FontLocator::matchWithFontconfig(FontLocator::fontconfigPattern(request_.family))) {
                if ((l.face = openFace(lib, f->path, f->index)) != nullptr) l.file = f->path;
            }
        }
    }

    if (l.face != nullptr) {
        const ChosenSize size = chooseSize(l.face, request_);
        l.pixelSize = size.pixelSize;
        l.metrics = measure(l.face, size.average64, request_.cellHeight);
    } else {
        l.metrics = request_.fallback;
    }
    l.glyphs.emplace(l.face, request_.mode, l.metrics.averageWidth);
    return l;
}

const FontMetrics& FreeTypeFont::metrics() const {
    return loaded().metrics;
}

int FreeTypeFont::pixelSize() const {
    return loaded().pixelSize;
}

const std::string& FreeTypeFont::file() const {
    return loaded().file;
}

const Glyph& FreeTypeFont::glyph(unsigned char byte) const {
    return loaded().glyphs->glyph(byte);
}

int FreeTypeFont::textWidth(std::string_view cp850) const {
    GlyphCache& glyphs = *loaded().glyphs;
    return runWidth(cp850, [&glyphs](unsigned char byte) -> const Glyph& { return glyphs.glyph(byte); });
}

void FreeTypeFont::drawString(Surface& surface, std::span<const RECTL> clip, LONG x, LONG baseline,
                              std::string_view cp850, Color color) const {
    GlyphCache& glyphs = *loaded().glyphs;
    forEachGlyphRow(
        surface, clip, x, baseline, cp850,
        [&glyphs](unsigned char byte) -> const Glyph& { return glyphs.glyph(byte); },
        [&](const Glyph& g, std::size_t row, std::int64_t py, std::int64_t x0, std::int64_t x1,
            std::int64_t gx0) {
            const std::uint8_t* const coverage = g.coverage.data() + row * static_cast<std::size_t>(g.width);
            for (std::int64_t px = x0; px < x1; ++px) {
                const unsigned cov = coverage[px - gx0];
                if (cov == 0) continue;
                const auto sx = static_cast<LONG>(px);
                const auto sy = static_cast<LONG>(py);
                surface.setPixel(sx, sy, blend(surface.pixel(sx, sy), color, cov));
            }
        });
}

}  // namespace platform::text
