// quoricon: draws the program's icon, a speech bubble in the show's colours with a bold "Q" on it, at any
// size, as an RGBA PNG. Usage: quoricon SIZE FONT.ttf OUT.png
#include "ToolOptions.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>
#include <vector>

namespace
{
struct Rgba
{
    float r, g, b, a;
};

// Coverage of a rounded rectangle at the pixel centre (x, y), anti-aliased over one pixel.
float RoundedBox(float x, float y, float left, float top, float right, float bottom, float radius)
{
    // Clamping the point into the rectangle shrunk by radius on every side gives the nearest point
    // of that inner rectangle, so distance is the signed distance to the rounded outline, negative
    // inside. For a 100-pixel icon (box 6, 6, 94, 74, radius 16), the pixel centre (50.5, 74.5)
    // clamps to (50.5, 58), giving 16.5 - 16 = 0.5 and coverage 0.
    float cx = std::clamp(x, left + radius, right - radius);
    float cy = std::clamp(y, top + radius, bottom - radius);
    float distance = std::hypot(x - cx, y - cy) - radius;
    // A centre on the outline gets coverage 0.5, one half a pixel inside gets 1, and one half a
    // pixel outside gets 0.
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

// Coverage of the bubble's tail, a triangle below its lower left part.
float Tail(float x, float y, float size)
{
    // The top edge at 0.70 lies above the box's bottom at 0.74, so the tail runs into the body
    // without a gap.
    float ax = 0.22f * size, ay = 0.70f * size;
    float bx = 0.46f * size, by = 0.70f * size;
    float tx = 0.16f * size, ty = 0.94f * size;
    // This is the signed distance of (px, py) from the line through (x0, y0) and (x1, y1), with
    // normal (y1 - y0, x0 - x1). For the corner order a, b, t this is positive outside each edge.
    // For example, edge a-b has normal (0, -(bx - ax)), so points above y = ay are outside.
    auto edge = [](float px, float py, float x0, float y0, float x1, float y1) {
        float nx = y1 - y0, ny = x0 - x1;
        float length = std::hypot(nx, ny);
        return ((px - x0) * nx + (py - y0) * ny) / length;
    };
    // The point is inside only when all three distances are negative, so their maximum acts as the
    // triangle's signed distance near its edges.
    float d = std::max({edge(x, y, ax, ay, bx, by), edge(x, y, bx, by, tx, ty), edge(x, y, tx, ty, ax, ay)});
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// Blends src over dst with straight, non-premultiplied colours, with coverage scaling the source
// alpha. Over a transparent dst, src with alpha 1 at coverage 0.5 keeps src's colour at alpha 0.5,
// so the edges do not darken toward black. When both alphas are zero, outA is 0 and dst stays as
// it is rather than being divided by zero.
void Over(Rgba& dst, const Rgba& src, float coverage)
{
    float a = src.a * coverage;
    float outA = a + dst.a * (1 - a);
    if (outA <= 0)
        return;
    dst.r = (src.r * a + dst.r * dst.a * (1 - a)) / outA;
    dst.g = (src.g * a + dst.g * dst.a * (1 - a)) / outA;
    dst.b = (src.b * a + dst.b * dst.a * (1 - a)) / outA;
    dst.a = outA;
}

// Renders 'Q' with FreeType as an 8-bit grey coverage bitmap and blends it in gold over the image.
// It returns false when the library, the face, the size or the glyph fails, and it releases
// whatever was opened on every path.
bool DrawLetter(std::vector<Rgba>& image, int size, const char* fontPath)
{
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face;
    bool ok = FT_New_Face(library, fontPath, 0, &face) == 0;
    if (ok)
    {
        // The pixel height is truncated, so a 16-pixel icon gets an 8-pixel letter (16 × 0.52 =
        // 8.32).
        ok = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size * 0.52f)) == 0 &&
             FT_Load_Char(face, 'Q', FT_LOAD_RENDER) == 0;
        if (ok)
        {
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            // Centred on the bubble's body.
            int left = static_cast<int>(size * 0.5f - bitmap.width / 2.0f);
            // The bitmap's box, not its baseline, is centred at 0.40 of the size, the middle of
            // the body's span from 0.06 to 0.74.
            int top = static_cast<int>(size * 0.40f - bitmap.rows / 2.0f);
            const Rgba ink = {1.0f, 0.83f, 0.18f, 1.0f};
            for (unsigned row = 0; row < bitmap.rows; ++row)
                for (unsigned col = 0; col < bitmap.width; ++col)
                {
                    int x = left + static_cast<int>(col), y = top + static_cast<int>(row);
                    // Glyph pixels falling outside the canvas are dropped.
                    if (x < 0 || y < 0 || x >= size || y >= size)
                        continue;
                    // pitch is the byte stride of one bitmap row, which may be larger than its
                    // width.
                    float coverage = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col] / 255.0f;
                    Over(image[static_cast<size_t>(y * size + x)], ink, coverage);
                }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ok;
}

// Writes the image as an 8-bit, non-interlaced RGBA PNG, one row at a time through a single reused
// row buffer.
bool WritePng(const std::vector<Rgba>& image, int size, const char* path)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // setjmp returns 0 on this first pass. An error inside libpng later jumps back here with a
    // nonzero value, so that path also destroys the structures, closes the file and returns false.
    if (!png || !info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(size) * 4);
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const Rgba& p = image[static_cast<size_t>(y * size + x)];
            png_byte* out = &row[static_cast<size_t>(x) * 4];
            // Each channel in 0..1 is rounded to a byte, for example 0.83 × 255 = 211.65, which
            // becomes 212.
            out[0] = static_cast<png_byte>(std::lround(p.r * 255));
            out[1] = static_cast<png_byte>(std::lround(p.g * 255));
            out[2] = static_cast<png_byte>(std::lround(p.b * 255));
            out[3] = static_cast<png_byte>(std::lround(p.a * 255));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // The result of fclose is checked because data still buffered can fail to write at that point.
    return std::fclose(file) == 0;
}
} // namespace

