// The sprite engine against a reference renderer, and its edge cases.
#include "AllocationCounter.h"
#include "ScreenFixture.h"
#include "TestArt.h"
#include "TraceCapture.h"
#include "XPlat/X/Graphics/WinStretchCanvas.h"
#include "XPlat/X/Graphics/xSpriteEngine.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include <algorithm>
#include <random>
#include <vector>

namespace
{
// Casts each coordinate to int16_t so the braced initializer of xRect does not narrow.
xRect R(int l, int t, int r, int b)
{
    return {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
            static_cast<int16_t>(b)};
}
} // namespace

// Each test gets a fresh engine over the fixture's screen at m_place. TearDown deletes the engine
// before the base class deletes the screen the engine was initialised with.
class SpriteEngine : public ScreenFixture
{
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        m_engine = xNew xSpriteEngine();
        m_engine->Init(m_screen, m_place);
    }
    void TearDown() override
    {
        delete m_engine;
        ScreenFixture::TearDown();
    }

    // What the compose canvas must hold: the background with every sprite on screen drawn over it in
    // depth order (equal depths by index). Returns the first differing pixel, or an empty string.
    std::string CompareWithReference()
    {
        // The reference canvas size and the loops below treat world.right and world.bottom as
        // width and height starting at 0,0.
        const xRect world = m_engine->GetWorld();
        WinStretchCanvas reference;
        reference.Init(m_screen, world.right, world.bottom);
        reference.CopyFrom(world, m_engine->GetBackgroundCanvas(), world);
        std::vector<int> onScreen;
        // Only records that are born, finished drawing (eDrawDone) and have art go into the
        // reference picture.
        for (int i = 0; i < m_engine->GetPreviousCount(); ++i)
        {
            const xSpriteRecord& s = m_engine->GetPreviousSprite(i);
            if (s.age != eAgeUnborn && s.drawState == eDrawDone && s.artStrip)
                onScreen.push_back(i);
        }
        // stable_sort keeps index order among equal depths, which is the tie rule the compose
        // canvas must match.
        std::stable_sort(onScreen.begin(), onScreen.end(), [&](int a, int b) {
            return m_engine->GetPreviousSprite(a).depth < m_engine->GetPreviousSprite(b).depth;
        });
        reference.Open();
        for (int i : onScreen)
        {
            const xSpriteRecord& s = m_engine->GetPreviousSprite(i);
            s.artStrip->Draw(&reference, s.placement, s.frame, s.flags, s.param);
        }
        reference.Close();
        const WinCanvas& compose = *m_engine->GetComposeCanvas();
        for (int y = 0; y < world.bottom; ++y)
            for (int x = 0; x < world.right; ++x)
                if (Pixel(compose, x, y) != Pixel(reference, x, y))
                    return "compose differs at " + std::to_string(x) + "," + std::to_string(y);
        return "";
    }

    // Checks that the window shows the compose canvas: world pixel x,y must equal screen pixel x,y
    // shifted by the screen place's top-left corner. Returns the first differing pixel, or an
    // empty string.
    std::string CompareShadowWithCompose()
    {
        const xRect world = m_engine->GetWorld();
        const xRect place = m_engine->GetScreenPlace();
        const WinCanvas& compose = *m_engine->GetComposeCanvas();
        for (int y = 0; y < world.bottom; ++y)
            for (int x = 0; x < world.right; ++x)
                if (Pixel(compose, x, y) != Pixel(*m_screen, x + place.left, y + place.top))
                    return "shadow differs at " + std::to_string(x) + "," + std::to_string(y);
        return "";
    }

    // True when a live, visible sprite other than i lies at or below i's depth and overlaps it.
    bool SomethingBelow(int i)
    {
        const xSpriteRecord& s = m_engine->GetSprite(i);
        for (int k = 0; k < m_engine->GetNumSprites(); ++k)
        {
            const xSpriteRecord& o = m_engine->GetSprite(k);
            // Only age, depth and overlap are tested. Because of the <=, a sprite at equal depth
            // counts as below.
            if (k != i && o.age != eAgeUnborn && o.depth <= s.depth && o.placement.Overlaps(s.placement))
                return true;
        }
        return false;
    }

    // A 320 by 200 place at 24,16 on the screen. CompareShadowWithCompose reads the screen at this
    // offset.
    xRect m_place = R(24, 16, 24 + 320, 16 + 200);
    xSpriteEngine* m_engine = nullptr;
    TestArt m_artA, m_artB;
};

