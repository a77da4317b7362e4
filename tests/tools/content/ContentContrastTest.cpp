// Text on our art can be read: for every text box that lies on its own scene's painted cel, the slot's
// colour stands out from the average of the cel under the box.
#include "ArtLooks.h"
#include "ContentArt.h"
#include "ContentPalette.h"
#include "GameClient/Animate/ArtContract.h"
#include "GameClient/Text/TextSlotTable.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace
{
// Larger luminance over smaller, with 0.05 added to each, so the result is never below 1; for
// example 1.0 against 0.0 gives 1.05 / 0.05 = 21.
double Ratio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }
} // namespace

TEST(ContentContrast, EveryTextBoxOnItsOwnPanelStandsOutFromIt)
{
    ArtLooks looks;
    std::string error;
    ASSERT_TRUE(looks.Load(std::string(QUOR_CONTENT_SOURCES) + "/looks.txt", error)) << error;
    const ContentArt art(looks, nullptr);
    // A set, so that each art id is visited once even though the contract has many rows per art.
    std::set<int32_t> arts;
    for (int i = 0; i < ArtContract::Count(); ++i)
        arts.insert(ArtContract::Rows()[i].art);
    std::ostringstream faint;
    int checked = 0;
    for (int32_t id : arts)
    {
        const std::vector<const ArtContractRow*> scenes = ArtStripRows::Scenes(id, 800);
        for (const ArtContractRow* s : scenes)
        {
            const std::optional<ArtCanvas> cel = art.SceneCel(scenes, *s, 800);
            // Scenes that have no painted cel are skipped.
            if (!cel)
                continue;
            for (const ArtContractRow* t : ArtContract::TextRows(id, s->scene, 800))
            {
                const TextSlotRow* slot = TextSlotTable::Find(t->box);
                ASSERT_NE(slot, nullptr) << "box " << t->box;
                // The text box is clipped to the scene's rectangle and moved into the cel's
                // coordinates; for example, with the scene at left 100 and right 250, a box from
                // 90 to 300 becomes columns 0 to 150.
                const int left = std::max(t->left, s->left) - s->left, top = std::max(t->top, s->top) - s->top;
                const int right = std::min(t->right, s->right) - s->left;
                const int bottom = std::min(t->bottom, s->bottom) - s->top;
                double sum = 0;
                // The area is computed as a long, and a box lying wholly outside the scene gives a
                // negative span, which is clamped to 0.
                long visible = 0, area = std::max(0, right - left) * static_cast<long>(std::max(0, bottom - top));
                for (int y = top; y < bottom; ++y)
                    for (int x = left; x < right; ++x)
                        if (cel->Visible(x, y))
                        {
                            sum += ContentPalette::Luminance(cel->At(x, y));
                            ++visible;
                        }
                // Text over something else (another scene, the backdrop) is not this cel's to carry.
                if (area == 0 || visible * 10 < area * 9)
                    continue;
                ++checked;
                const double text = ContentPalette::LuminanceOf(slot->colors[0], slot->colors[1], slot->colors[2]);
                // visible is nonzero here, since area is positive and visible * 10 is at least
                // area * 9.
                const double ratio = Ratio(text, sum / visible);
                // Each box below 4.5 is added to the report rather than failing at once, so a
                // single run lists every faint box.
                if (ratio < 4.5)
                    faint << "art " << id << " scene " << s->scene << " (" << (s->name ? s->name : "") << ") box "
                          << t->box << ": " << ratio << "\n";
            }
        }
    }
    // Guards against the coverage rule skipping nearly every box, which would make the empty
    // report meaningless.
    EXPECT_GT(checked, 50);
    EXPECT_EQ(faint.str(), "");
}