namespace
{
const char cUsage[] = "usage: quoricon SIZE FONT.ttf OUT.png\n";
}

int main(int argc, char** argv)
{
    // A non-negative answer from the standard option handler is the exit status. A negative one
    // means the normal arguments follow.
    if (int answer = ToolAnswerStandardOption(argc, argv, "quoricon", cUsage); answer >= 0)
        return answer;
    if (argc != 4)
        return ToolUsageError("quoricon", cUsage);
    char* end = nullptr;
    long size = std::strtol(argv[1], &end, 10);
    // end == argv[1] rejects text with no digits, and *end rejects trailing text such as "64px".
    // Usage errors exit with 2, while drawing and writing failures exit with 1.
    if (end == argv[1] || *end || size < 16 || size > 1024)
    {
        std::fprintf(stderr, "quoricon: SIZE must be 16 to 1024, not \"%s\"\n", argv[1]);
        return 2;
    }
    int n = static_cast<int>(size);
    float s = static_cast<float>(n);
    std::vector<Rgba> image(static_cast<size_t>(n) * static_cast<size_t>(n), Rgba{0, 0, 0, 0});
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            // Shapes are sampled at pixel centres, which the coverage functions' half-pixel ramp
            // assumes.
            float px = x + 0.5f, py = y + 0.5f;
            // A violet-to-blue bubble, lighter at the top.
            float t = py / s;
            // t runs from 0 at the top to 1 at the bottom, so red falls from 0.42 to 0.20 and blue
            // from 0.78 to 0.70. At t = 0.5 the colour is (0.31, 0.225, 0.74).
            Rgba body = {0.42f - 0.22f * t, 0.20f + 0.05f * t, 0.78f - 0.08f * t, 1.0f};
            // Taking the maximum of the two coverages joins box and tail in one shape, so the
            // overlap is blended once rather than twice.
            float bubble = std::max(RoundedBox(px, py, 0.06f * s, 0.06f * s, 0.94f * s, 0.74f * s, 0.16f * s),
                                    Tail(px, py, s));
            Over(image[static_cast<size_t>(y * n + x)], body, bubble);
        }
    // The letter is drawn after the bubble so that it sits on top of it.
    if (!DrawLetter(image, n, argv[2]))
    {
        std::fprintf(stderr, "quoricon: cannot draw with the font %s\n", argv[2]);
        return 1;
    }
    if (!WritePng(image, n, argv[3]))
    {
        std::fprintf(stderr, "quoricon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