TEST_F(SpriteEngine, ComposeEqualsAReferenceRedrawOverAThousandFrames)
{
    // The fixed seed makes the sequence repeatable, along with any failing frame number it
    // reports.
    std::mt19937 rng(20261213);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Widths are 4..63 and heights 4..53, at left -20..319 and top -20..199, so rectangles often
    // cross the edges of the 320 by 200 place.
    auto randomRect = [&]() {
        int w = 4 + pick(60), h = 4 + pick(50);
        int l = -20 + pick(340), t = -20 + pick(220);
        return R(l, t, l + w, t + h);
    };
    // Returns -1 when no sprite is live, which turns the operation into an add.
    auto liveSprite = [&]() -> int {
        std::vector<int> live;
        for (int i = 0; i < m_engine->GetNumSprites(); ++i)
            if (m_engine->GetSprite(i).age != eAgeUnborn)
                live.push_back(i);
        return live.empty() ? -1 : live[static_cast<size_t>(pick(static_cast<int>(live.size())))];
    };
    // Read before the run, so the final check demands no assertion reports from any of the 1000
    // frames.
    long reports = xAssertFailureCount();
    for (int frame = 0; frame < 1000; ++frame)
    {
        // Each frame gets zero to four operations, so some frames draw with nothing changed.
        int ops = pick(5);
        for (int op = 0; op < ops; ++op)
        {
            // Each range of kind is as wide as its share in percent: 0..24 adds, 25..39 moves,
            // 40..51 changes frame, and so on down to 98..99, which sets flags.
            int kind = pick(100);
            int i = liveSprite();
            if (kind < 25 || i < 0)
            {
                // Adds stop at 90 used records, below the 100-sprite limit, so the random run
                // never raises that limit.
                if (m_engine->GetNumUsedSprites() < 90)
                    m_engine->AddSprite(pick(2) ? &m_artA : &m_artB, static_cast<int16_t>(pick(40)),
                                        randomRect(), static_cast<int16_t>(pick(7) - 3),
                                        pick(2) ? cSpriteFlagDiff : 0, pick(1000));
                continue;
            }
            int16_t s = static_cast<int16_t>(i);
            if (kind < 40)
                m_engine->SetSpriteRect(s, randomRect());
            else if (kind < 52)
                m_engine->SetSpriteFrame(s, static_cast<int16_t>(pick(40)));
            else if (kind < 56)
                m_engine->SetSpriteParam(s, pick(1000));
            else if (kind < 60)
                m_engine->ShowSprite(s, 0);
            else if (kind < 66)
                m_engine->ShowSprite(s, 1);
            else if (kind < 72)
                m_engine->KillSprite(s);
            else if (kind < 78)
                m_engine->RemoveSprite(s);
            else if (kind < 83)
                m_engine->SetSpriteDepth(s, static_cast<int16_t>(pick(7) - 3));
            else if (kind < 85)
                m_engine->SetSpriteArt(s, pick(2) ? &m_artA : &m_artB);
            else if (kind < 88)
                m_engine->MarkSpriteChanged(s);
            else if (kind < 90)
                m_engine->InvalidateSprite(s, 1);
            else if (kind < 93)
            {
                // A sprite stamped next frame leaves nothing on screen but the stamp: its covered area is
                // forgotten, so it goes with that frame.
                if (!SomethingBelow(i) && m_engine->StampSpriteNextFrame(s))
                    m_engine->KillSprite(s);
            }
            else if (kind < 95)
            {
                // Stamps only when nothing at or below its depth overlaps it, the same condition
                // as the next-frame stamp above.
                if (!SomethingBelow(i))
                    m_engine->StampSprite(s);
            }
            else if (kind < 97)
            {
                // What is on screen becomes the background; the sprites are drawn again over it.
                m_engine->CaptureBackground();
                for (int k = 0; k < m_engine->GetNumSprites(); ++k)
                    if (m_engine->GetSprite(k).age != eAgeUnborn)
                        m_engine->InvalidateSprite(static_cast<int16_t>(k), 1);
            }
            else if (kind < 98)
                m_engine->SetSolidBackground({static_cast<uint8_t>(pick(256)), 0, 128, 0});
            else
                m_engine->SetSpriteFlags(s, pick(2) ? cSpriteFlagDiff : 0);
        }
        // ASSERT ends the test at the first frame that differs, so later frames do not repeat the
        // same failure.
        m_engine->Update();
        ASSERT_EQ(CompareWithReference(), "") << "frame " << frame;
        ASSERT_EQ(CompareShadowWithCompose(), "") << "frame " << frame;
    }
    EXPECT_EQ(xAssertFailureCount(), reports);
}

