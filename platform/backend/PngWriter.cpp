#include "platform/backend/PngWriter.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// libpng reports a fatal error by longjmp; ours says nothing (the caller
// gets false) instead of printing to stderr.
[[noreturn]] void onPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void onPngWarning(png_structp, png_const_charp) {}

// Holds no object with a destructor between setjmp and the calls that may
// longjmp back to it, so an error unwinds nothing that C++ needs to clean.
bool encode(std::FILE* file, const Surface& surface, png_byte* rowBuffer) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const int width = surface.width();
    const int height = surface.height();
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Screens are flat colour and a little text: row filters and hard
    // compression buy little there, and cost most of the time (about 14 ms
    // against 2 ms for a desktop, for a file of 2 KB instead of 8 KB).
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    for (int row = 0; row < height; ++row) {
        const Color* src = surface.topRow(row);
        png_byte* dst = rowBuffer;
        for (int x = 0; x < width; ++x) {
            const Color c = src[x];
            *dst++ = static_cast<png_byte>(c >> 16);
            *dst++ = static_cast<png_byte>(c >> 8);
            *dst++ = static_cast<png_byte>(c);
        }
        png_write_row(png, rowBuffer);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePng(const Surface& surface, const std::string& path) {
    if (path.empty()) return false;
    // Written beside the target and renamed over it, so that a reader never
    // sees half an image and a failure leaves the old file (or none).
    std::string temp = path + "-XXXXXX.png.tmp";
    const int fd = mkstemps(temp.data(), 8);
    if (fd < 0) return false;
    // mkstemp makes the file private; an image is as readable as any other.
    fchmod(fd, 0644);
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    std::vector<png_byte> rowBuffer(static_cast<std::size_t>(surface.width()) * 3);
    bool ok = encode(file, surface, rowBuffer.data());
    ok = (std::fflush(file) == 0) && ok;
    ok = (std::fclose(file) == 0) && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

}  // namespace platform
