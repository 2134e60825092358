// Writes one of the program's icons as a PNG with an alpha channel, so that
// the desktop entry and the web page show the very picture the About box
// shows.
//   calcul-icon ID FILE.png [SIZE [maskable]]
// SIZE (a multiple of 32, 32 to 1024; 32 without it) enlarges the icon by
// whole blocks, nearest neighbour, so that it stays as crisp as the original.
// "maskable" is the form a launcher may crop to a circle: the icon at half
// the size, centred on an opaque white square (SIZE a multiple of 64), so
// that all of it lies inside the central circle every launcher keeps.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Palette.h"
#include "platform/wm/Resources.h"

namespace {

// libpng reports errors by longjmp: nothing here lives across it but the
// arguments, and no destructor is skipped.
// How the icon is laid out in the picture: `size` pixels square, each icon
// pixel a `block` × `block` square from (`margin`, `margin`), the rest
// transparent, or white when `opaque`.
struct Layout {
    int size = platform::IconTemplate::kSize;
    int block = 1;
    int margin = 0;
    bool opaque = false;
};

bool writeRows(png_structp png, png_infop info, std::FILE* file, const platform::IconTemplate& icon,
               const Layout& layout, png_byte* row) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    constexpr int n = platform::IconTemplate::kSize;
    const int size = layout.size;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int span = n * layout.block;
    for (int y = 0; y < size; ++y) {
        const int r = (y - layout.margin) / layout.block;
        const bool rowInside = y >= layout.margin && y < layout.margin + span;
        for (int x = 0; x < size; ++x) {
            const int c = (x - layout.margin) / layout.block;
            const bool inside = rowInside && x >= layout.margin && x < layout.margin + span;
            const bool drawn = inside && icon.opaque[r][c];
            const platform::Color colour =
                drawn ? platform::kPalette[icon.colour[r][c] & 0x0F] : platform::kWindowBackground;
            png_byte* p = row + static_cast<std::size_t>(x) * 4;
            p[0] = static_cast<png_byte>(colour >> 16);
            p[1] = static_cast<png_byte>(colour >> 8);
            p[2] = static_cast<png_byte>(colour);
            p[3] = (drawn || layout.opaque) ? 255 : 0;
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

bool writeIcon(const platform::IconTemplate& icon, const Layout& layout, const std::string& path) {
    const std::string partial = path + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<std::size_t>(layout.size) * 4);
    bool ok = png && info && writeRows(png, info, file, icon, layout, row.data());
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    ok = (std::fclose(file) == 0) && ok;
    if (ok) ok = std::rename(partial.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(partial.c_str());
    return ok;
}

// The layout that SIZE and the optional "maskable" ask for; nothing when
// they make no whole-block picture of a sensible size.
std::optional<Layout> layoutFor(const char* sizeText, const char* form) {
    constexpr int n = platform::IconTemplate::kSize;
    char* end = nullptr;
    const long size = std::strtol(sizeText, &end, 10);
    if (*end != '\0' || size < n || size > 32 * n) return std::nullopt;
    const bool maskable = form != nullptr;
    if (maskable && std::strcmp(form, "maskable") != 0) return std::nullopt;
    const int unit = maskable ? 2 * n : n;
    if (size % unit != 0) return std::nullopt;
    Layout layout;
    layout.size = static_cast<int>(size);
    layout.block = layout.size / unit;
    layout.margin = maskable ? layout.size / 4 : 0;
    layout.opaque = maskable;
    return layout;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: calcul-icon ID FILE.png [SIZE [maskable]]\n");
        return 2;
    }
    const std::optional<Layout> layout =
        argc >= 4 ? layoutFor(argv[3], argc == 5 ? argv[4] : nullptr) : Layout{};
    if (!layout) {
        std::fprintf(stderr, "calcul-icon: SIZE is a multiple of 32 from 32 to 1024 (of 64 for maskable)\n");
        return 2;
    }
    char* end = nullptr;
    const unsigned long id = std::strtoul(argv[1], &end, 10);
    const platform::IconTemplate* icon =
        (*end == '\0') ? platform::ResourceRegistry::instance().icon(static_cast<ULONG>(id)) : nullptr;
    if (!icon) {
        std::fprintf(stderr, "calcul-icon: no icon %s\n", argv[1]);
        return 1;
    }
    if (!writeIcon(*icon, *layout, argv[2])) {
        std::fprintf(stderr, "calcul-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