TEST_F(SpriteEngine, CollectingShowsOnlyWhatWasInvalidatedFromOutside)
{
    m_engine->Update();
    int16_t a = m_engine->AddSprite(&m_artA, 0, R(10, 10, 40, 40), 0, 0, 1);
    m_engine->Update();
    ASSERT_EQ(CompareShadowWithCompose(), "");
    m_engine->BeginCollecting();
    // A sprite drawn while collecting reaches the compose canvas, not the window.
    m_engine->SetSpriteRect(a, R(100, 100, 130, 130));
    int16_t b = m_engine->AddSprite(&m_artB, 3, R(200, 20, 230, 60), 1, 0, 2);
    m_engine->Update();
    EXPECT_EQ(CompareWithReference(), "");
    // shown reads the window through the screen place offset. composed reads the compose canvas in
    // world coordinates.
    const xRect place = m_engine->GetScreenPlace();
    auto shown = [&](int x, int y) { return Pixel(*m_screen, place.left + x, place.top + y); };
    auto composed = [&](int x, int y) { return Pixel(*m_engine->GetComposeCanvas(), x, y); };
    // b is in compose but not yet on the window. a's old spot is already empty in compose while
    // the window still shows it.
    EXPECT_EQ(composed(203, 23), 103);
    EXPECT_EQ(shown(203, 23), 0);
    EXPECT_EQ(composed(12, 12), 0);
    EXPECT_EQ(shown(12, 12), 100);
    // What is invalidated from outside while collecting is shown, wherever a frame redraws inside it.
    m_engine->InvalidateAll();
    m_engine->Update();
    // Both points now match compose: b appears and a's old spot clears.
    EXPECT_EQ(shown(203, 23), 103);
    EXPECT_EQ(shown(12, 12), 0);
    m_engine->EndCollecting();
    // Ending collection leaves window and compose equal. They stay equal through the next frame,
    // which erases b.
    EXPECT_EQ(CompareShadowWithCompose(), "");
    m_engine->RemoveSprite(b);
    m_engine->Update();
    EXPECT_EQ(CompareShadowWithCompose(), "");
}

