// Golden pictures for the drawing tests.
#include "GoldenImage.h"
#include "XPlat/X/Graphics/xScreen.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <png.h>
#include <vector>

// Accepts only 8-bit palette PNGs. On any failure it frees the libpng structures, closes the file
// and returns false.
bool ReadIndexedPNG(const std::string& path, std::string& pixels, int& width, int& height,
                    uint8_t (&palette)[256][3])
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng jumps back here when a read error occurs. This path frees whatever was created,
    // closes the file and reports failure.
    if (!png || !info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // Only 8-bit palette images pass. That makes each row exactly width bytes of palette indices,
    // which the row reads below rely on.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    width = static_cast<int>(png_get_image_width(png, info));
    height = static_cast<int>(png_get_image_height(png, info));
    png_colorp plte = nullptr;
    int count = 0;
    // Palette entries past the file's count stay zero. For example, a 16-colour golden leaves
    // entries 16 to 255 as black.
    std::memset(palette, 0, sizeof palette);
    if (png_get_PLTE(png, info, &plte, &count))
        for (int i = 0; i < count && i < 256; ++i)
            palette[i][0] = plte[i].red, palette[i][1] = plte[i].green, palette[i][2] = plte[i].blue;
    // Rows are stored one after another, so row y starts at y*width. With width 64, row 2 starts
    // at byte 128.
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), '\0');
    for (int y = 0; y < height; ++y)
        png_read_row(
            png, reinterpret_cast<png_bytep>(&pixels[static_cast<size_t>(y) * static_cast<size_t>(width)]),
            nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

std::string CompareWithGolden(const char* name, uint8_t* const* rows, int width, int height,
                              const uint8_t (&palette)[256][3])
{
    std::string path = std::string(QUOR_GOLDEN_DIR) + "/" + name + ".png";
    // Only the exact value "1" switches to update mode, which writes the golden and skips the
    // comparison.
    const char* update = std::getenv("QUOR_UPDATE_GOLDENS");
    if (update && std::strcmp(update, "1") == 0)
        return xWriteIndexedPNG(path.c_str(), rows, width, height, palette) ? "" : "cannot write " + path;
    std::string pixels;
    int w = 0, h = 0;
    uint8_t goldenPalette[256][3];
    if (!ReadIndexedPNG(path, pixels, w, h, goldenPalette))
        return "no golden " + path + " (QUOR_UPDATE_GOLDENS=1 makes it)";
    // When the sizes differ, every pixel of the actual picture counts as changed. The golden
    // buffer is then never indexed, because the || short-circuits before the read.
    bool same = w == width && h == height;
    // The diff image has the actual picture's size. Changed pixels get index 255 and unchanged
    // ones index 0, and it is drawn with the actual palette.
    std::vector<uint8_t> diff(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    long changed = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            bool differs =
                !same || static_cast<uint8_t>(pixels[static_cast<size_t>(y) * w + x]) != rows[y][x];
            if (differs)
            {
                diff[static_cast<size_t>(y) * width + x] = 255;
                ++changed;
            }
        }
    if (same && changed == 0)
        return "";
    // These names have no folder, so both files land in the process's working folder.
    std::string actual = std::string(name) + ".actual.png";
    std::string difference = std::string(name) + ".diff.png";
    xWriteIndexedPNG(actual.c_str(), rows, width, height, palette);
    std::vector<uint8_t*> diffRows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        diffRows[static_cast<size_t>(y)] = diff.data() + static_cast<size_t>(y) * width;
    xWriteIndexedPNG(difference.c_str(), diffRows.data(), width, height, palette);
    char text[200];
    // The message is cut to 199 characters if the path is long.
    std::snprintf(text, sizeof text, "%ld pixels differ from %s (%dx%d vs %dx%d); wrote %s and %s", changed,
                  path.c_str(), width, height, w, h, actual.c_str(), difference.c_str());
    return text;
}
