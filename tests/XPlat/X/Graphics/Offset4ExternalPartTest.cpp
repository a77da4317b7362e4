// External parts and difference rectangles: a part drawn by the delegate that is the same in both frames
// still lets the delegate report what changed inside it (a text slot given new text), and nothing else.
#include "Off4StripBuilder.h"
#include "XPlat/X/Graphics/xOf4Strp.h"
#include "XPlat/X/Graphics/xRectList.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
// A delegate whose content changed inside `changed` since the last frame.
class ChangingDelegate : public xSpriteArt
{
public:
    void Draw(xCanvas*, const xRect&, int16_t, uint16_t, int32_t) override {}
    void DrawClipped(xCanvas*, const xRect&, int16_t, uint16_t, int32_t, const xRectList&) override {}
    void GetRects(xRectList& out, const xRect& placement, int16_t, uint16_t, int32_t) override
    {
        out.AddRect(placement, 9000, 4);
    }
    void GetDiffRects(xRectList& out, const xRect& placementA, int16_t frameA, uint16_t, int32_t,
                      const xRect&, int16_t, uint16_t, int32_t) override
    {
        asked.push_back(frameA);
        if (changed)
            out.AddRect(placementA, 9000, 4);
    }
    bool changed = false;
    std::vector<int16_t> asked;
};

xRect R(int l, int t, int r, int b)
{
    return {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
            static_cast<int16_t>(b)};
}
} // namespace

TEST(Offset4ExternalPart, UnchangedExternalPartAsksItsDelegateWhatChanged)
{
    Off4StripBuilder b;
    const uint8_t pixels[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    Off4BuildPart cel;
    cel.cel = b.AddCel(pixels, nullptr, 4, 4);
    cel.right = 4;
    cel.bottom = 4;
    Off4BuildPart text;
    text.channel = 2;
    text.external = true;
    text.cel = 1230;
    text.left = 10;
    text.right = 30;
    text.bottom = 8;
    b.AddFrame(1, {cel, text}, 0, 0, 30, 8);
    const std::vector<uint8_t> image = b.Build();
    ChangingDelegate delegate;
    xOf4Strp strip;
    ASSERT_TRUE(strip.LoadImage(image.data(), image.size(), &delegate));

    xRectList out;
    strip.GetDiffRects(out, R(100, 50, 130, 58), 1, 0, 0, R(100, 50, 130, 58), 1, 0, 0);
    EXPECT_EQ(out.Count(), 0) << "nothing changed";
    EXPECT_EQ(delegate.asked, (std::vector<int16_t>{1230}));

    delegate.changed = true;
    strip.GetDiffRects(out, R(100, 50, 130, 58), 1, 0, 0, R(100, 50, 130, 58), 1, 0, 0);
    // The text part where the strip placed it (the list may round it out a little), not the cel part.
    ASSERT_EQ(out.Count(), 1);
    EXPECT_EQ(xRectList::Intersection(out[0], R(110, 50, 130, 58)), R(110, 50, 130, 58));
    EXPECT_FALSE(out.Overlaps(R(100, 50, 104, 54)));
}
