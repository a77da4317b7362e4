// off4tool: builds Offset4 strips from a text description and indexed-PNG cels, lists them and renders
// a frame to an indexed PNG with the client's own strip drawing.
//   off4tool build <description> <output.off4>
//   off4tool list <file.off4>
//   off4tool render <file.off4> <frame> <output.png> [mirror 0-3]
// Description lines (# starts a comment; PNG paths are relative to the description):
//   cel <png> [opaque]       index 0 is transparent, unless opaque (then it is written)
//   frame <n> [l t r b]      the bounds default to the union of the frame's parts
//   part <channel> <cel> <l> <t> [<r> <b>] [mirror=k] [marker=k] [external]
//   shared <n> <of-frame> <l> <t> <r> <b>
#include "Off4StripBuilder.h"
#include "ToolOptions.h"
#include "XPlat/X/Graphics/WinScreenCanvas.h"
#include "XPlat/X/Graphics/WinStretchCanvas.h"
#include "XPlat/X/Graphics/xOf4Strp.h"
#include "XPlat/X/Graphics/xScreen.h"
#include "XPlat/X/xMemory.h"
#include "XPlat/X/xModule.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <png.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const char cUsage[] = "usage: off4tool build <description> <output.off4>\n"
                      "       off4tool list <file.off4>\n"
                      "       off4tool render <file.off4> <frame> <output.png> [mirror]\n";

