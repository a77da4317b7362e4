// The art contract's rows keep their own rules, and the skeleton art built from them plays every scene as
// the contract says (holds, waits, plays through) from the resource files, without simulating.
#include "GameClient/Animate/ArtContract.h"
#include "FakeClock.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Event/EventHandler.h"
#include "GameClient/Resource/ResourceService.h"
#include "SkeletonArt.h"
#include "SrfTestFolder.h"
#include "TraceCapture.h"
#include "XPlat/X/xMemory.h"
#include "XPlat/X/xModule.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace
{
// Each file's anonymous namespace keeps its own Owner, so the two copies never clash at link time.
class Owner : public EventHandler
{
public:
    Owner() : EventHandler(nullptr) {}
    int16_t Handle(Event& event) override
    {
        m_events.push_back({event.GetType(), static_cast<int32_t>(event.GetParam(0))});
        return 1;
    }
    std::vector<std::pair<uint32_t, int32_t>> m_events;
};

// The label names art, layout, scene and name so that a failing row can be found in the table.
std::string Where(const ArtContractRow& r)
{
    return "art " + std::to_string(r.art) + " layout " + std::to_string(r.layout) + " scene " +
           std::to_string(r.scene) + " " + r.name;
}
} // namespace

// Each row needs a non-empty rectangle and at least one frame; rest then depends on kind: hold,
// area and style stop on their last frame, wait stops strictly inside its run, and play never
// stops.
TEST(ArtContractRows, EachKindKeepsItsMarkerAndTextRowsBelongToAScene)
{
    std::set<int32_t> labels;
    for (int i = 0; i < ArtContract::Count(); ++i)
    {
        const ArtContractRow& r = ArtContract::Rows()[i];
        SCOPED_TRACE(Where(r));
        EXPECT_LT(r.left, r.right);
        EXPECT_LT(r.top, r.bottom);
        EXPECT_GE(r.frames, 1);
        switch (r.kind)
        {
        case eArtHold:
        case eArtArea:
        case eArtStyle:
            EXPECT_EQ(r.rest, r.frames); // stays on its last frame
            break;
        case eArtWait:
            EXPECT_GT(r.rest, 0);
            EXPECT_LT(r.rest, r.frames);
            break;
        case eArtPlay:
            EXPECT_EQ(r.rest, 0);
            break;
        case eArtText: {
            // A text row with layout 0 is matched against the 640 scene.
            const ArtContractRow* scene = ArtContract::FindScene(r.art, r.scene, r.layout ? r.layout : 640);
            ASSERT_NE(scene, nullptr);
            EXPECT_GE(r.left, scene->left);
            EXPECT_GE(r.top, scene->top);
            EXPECT_LE(r.right, scene->right);
            EXPECT_LE(r.bottom, scene->bottom);
            EXPECT_GT(r.box, 0);
            EXPECT_EQ(r.box % 10, 0); // the cel number's last digit is the drawing mode
            // Only text rows that label an area scene at 640 with a box of 20000 or more are
            // checked for uniqueness, through the set.
            if (scene->kind == eArtArea && ArtContract::LabelBox(r.art, r.scene, 640) == r.box &&
                r.box >= 20000)
            {
                // insert().second is false when the box was already in the set, which marks the
                // reuse.
                EXPECT_TRUE(labels.insert(r.box).second) << "label box used twice: " << r.box;
            }
            break;
        }
        }
    }
    // At least one label must have been checked, or the uniqueness test proves nothing.
    EXPECT_FALSE(labels.empty());
}

// Each pair of non-text rows of one art is compared; layout 0 matches any layout. For a at scene 1
// with 3 frames (run 1-3), b must start at 5 or later, or at 4 only if a stops on its last frame;
// the reverse holds for b before a, and one scene number may appear in two layouts.
TEST(ArtContractRows, ScenesOfOneArtAreSeparatedByAGap)
{
    // A scene plays the unbroken run of frames from its first one, so the frame after each run is free.
    for (int i = 0; i < ArtContract::Count(); ++i)
    {
        const ArtContractRow& a = ArtContract::Rows()[i];
        for (int j = 0; j < ArtContract::Count() && a.kind != eArtText; ++j)
        {
            const ArtContractRow& b = ArtContract::Rows()[j];
            if (b.kind == eArtText || b.art != a.art || &a == &b ||
                (a.layout && b.layout && a.layout != b.layout))
                continue;
            // A scene that stops on its last frame (its marker there) may be followed at once by another.
            auto stopsOnLast = [](const ArtContractRow& r) {
                // rest equal to frames means the run comes to rest on its final frame.
                return r.kind != eArtWait && r.kind != eArtPlay && r.rest == r.frames;
            };
            EXPECT_TRUE(b.scene > a.scene + a.frames || (stopsOnLast(a) && b.scene == a.scene + a.frames) ||
                        b.scene + b.frames < a.scene || (stopsOnLast(b) && a.scene == b.scene + b.frames) ||
                        (a.scene == b.scene && a.layout != b.layout))
                << Where(a) << " meets " << Where(b);
        }
    }
}