TEST_F(SpriteEngine, LimitAndLifetimes)
{
    // Indices come out in order, 0..99, one per add.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(m_engine->AddSprite(&m_artA, 0, R(i, 0, i + 4, 4), 0, 0, i), i);
    TraceCapture trace;
    // The 101st add fails inside xProtected with code 1 and writes the trace message.
    int16_t code = xProtected([&] { m_engine->AddSprite(&m_artA, 0, R(0, 0, 4, 4), 0, 0, 0); });
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(trace.Contains("You are using more than 100 sprites at the same time."));
    // Removing frees at once; killing only after the next frame.
    m_engine->RemoveSprite(40);
    EXPECT_EQ(m_engine->AddSprite(&m_artA, 0, R(0, 0, 4, 4), 0, 0, 0), 40);
    m_engine->KillSprite(41);
    code = xProtected([&] { m_engine->AddSprite(&m_artA, 0, R(0, 0, 4, 4), 0, 0, 0); });
    EXPECT_EQ(code, 1);
    m_engine->Update();
    // Update frees 41 and leaves 99 used, so the next add reuses index 41.
    EXPECT_EQ(m_engine->GetNumUsedSprites(), 99);
    EXPECT_EQ(m_engine->AddSprite(&m_artA, 0, R(0, 0, 4, 4), 0, 0, 0), 41);
    // -1 removes every sprite, and the record count falls to 0 as well as the used count.
    m_engine->RemoveSprite(-1);
    EXPECT_EQ(m_engine->GetNumUsedSprites(), 0);
    EXPECT_EQ(m_engine->GetNumSprites(), 0);
    // Their pictures are erased in the next frame.
    m_engine->Update();
    EXPECT_EQ(CompareWithReference(), "");
    // Pixel 50,1 lay under the sprite added at R(50, 0, 54, 4) and now reads 0.
    EXPECT_EQ(Pixel(*m_engine->GetComposeCanvas(), 50, 1), 0);
}

TEST_F(SpriteEngine, AddedAndKilledIsDrawnOnceThenErased)
{
    // The sprite is killed before its first Update. That frame still draws it, although its record
    // already counts as free, and the next frame erases it.
    int16_t s = m_engine->AddSprite(&m_artA, 0, R(10, 10, 30, 30), 0, 0, 1);
    m_engine->KillSprite(s);
    m_engine->Update();
    EXPECT_EQ(Pixel(*m_engine->GetComposeCanvas(), 13, 13), 100);
    EXPECT_EQ(m_engine->GetNumUsedSprites(), 0);
    m_engine->Update();
    EXPECT_EQ(Pixel(*m_engine->GetComposeCanvas(), 13, 13), 0);
}

// A scene's sprite starts without art; its first frame can arrive in the frame that also marks it changed
// (its text was set), and later art can change under a mark too: each time it is drawn whole, unreported.
TEST_F(SpriteEngine, ArtTakenUnderAChangeMarkIsDrawnWhole)
{
    // The sprite starts with no art and an empty rectangle, with cSpriteFlagDiff set.
    int16_t s = m_engine->AddSprite(nullptr, 0, {}, 0, cSpriteFlagDiff, 0);
    m_engine->Update();
    const long before = xAssertFailureCount();
    m_engine->MarkSpriteChanged(s);
    m_engine->Update();
    const struct
    {
        TestArt* art;
        int16_t depth;
    } steps[] = {{&m_artA, 0}, {&m_artB, 0}, {&m_artB, 2}};
    for (const auto& step : steps)
    {
        m_engine->SetSpriteArt(s, step.art);
        m_engine->SetSpriteFrameAndRect(s, 0, R(10, 10, 30, 30));
        m_engine->SetSpriteDepth(s, step.depth);
        m_engine->MarkSpriteChanged(s);
        m_engine->Update();
        EXPECT_EQ(CompareWithReference(), "") << step.depth;
    }
    EXPECT_EQ(m_engine->GetSprite(s).drawState, eDrawDone);
    // None of the marked frames raised an assertion report.
    EXPECT_EQ(xAssertFailureCount(), before);
}

TEST_F(SpriteEngine, HiddenSpriteMovedDrawsNothingAndShowsWholeAgain)
{
    int16_t s = m_engine->AddSprite(&m_artA, 0, R(10, 10, 30, 30), 0, 0, 1);
    m_engine->Update();
    m_engine->ShowSprite(s, 0);
    m_engine->Update();
    EXPECT_EQ(Pixel(*m_engine->GetComposeCanvas(), 13, 13), 0);
    m_engine->SetSpriteRect(s, R(50, 50, 70, 70));
    m_engine->Update();
    // Moving a hidden sprite leaves nothing to redraw, so the dirty list is empty.
    EXPECT_EQ(m_engine->GetDirtyList().Count(), 0);
    EXPECT_EQ(Pixel(*m_engine->GetComposeCanvas(), 53, 53), 0);
    // Shown again, it is drawn whole at its new place.
    m_engine->ShowSprite(s, 1);
    m_engine->Update();
    EXPECT_EQ(Pixel(*m_engine->GetComposeCanvas(), 53, 53), 100);
    EXPECT_EQ(CompareWithReference(), "");
}

