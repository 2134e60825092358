// Writes one of the program's icons as a PNG with an alpha channel, so that
// the desktop entry shows the very picture the About box shows. SIZE (32 by
// default) is a whole multiple of the icon's 32 pixels: each pixel becomes a
// square block, as the program's own scaled desktop draws it, never a blurred
// resampling.
//   calcul-icon ID FILE.png [SIZE]
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/graphics/Palette.h"
#include "platform/wm/Resources.h"

namespace {

// libpng reports errors by longjmp: nothing here lives across it but the
// arguments, and no destructor is skipped.
constexpr int kIconSize = platform::IconTemplate::kSize;
// The largest picture asked for: the hicolor theme's sizes stop at 512.
constexpr int kMaxFactor = 16;

bool writeRows(png_structp png, png_infop info, std::FILE* file, const platform::IconTemplate& icon,
               int factor, png_byte* row) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    const int size = kIconSize * factor;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y) {
        const int r = y / factor;
        for (int x = 0; x < size; ++x) {
            const int c = x / factor;
            const platform::Color colour = platform::kPalette[icon.colour[r][c] & 0x0F];
            png_byte* p = row + static_cast<std::size_t>(x) * 4;
            p[0] = static_cast<png_byte>(colour >> 16);
            p[1] = static_cast<png_byte>(colour >> 8);
            p[2] = static_cast<png_byte>(colour);
            p[3] = icon.opaque[r][c] ? 255 : 0;
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

bool writeIcon(const platform::IconTemplate& icon, int factor, const std::string& path) {
    const std::string partial = path + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<std::size_t>(kIconSize * factor) * 4);
    bool ok = png && info && writeRows(png, info, file, icon, factor, row.data());
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    ok = (std::fclose(file) == 0) && ok;
    if (ok) ok = std::rename(partial.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(partial.c_str());
    return ok;
}

// The whole factor that makes the icon SIZE pixels wide, or 0 when SIZE is
// not a multiple of the icon's size within the range drawn.
int factorOf(const char* text) {
    char* end = nullptr;
    const unsigned long size = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || size == 0 || size % kIconSize != 0) return 0;
    if (size / kIconSize > kMaxFactor) return 0;
    return static_cast<int>(size / kIconSize);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: calcul-icon ID FILE.png [SIZE]\n");
        return 2;
    }
    const int factor = (argc == 4) ? factorOf(argv[3]) : 1;
    if (factor == 0) {
        std::fprintf(stderr, "calcul-icon: size %s is not a multiple of %d up to %d\n", argv[3], kIconSize,
                     kIconSize * kMaxFactor);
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
    if (!writeIcon(*icon, factor, argv[2])) {
        std::fprintf(stderr, "calcul-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
