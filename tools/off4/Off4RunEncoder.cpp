/*
 * Treats the picture as one row-major sequence. The output is pairs of a skip count of hidden
 * pixels and a copy count of visible ones, each followed by the copied bytes. Each count is one
 * byte, so long runs are split.
 */
#include "Off4RunEncoder.h"

std::vector<uint8_t> Off4RunEncoder::Encode(const uint8_t* pixels, const uint8_t* mask, int width, int height,
                                            bool allowZero, std::string* error)
{
    std::vector<uint8_t> out;
    const long total = static_cast<long>(width) * height;
    long i = 0;
    while (i < total)
    {
        long skip = 0;
        while (i + skip < total && mask && !mask[i + skip])
            ++skip;
        i += skip;
        // A skip of 600 gives (255,0) twice, and the remaining 90 goes with the next copy run.
        while (skip > 255)
        {
            out.insert(out.end(), {255, 0});
            skip -= 255;
        }
        long copy = 0;
        // A copy longer than 255 ends here, and the rest starts the next pair with skip 0. Hidden
        // pixels at the end give a final pair with copy 0.
        while (i + copy < total && copy < 255 && (!mask || mask[i + copy]))
        {
            if (pixels[i + copy] == 0 && !allowZero)
            {
                if (error)
                    *error = "pixel " + std::to_string((i + copy) % width) + "," +
                             std::to_string((i + copy) / width) + " is index 0 in a copy run";
                // A picture with no pixels also gives an empty result, which is why callers check
                // the error text.
                return {};
            }
            ++copy;
        }
        out.push_back(static_cast<uint8_t>(skip));
        out.push_back(static_cast<uint8_t>(copy));
        out.insert(out.end(), pixels + i, pixels + i + copy);
        i += copy;
    }
    return out;
}