TEST_F(SpriteEngine, CapturedSpriteRemovedIsNotErased)
{
    int16_t s = m_engine->AddSprite(&m_artA, 0, R(10, 10, 30, 30), 0, 0, 1);
    m_engine->Update();
    // The sprite's picture becomes background, so removing the sprite afterwards leaves 100 at
    // 13,13 and the background is no longer solid.
    m_engine->CaptureBackground();
    m_engine->RemoveSprite(s);
    m_engine->Update();
    EXPECT_EQ(Pixel(*m_engine->GetComposeCanvas(), 13, 13), 100);
    EXPECT_FALSE(m_engine->IsUsingSolidBackground());
}

TEST_F(SpriteEngine, BadIndexOrFreeRecordIsReportedAndRefused)
{
    int16_t s = m_engine->AddSprite(&m_artA, 0, R(10, 10, 30, 30), 0, 0, 1);
    m_engine->Update();
    TraceCapture trace;
    long before = xAssertFailureCount();
    m_engine->SetSpriteFrame(150, 3);
    m_engine->ShowSprite(-2, 1);
    m_engine->KillSprite(99);
    m_engine->RemoveSprite(s);
    m_engine->SetSpriteRect(s, R(0, 0, 5, 5));
    // There are four reports: indices 150 and 99 are past the record count, -2 is below 0, and s
    // is used after it was freed. The RemoveSprite of s itself is valid.
    EXPECT_EQ(xAssertFailureCount(), before + 4);
    EXPECT_TRUE(trace.Contains("spriteIndex < itsNumSprites is NOT TRUE"));
    EXPECT_TRUE(trace.Contains("spriteIndex >= 0 is NOT TRUE"));
    m_engine->Update();
    // The refused calls leave the next frame matching the reference.
    EXPECT_EQ(CompareWithReference(), "");
}

TEST_F(SpriteEngine, FramesAllocateNothing)
{
    std::vector<int16_t> sprites;
    // Adds 60 sprites with depth i mod 4, every other one using cSpriteFlagDiff, and shows them
    // once before counting starts.
    for (int i = 0; i < 60; ++i)
        sprites.push_back(m_engine->AddSprite(&m_artA, static_cast<int16_t>(i),
                                              R(i * 5, i * 3, i * 5 + 30, i * 3 + 20),
                                              static_cast<int16_t>(i % 4), i % 2 ? cSpriteFlagDiff : 0, i));
    m_engine->Update();
    // The counter is created after that first Update, so only the 100 frames below are counted.
    AllocationCounter counter;
    for (int frame = 0; frame < 100; ++frame)
    {
        for (size_t k = 0; k < sprites.size(); ++k)
        {
            // x = (7k + 3·frame) mod 300 keeps each sprite's left edge within 0..299; e.g. k = 1
            // at frame 2 gives 13.
            int x = static_cast<int>((k * 7 + static_cast<size_t>(frame) * 3) % 300);
            // Every third sprite changes frame and the rest move, so each frame has both in-place
            // redraws and moves.
            if (k % 3 == 0)
                m_engine->SetSpriteFrame(sprites[k], static_cast<int16_t>(frame));
            else
                m_engine->SetSpriteRect(sprites[k],
                                        R(x, static_cast<int>(k) * 3, x + 30, static_cast<int>(k) * 3 + 20));
        }
        m_engine->Update();
    }
    EXPECT_EQ(counter.Count(), 0);
}