// Exit code 2 marks wrong usage; the commands return 1 on failure.
int Usage()
{
    std::fputs(cUsage, stderr);
    return 2;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// An 8-bit palette PNG's indices; false when the file is not one.
bool ReadIndexedPng(const std::string& path, std::vector<uint8_t>& pixels, int& width, int& height)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    // libpng errors jump back here with ok still false, and both structs are freed below either
    // way.
    if (!setjmp(png_jmpbuf(png)))
    {
        png_init_io(png, f);
        png_read_info(png, info);
        if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE)
        {
            // Expands 1-, 2- and 4-bit indices to one byte each, so each pixel is one index byte.
            png_set_packing(png);
            png_read_update_info(png, info);
            width = static_cast<int>(png_get_image_width(png, info));
            height = static_cast<int>(png_get_image_height(png, info));
            // png_error jumps back to setjmp, so an oversized picture returns false. The 4096
            // limit keeps width × height within 16M.
            if (width < 1 || height < 1 || width > 4096 || height > 4096)
                png_error(png, "size");
            pixels.assign(static_cast<size_t>(width) * height, 0);
            std::vector<png_bytep> rows(height);
            for (int y = 0; y < height; ++y)
                rows[y] = pixels.data() + static_cast<size_t>(y) * width;
            png_read_image(png, rows.data());
            ok = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return ok;
}

// Cels are added at once, in file order, so a part refers to cels listed above it. part lines
// attach to the latest frame line. Frames are added only after the whole file is read, while
// shared lines are added at once. Because a number seen again replaces the earlier frame, a frame
// line always wins over a shared line with the same number.
int Build(const std::string& descriptionPath, const std::string& outPath)
{
    std::ifstream in(descriptionPath);
    if (!in)
    {
        std::fprintf(stderr, "off4tool: cannot read %s\n", descriptionPath.c_str());
        return 1;
    }
    const size_t slash = descriptionPath.find_last_of('/');
    // The folder keeps its trailing slash, so folder + file joins directly. Without a slash, paths
    // stay relative to the working folder.
    const std::string folder = slash == std::string::npos ? "" : descriptionPath.substr(0, slash + 1);
    Off4StripBuilder builder;
    struct PendingFrame
    {
        int number = 0;
        int bounds[4] = {};
        std::vector<Off4BuildPart> parts;
    };
    std::vector<PendingFrame> frames;
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "off4tool: %s:%d: %s\n", descriptionPath.c_str(), lineNumber, why.c_str());
        return 1;
    };
    while (std::getline(in, line))
    {
        ++lineNumber;
        // '#' anywhere starts a comment, so a PNG name cannot contain one.
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword))
            continue;
        if (keyword == "cel")
        {
            std::string file, option;
            words >> file >> option;
            std::vector<uint8_t> pixels;
            int w = 0, h = 0;
            if (!ReadIndexedPng(folder + file, pixels, w, h))
                return fail("cannot read the indexed PNG " + file);
            // Only the word after the file name is looked at. It is empty when absent.
            const bool opaque = option == "opaque";
            std::vector<uint8_t> mask(pixels.size());
            // With opaque every pixel is visible, and allowZero is passed as true so index 0 is
            // written.
            for (size_t i = 0; i < pixels.size(); ++i)
                mask[i] = opaque || pixels[i] != 0;
            std::string why;
            if (!builder.AddCel(pixels.data(), mask.data(), w, h, opaque, &why))
                return fail(why);
        }
        else if (keyword == "frame")
        {
            PendingFrame f;
            // Bounds that are missing stay 0. Four zeros are empty, so AddFrame takes the parts'
            // union.
            if (!(words >> f.number) || f.number < 1 || f.number > 32767)
                return fail("frame needs a number 1-32767");
            for (int& b : f.bounds)
                words >> b;
            frames.push_back(f);
        }
        else if (keyword == "part")
        {
            if (frames.empty())
                return fail("part before any frame");
            Off4BuildPart p;
            if (!(words >> p.channel >> p.cel >> p.left >> p.top))
                return fail("part needs channel, cel, left and top");
            // -1 marks right and bottom as not given. Among the optional words, the first plain
            // number is right, and any later one sets bottom.
            p.right = p.bottom = -1;
            std::string word;
            while (words >> word)
            {
                if (word.rfind("mirror=", 0) == 0)
                    p.orientation = std::atoi(word.c_str() + 7) & 3;
                else if (word.rfind("marker=", 0) == 0)
                    p.marker = std::atoi(word.c_str() + 7) & 7;
                else if (word == "external")
                    p.external = true;
                else if (p.right < 0)
                    p.right = std::atoi(word.c_str());
                else
                    p.bottom = std::atoi(word.c_str());
            }
            // If either value is missing, both come from the cel's size: a 40 × 30 cel at left 5,
            // top 10 gives right 45 and bottom 40. An external part's cel is a frame of its
            // delegate, not a cel here, so it must give both.
            if (p.right < 0 || p.bottom < 0)
            {
                if (p.external || p.cel < 1 || p.cel > 65535)
                    return fail("an external part needs its right and bottom");
                p.right = p.left + builder.CelWidth(p.cel);
                p.bottom = p.top + builder.CelHeight(p.cel);
            }
            frames.back().parts.push_back(p);
        }
        else if (keyword == "shared")
        {
            int n = 0, of = 0, b[4] = {};
            if (!(words >> n >> of >> b[0] >> b[1] >> b[2] >> b[3]))
                return fail("shared needs frame, source frame and bounds");
            builder.AddSharedFrame(n, of, b[0], b[1], b[2], b[3]);
        }
        else
            return fail("unknown keyword " + keyword);
    }
    // Frames are added in file order after the loop.
    for (const PendingFrame& f : frames)
        builder.AddFrame(f.number, f.parts, f.bounds[0], f.bounds[1], f.bounds[2], f.bounds[3]);
    const std::vector<uint8_t> strip = builder.Build();
    std::ofstream out(outPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(strip.data()), static_cast<std::streamsize>(strip.size()));
    // The stream state after the write tells whether the open or the write failed.
    if (!out)
    {
        std::fprintf(stderr, "off4tool: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}

int List(const std::string& path)
{
    std::vector<uint8_t> data;
    xOf4Strp strip;
    // The whole file is loaded into xOf4Strp; listing and rendering both read the strip through
    // it.
    if (!ReadFile(path, data) || !strip.LoadImage(data.data(), data.size(), nullptr))
    {
        std::fprintf(stderr, "off4tool: %s is not a readable Offset4 strip\n", path.c_str());
        return 1;
    }
    const xRect b = strip.GetBounds();
    std::printf("frames %d, cels %d, bounds %d %d %d %d\n", strip.GetLastFrame(), strip.GetNumCels(), b.left,
                b.top, b.right, b.bottom);
    for (int c = 1; c <= strip.GetNumCels(); ++c)
    {
        const xRect cb = strip.GetCelBounds(c);
        std::printf("cel %d: %d x %d\n", c, cb.right, cb.bottom);
    }
    for (int f = 1; f <= strip.GetLastFrame(); ++f)
    {
        // Numbers up to the last frame that have no valid frame are skipped.
        if (!strip.IsFrameValid(static_cast<int16_t>(f)))
            continue;
        const xRect fr = strip.GetFrameRect(static_cast<int16_t>(f));
        const xOff4Record& rec = strip.GetFrameRecord(static_cast<int16_t>(f), {fr.left, fr.top}, 0);
        std::printf("frame %d: %d %d %d %d, %d parts\n", f, fr.left, fr.top, fr.right, fr.bottom,
                    rec.numParts);
        for (int i = 0; i < rec.numParts; ++i)
        {
            const xOff4Part& p = rec.parts[i];
            std::printf("  channel %d cel %d rect %d %d %d %d mirror %d marker %d%s\n", p.Channel(), p.cel,
                        p.rect.left, p.rect.top, p.rect.right, p.rect.bottom, p.Orientation(), p.Marker(),
                        p.IsExternal() ? " external" : "");
        }
    }
    return 0;
}

int Render(const std::string& path, int frame, const std::string& pngPath, int mirror)
{
    std::vector<uint8_t> data;
    xOf4Strp strip;
    if (!ReadFile(path, data) || !strip.LoadImage(data.data(), data.size(), nullptr))
    {
        std::fprintf(stderr, "off4tool: %s is not a readable Offset4 strip\n", path.c_str());
        return 1;
    }
    if (!strip.IsFrameValid(static_cast<int16_t>(frame)))
    {
        std::fprintf(stderr, "off4tool: no frame %d\n", frame);
        return 1;
    }
    const xRect fr = strip.GetFrameRect(static_cast<int16_t>(frame));
    if (fr.IsEmpty() || fr.Width() > 4096 || fr.Height() > 4096)
    {
        std::fprintf(stderr, "off4tool: frame %d has no drawable bounds\n", frame);
        return 1;
    }
    // The last argument 0 keeps a driver already set in the environment. The dummy driver lets SDL
    // start without a display.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    int rc = 1;
    WinScreenCanvas* screen = xNew WinScreenCanvas();
    screen->Init("off4tool");
    {
        WinStretchCanvas canvas;
        canvas.Init(screen, static_cast<int16_t>(fr.Width()), static_cast<int16_t>(fr.Height()));
        canvas.Open();
        // The frame is drawn at the origin of a canvas of its own size, with mirror kept to 0-3.
        strip.Draw(&canvas, {0, 0, static_cast<int16_t>(fr.Width()), static_cast<int16_t>(fr.Height())},
                   static_cast<int16_t>(frame), static_cast<uint16_t>(mirror & 3), 0);
        canvas.Close();
        rc = xCanvasSavePNG(&canvas, pngPath.c_str()) ? 0 : 1;
    }
    delete screen;
    xCloseShowWindow();
    return rc;
}
} // namespace

int main(int argc, char** argv)
{
    // A non-negative answer ends the program with that code.
    if (int answer = ToolAnswerStandardOption(argc, argv, "off4tool", cUsage); answer >= 0)
        return answer;
    if (argc == 4 && std::strcmp(argv[1], "build") == 0)
        return Build(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "list") == 0)
        return List(argv[2]);
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "render") == 0)
        return Render(argv[2], std::atoi(argv[3]), argv[4], argc == 6 ? std::atoi(argv[5]) : 0);
    return Usage();
}
