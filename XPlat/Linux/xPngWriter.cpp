// Indexed PNG files through libpng, written to a temporary file that is renamed into place.
#include "XPlat/X/Graphics/xScreen.h"
#include "XPlat/X/xTrace.h"
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <string>
#include <unistd.h>

namespace
{
bool WriteFile(FILE* file, uint8_t* const* rows, int width, int height, const uint8_t (&palette)[256][3])
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng jumps back here on any error after this point; both structs are freed and the caller
    // sees false.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // 8-bit palette indices without interlacing, so each row must hold exactly width index bytes.
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color plte[256];
    for (int i = 0; i < 256; ++i)
        plte[i] = {palette[i][0], palette[i][1], palette[i][2]};
    // The palette always has 256 entries, so every possible index byte has a colour.
    png_set_PLTE(png, info, plte, 256);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rows[y]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

bool xWriteIndexedPNG(const char* path, uint8_t* const* rows, int width, int height,
                      const uint8_t (&palette)[256][3])
{
    if (!path || !*path || !rows || width <= 0 || height <= 0)
    {
        xTrace("ERROR: Snapshot has no picture to write.");
        return false;
    }
    // The image goes to path + ".tmp" and is renamed over path only after a clean close, so path
    // never holds a half-written picture. A leftover .tmp file is overwritten.
    std::string temp = std::string(path) + ".tmp";
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file)
    {
        xTrace("ERROR: Cannot write snapshot %s: %s", path, std::strerror(errno));
        return false;
    }
    bool ok = WriteFile(file, rows, width, height, palette);
    // Each call runs even after an earlier failure because the call comes before "&& ok"; ok stays
    // false once any step has failed.
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path) == 0)
        return true;
    // errno can be 0 when libpng failed without a system error; EIO is reported in that case.
    xTrace("ERROR: Cannot write snapshot %s: %s", path, std::strerror(errno ? errno : EIO));
    ::unlink(temp.c_str());
    return false;
}
