// Writes one of the program's icons as a 32 × 32 PNG with an alpha channel,
// so that the desktop entry shows the very picture the About box shows.
//   calcul-icon ID FILE.png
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
bool writeRows(png_structp png, png_infop info, std::FILE* file, const platform::IconTemplate& icon,
               png_byte* row) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    constexpr int n = platform::IconTemplate::kSize;
    png_init_io(png, file);
    png_set_IHDR(png, info, n, n, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            const platform::Color colour = platform::kPalette[icon.colour[r][c] & 0x0F];
            png_byte* p = row + static_cast<std::size_t>(c) * 4;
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

bool writeIcon(const platform::IconTemplate& icon, const std::string& path) {
    const std::string partial = path + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(platform::IconTemplate::kSize * 4);
    bool ok = png && info && writeRows(png, info, file, icon, row.data());
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    ok = (std::fclose(file) == 0) && ok;
    if (ok) ok = std::rename(partial.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(partial.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: calcul-icon ID FILE.png\n");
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
    if (!writeIcon(*icon, argv[2])) {
        std::fprintf(stderr, "calcul-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