TEST(ArtContractRows, LettersHaveTheirFixedRunsRestingOnTheSeventhFrame)
{
    // Each letter's scene is a wait of 13 frames resting on its 7th; A runs over frames 1-13,
    // leaving frames 14-15 before B at 16.
    const int starts[26] = {1,   16,  31,  46,  61,  76,  91,  106, 122, 137, 152, 167, 182,
                            197, 212, 227, 242, 257, 272, 287, 302, 317, 332, 347, 362, 377};
    for (int i = 0; i < 26; ++i)
    {
        const ArtContractRow* r = ArtContract::FindScene(24300, static_cast<int16_t>(starts[i]), 800);
        ASSERT_NE(r, nullptr) << static_cast<char>('A' + i);
        EXPECT_EQ(r->kind, eArtWait);
        EXPECT_EQ(r->frames, 13);
        EXPECT_EQ(r->rest, 7);
        EXPECT_EQ(r->name, std::string(1, static_cast<char>('A' + i)));
    }
}

TEST(ArtContractRows, ControlsFindTheirScenesStylesAndKerning)
{
    // Button styles: two scenes each, normal before selected.
    for (const char* name :
         {"Default", "Categories", "CategoriesPressed", "CPanelCheckbox", "CPanelPushButton",
          "ChooseGamePushButtonBig", "ScrollUp", "ScrollDown", "Slider"})
    {
        int32_t art = 0;
        int16_t normal = 0, selected = 0;
        // FindStyle fills art and the two scene numbers and returns false for an unknown name, as
        // NoSuchStyle shows.
        ASSERT_TRUE(ArtContract::FindStyle(name, art, normal, selected)) << name;
        EXPECT_LT(normal, selected) << name;
    }
    int32_t art = 0;
    int16_t normal = 0, selected = 0;
    EXPECT_FALSE(ArtContract::FindStyle("NoSuchStyle", art, normal, selected));

    // The timer's digits and caption boxes, the player list's 14 rows of name and score.
    EXPECT_EQ(ArtContract::TextRows(24200, 1, 800).at(0)->box, 300);
    EXPECT_EQ(ArtContract::TextRows(24200, 21, 800).at(0)->box, 310);
    // Scene 3 of art 11000 at 640 has 28 text rows that alternate name and score; row 3's boxes
    // are 2240 and 2440, so a step of 10 keeps the last digit at 0.
    const std::vector<const ArtContractRow*> players = ArtContract::TextRows(11000, 3, 640);
    ASSERT_EQ(players.size(), 28u);
    for (int row = 0; row < 14; ++row)
    {
        EXPECT_EQ(players[2 * row]->box, 2210 + 10 * row);
        EXPECT_EQ(players[2 * row + 1]->box, 2410 + 10 * row);
    }
    // Scene 1 exists at 1024 as a hold, while scene 2 has no row at 800.
    EXPECT_EQ(ArtContract::FindScene(11000, 1, 1024)->kind, eArtHold);
    EXPECT_EQ(ArtContract::FindScene(11000, 2, 800), nullptr);

    struct Pair
    {
        char left, right;
        int gap;
    } pairs[] = {{'A', 'V', -6}, {'V', 'A', -6}, {'B', 'C', 4}, {'T', 'O', -2}, {'O', 'A', 4}};
    for (const Pair& p : pairs)
        EXPECT_EQ(ArtContract::Kerning(p.left, p.right), p.gap) << p.left << p.right;

    EXPECT_EQ(ArtContract::LayoutFor(640, 480), 640);
    EXPECT_EQ(ArtContract::LayoutFor(800, 600), 800);
    // 1024 x 700 gets 800, so both width and height decide the layout.
    EXPECT_EQ(ArtContract::LayoutFor(1024, 700), 800);
    EXPECT_EQ(ArtContract::LayoutFor(1280, 1024), 1024);
}

class SkeletonArtTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        m_resources = xNew ResourceService(nullptr);
        // The skeleton art for the 800 layout is written into the test folder before the master
        // starts at 800 x 600, the same layout the scenes are looked up in below.
        SkeletonArt::Put(m_folder, 800);
        m_master = xNew AnimateService(nullptr, 1);
        m_master->Startup(-1, {0, 0, 800, 600}, false);
    }
    void TearDown() override
    {
        delete m_master;
        delete m_resources;
        xCloseShowWindow();
    }
    // Plays a scene and steps until its channel reports; returns the event type (0: none in 200 steps).
    uint32_t PlayUntilReported(AnimateService* slave, int16_t scene)
    {
        m_owner.m_events.clear();
        AnimatePlayRequest request;
        request.channel = 5;
        request.first = scene;
        slave->Play(request);
        // 200 steps cap the wait at 10 s of fake time.
        for (int step = 0; step < 200 && m_owner.m_events.empty(); ++step)
        {
            m_clock.Advance(50);
            slave->HandleEvents();
            m_master->HandleEvents();
            m_owner.HandleEvents();
        }
        return m_owner.m_events.empty() ? 0 : m_owner.m_events.front().first;
    }

    FakeClock m_clock;
    SrfTestFolder m_folder;
    Owner m_owner;
    ResourceService* m_resources = nullptr;
    AnimateService* m_master = nullptr;
};

TEST_F(SkeletonArtTest, EveryContractSceneExistsAndPlaysAsListed)
{
    TraceCapture trace;
    for (int32_t art : ArtContract::Arts())
    {
        SCOPED_TRACE("art " + std::to_string(art));
        // An ad's art comes in the ad's own file, which no resource file of the program holds.
        if (SkeletonArt::FileOf(art).empty())
            continue;
        auto* slave = xNew AnimateService(&m_owner, 0);
        slave->Startup(art, {0, 0, 640, 480}, false);
        ASSERT_TRUE(slave->IsArtLoaded());
        ASSERT_FALSE(slave->IsSimulating());
        std::set<int16_t> seen;
        for (int i = 0; i < ArtContract::Count(); ++i)
        {
            const ArtContractRow& listed = ArtContract::Rows()[i];
            // The set keeps a scene listed in several layouts from being played twice; text rows
            // are never played.
            if (listed.art != art || listed.kind == eArtText || !seen.insert(listed.scene).second)
                continue;
            // FindScene picks this scene's 800 row; the dereference depends on every listed scene
            // having one.
            const ArtContractRow& r = *ArtContract::FindScene(art, listed.scene, 800);
            SCOPED_TRACE(Where(r));
            const xRect bounds = slave->GetFrameBounds(r.scene);
            EXPECT_EQ(bounds.left, r.left);
            EXPECT_EQ(bounds.top, r.top);
            EXPECT_EQ(bounds.right, r.right);
            EXPECT_EQ(bounds.bottom, r.bottom);
            // A scene stopping on its last frame may run on into the next scene's frames.
            if (r.kind != eArtWait && r.kind != eArtPlay && r.rest == r.frames)
                EXPECT_GE(slave->RunLength(r.scene), r.frames);
            else
                EXPECT_EQ(slave->RunLength(r.scene), r.frames);
            // A play scene runs through to ET_AnimateDone; every other kind first stops and
            // reports ET_AnimateWaiting.
            const uint32_t first = PlayUntilReported(slave, r.scene);
            if (r.kind == eArtPlay)
            {
                EXPECT_EQ(first, static_cast<uint32_t>(ET_AnimateDone));
                continue;
            }
            EXPECT_EQ(first, static_cast<uint32_t>(ET_AnimateWaiting));
            // A waiting channel rests on scene + rest - 1: a letter at scene 1 with rest 7 rests
            // on frame 7.
            EXPECT_EQ(slave->GetFrame(5), r.scene + r.rest - 1);
            if (r.kind == eArtWait)
            {
                m_owner.m_events.clear();
                // Resuming lets a wait scene play its remaining frames through to ET_AnimateDone.
                slave->Resume(5);
                for (int step = 0; step < 200 && m_owner.m_events.empty(); ++step)
                {
                    m_clock.Advance(50);
                    slave->HandleEvents();
                    m_owner.HandleEvents();
                }
                ASSERT_FALSE(m_owner.m_events.empty());
                EXPECT_EQ(m_owner.m_events.front().first, static_cast<uint32_t>(ET_AnimateDone));
            }
            // Stopping the scene and pumping once frees channel 5 and drains its reports before
            // the next scene is played there.
            slave->StopScene(5);
            slave->HandleEvents();
            m_owner.HandleEvents();
        }
        delete slave;
    }
    // No SIMUTALE trace line may appear, so each art was played from its resource file.
    EXPECT_FALSE(trace.Contains("SIMUTALE"));
}
