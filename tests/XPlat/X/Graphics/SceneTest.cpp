// The scene player on the fake clock with strips made by our encoder: frame rates and catching up,
// repetitions and loops, markers, blank pauses, jumping to the end, wipes and the scene limit.
#include "FakeClock.h"
#include "GoldenImage.h"
#include "Off4StripBuilder.h"
#include "ScreenFixture.h"
#include "TraceCapture.h"
#include "XPlat/X/Graphics/xOf4Strp.h"
#include "XPlat/X/Graphics/xScene.h"
#include "XPlat/X/Graphics/xSpriteEngine.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include <vector>

namespace
{
// Three runs of frames (1-2, 4-5, 7-8; frames 3 and 6 missing); frame 7 carries a pause marker (kind
// 4), frame 8 a stop marker (kind 2).
std::vector<uint8_t> Strip()
{
    Off4StripBuilder b;
    std::vector<uint8_t> pixels(16, 9);
    b.AddCel(pixels.data(), nullptr, 4, 4);
    auto part = [](int x, int marker) {
        Off4BuildPart p;
        p.left = x;
        p.right = x + 4;
        p.bottom = 4;
        p.marker = marker;
        return p;
    };
    b.AddFrame(1, {part(0, 0)}, 0, 0, 20, 4);
    b.AddFrame(2, {part(4, 0)}, 0, 0, 20, 4);
    b.AddFrame(4, {part(8, 0)}, 0, 0, 20, 4);
    b.AddFrame(5, {part(12, 0)}, 0, 0, 20, 4);
    b.AddFrame(7, {part(16, 4)}, 0, 0, 20, 4);
    b.AddFrame(8, {part(16, 2)}, 0, 0, 20, 4);
    return b.Build();
}
} // namespace

class Scene : public ScreenFixture
{
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        m_engine = xNew xSpriteEngine();
        m_engine->Init(m_screen, {0, 0, 64, 32});
        const std::vector<uint8_t> image = Strip();
        ASSERT_TRUE(m_strip.LoadImage(image.data(), image.size(), nullptr));
        m_scenes = xNew xScene();
        m_scenes->Init(m_engine, {0, 0, 64, 32});
    }
    void TearDown() override
    {
        delete m_scenes;
        delete m_engine;
        ScreenFixture::TearDown();
    }
    // Runs passes (advancing the clock by ms before each) and collects the scene's frame after each.
    std::vector<int> Play(int16_t scene, int passes, uint32_t ms = 0)
    {
        std::vector<int> frames;
        for (int i = 0; i < passes; ++i)
        {
            m_clock.Advance(ms);
            m_scenes->Run();
            frames.push_back(m_scenes->IsSceneUsed(scene) ? m_scenes->GetFrame(scene) : -1);
        }
        return frames;
    }

    FakeClock m_clock;
    xSpriteEngine* m_engine = nullptr;
    xOf4Strp m_strip;
    xScene* m_scenes = nullptr;
};

TEST_F(Scene, RatesGivePeriodsAndLateScenesCatchUp)
{
    const int16_t s = m_scenes->AddSegment(cAnyScene, &m_strip, 4, 0, 0, 1000, 0, {});
    ASSERT_GE(s, 0);
    EXPECT_EQ(Play(s, 1), std::vector<int>({4}));
    EXPECT_EQ(Play(s, 1, 99), std::vector<int>({4}));
    EXPECT_EQ(Play(s, 1, 1), std::vector<int>({5})); // 100 ms: one frame
    m_scenes->AddSegment(s, &m_strip, 7, 0, 0, 1000, 0, {});
    EXPECT_EQ(Play(s, 1, 100), std::vector<int>({7})); // the pause marker holds it
    EXPECT_TRUE(m_scenes->IsSceneWaiting(s));
    EXPECT_EQ(Play(s, 2, 500), std::vector<int>({7, 7}));
    m_scenes->Resume(s);
    EXPECT_EQ(Play(s, 1, 100), std::vector<int>({8}));

    // A late scene catches up frame by frame, and a marker stops it for the pass.
    const int16_t late = m_scenes->AddSegment(cAnyScene, &m_strip, 1, 0, 0, 1000, 0, {});
    m_scenes->AddSegment(late, &m_strip, 4, 0, 0, 1000, 0, {});
    m_scenes->AddSegment(late, &m_strip, 7, 0, 0, 1000, 0, {});
    Play(late, 1);
    EXPECT_EQ(Play(late, 1, 300), std::vector<int>({5})); // 1 -> 2 -> 4 -> 5
    EXPECT_EQ(Play(late, 1, 1000), std::vector<int>({7}));
    EXPECT_TRUE(m_scenes->IsSceneWaiting(late));

    const long reports = xAssertFailureCount();
    m_scenes->AddSegment(cAnyScene, &m_strip, 1, 0, 0, 1, 0, {});
    EXPECT_EQ(xAssertFailureCount(), reports + 1); // "frame rate too slow!"
}

TEST_F(Scene, RepetitionsAndLoopsReplayTheirFrames)
{
    struct Case
    {
        const char* name;
        uint16_t flagsA;
        uint16_t flagsB;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"A three times", 3, 0, {1, 2, 1, 2, 1, 2, -1}},
        {"loop A to B twice", eSegLoopStart | 1, 2, {1, 2, 4, 5, 1, 2, 4, 5, -1}},
    };
    for (const Case& c : cases)
    {
        const int16_t s = m_scenes->AddSegment(cAnyScene, &m_strip, 1, c.flagsA, 0, 0, 0, {});
        if (c.flagsB)
            m_scenes->AddSegment(s, &m_strip, 4, c.flagsB, 0, 0, 0, {});
        std::vector<int> frames;
        for (int i = 0; i < 16 && frames.size() < c.expected.size(); ++i)
        {
            m_scenes->Run();
            const int f = m_scenes->IsSceneUsed(s) ? m_scenes->GetFrame(s) : -1;
            if (frames.empty() || f != frames.back())
                frames.push_back(f);
        }
        EXPECT_EQ(frames, c.expected) << c.name;
        m_scenes->StopScene(-1);
        EXPECT_EQ(m_scenes->GetNumSegments(), 0) << c.name;
    }
}

TEST_F(Scene, BlankPausesKeepTheSpriteEmptyOneFramePerRun)
{
    const int16_t s = m_scenes->AddSegment(cAnyScene, nullptr, 5, 0, 0, 0, 0, {});
    m_scenes->AddSegment(s, &m_strip, 1, 0, 0, 0, 0, {});
    const int16_t sprite = m_scenes->GetSceneSprite(s);
    for (int i = 0; i < 5; ++i)
    {
        m_scenes->Run();
        EXPECT_EQ(m_engine->GetSprite(sprite).artStrip, nullptr) << "pass " << i;
    }
    m_scenes->Run();
    EXPECT_EQ(m_engine->GetSprite(sprite).artStrip, &m_strip);
    EXPECT_EQ(m_scenes->GetFrame(s), 1);
}

TEST_F(Scene, JumpToEndStandsOnTheLastFrameAndIsDone)
{
    const int16_t s = m_scenes->AddSegment(cAnyScene, &m_strip, 1, 2, 0, 1000, 0, {});
    m_scenes->AddSegment(s, &m_strip, 4, 0, 0, 1000, 0, {});
    m_scenes->Run();
    m_scenes->AddSegment(s, &m_strip, 1, 0, 0, 1000, 0, {});
    m_scenes->JumpToEnd(s);
    EXPECT_EQ(m_scenes->GetFrame(s), 2);
    EXPECT_TRUE(m_scenes->IsSceneDone(s));
    EXPECT_TRUE(m_scenes->IsSceneDone(-1));
    // A finished scene that is not reserved goes away; a reserved one stays.
    const int16_t kept = m_scenes->ReserveScene(cAnyScene);
    m_scenes->AddSegment(kept, &m_strip, 1, 0, 0, 0, 0, {});
    Play(s, 6, 100);
    EXPECT_FALSE(m_scenes->IsSceneUsed(s));
    EXPECT_TRUE(m_scenes->IsSceneUsed(kept));
    EXPECT_EQ(m_scenes->GetNumSegments(), 0);
}

TEST_F(Scene, WipesCollectTheirFramesAndLimitsRaiseCodeOne)
{
    const int16_t s = m_scenes->AddSegment(cAnyScene, &m_strip, 1, eSegWipe, 0, 0, 0, {});
    m_scenes->Run();
    EXPECT_EQ(m_engine->GetSprite(m_scenes->GetSceneSprite(s)).artStrip, nullptr);
    EXPECT_TRUE(m_engine->GetDirtyList().Overlaps({0, 0, 4, 4}));
    m_scenes->StopScene(-1);

    TraceCapture trace;
    int16_t code = xProtected([&] {
        for (int i = 0; i <= cMaxNumScenes; ++i)
            m_scenes->NewScene(cAnyScene);
    });
    EXPECT_EQ(code, 1);
    m_scenes->FreeScene(-1);
    code = xProtected([&] {
        for (int i = 0; i <= cMaxNumSegments; ++i)
            m_scenes->AddSegment(0, nullptr, 1, 0, 0, 0, 0, {});
    });
    EXPECT_EQ(code, 1);
    m_scenes->FreeScene(-1);
    EXPECT_EQ(m_scenes->GetNumScenes(), 0);
    EXPECT_EQ(m_scenes->GetNumSegments(), 0);
}

// While a wipe plays, the screen keeps its old picture except where the wipe's frames have passed: a
// picture put up under a three-frame wipe (left, middle, right third) appears a third at a time.
TEST_F(Scene, AWipeRevealsThePictureAThirdPerFrame)
{
    constexpr int cW = 48, cH = 16;
    Off4StripBuilder b;
    std::vector<uint8_t> pixels(cW * cH);
    for (int y = 0; y < cH; ++y)
        for (int x = 0; x < cW; ++x)
            pixels[static_cast<size_t>(y * cW + x)] = static_cast<uint8_t>(16 + (x / 4 + y / 4) % 8 * 24);
    b.AddCel(pixels.data(), nullptr, cW, cH);
    auto third = [&](int i) {
        Off4BuildPart p;
        p.left = i * cW / 3;
        p.right = (i + 1) * cW / 3;
        p.bottom = cH;
        return p;
    };
    Off4BuildPart whole;
    whole.right = cW;
    whole.bottom = cH;
    for (int i = 0; i < 3; ++i)
        b.AddFrame(i + 1, {third(i)}, 0, 0, cW, cH);
    b.AddFrame(10, {whole}, 0, 0, cW, cH);
    const std::vector<uint8_t> image = b.Build();
    xOf4Strp art;
    ASSERT_TRUE(art.LoadImage(image.data(), image.size(), nullptr));

    delete m_scenes;
    delete m_engine;
    m_engine = xNew xSpriteEngine();
    m_engine->Init(m_screen, {0, 0, cW, cH});
    m_scenes = xNew xScene();
    m_scenes->Init(m_engine, {0, 0, cW, cH});
    m_engine->SetSolidBackground(xColor{});
    m_engine->Update();

    // The three screens after each wipe frame, one above the other.
    std::vector<uint8_t> shots(static_cast<size_t>(3 * cW * cH));
    const int16_t wipe = m_scenes->AddSegment(cAnyScene, &art, 1, eSegWipe | 1, 0, 1500, 0, {});
    m_scenes->AddSegment(cAnyScene, &art, 10, eSegPauseAtEnd | 1, 0, 1500, 0, {});
    for (int frame = 0; frame < 3; ++frame)
    {
        if (frame > 0)
            m_clock.Advance(67);
        m_scenes->Run();
        m_engine->Update();
        EXPECT_EQ(m_scenes->GetFrame(wipe), frame + 1);
        const xBlitTarget t = m_screen->GetTarget();
        for (int y = 0; y < cH; ++y)
            std::copy(t.rows[y], t.rows[y] + cW, shots.begin() + (frame * cH + y) * cW);
    }
    // Each third shows the picture from its frame on, and black before.
    for (int frame = 0; frame < 3; ++frame)
        for (int i = 0; i < 3; ++i)
        {
            const int x = i * cW / 3 + 1, y = 2;
            const uint8_t shown = shots[static_cast<size_t>((frame * cH + y) * cW + x)];
            EXPECT_EQ(shown, i <= frame ? pixels[static_cast<size_t>(y * cW + x)] : 0)
                << "frame " << frame + 1 << " third " << i;
        }
    std::vector<uint8_t*> rows;
    for (int y = 0; y < 3 * cH; ++y)
        rows.push_back(shots.data() + y * cW);
    EXPECT_EQ(
        CompareWithGolden("scene_wipe", rows.data(), cW, 3 * cH, m_screen->GetPaletteTable().Platform()), "");
}

// The idle loop sleeps while no scene would change with time: a scene that plays keeps it going; one held
// by its pause marker, paused or stopped does not.
TEST_F(Scene, ChangesWithTimeOnlyWhileAScenePlays)
{
    EXPECT_FALSE(m_scenes->ChangesWithTime()) << "no scene";
    const int16_t s = m_scenes->AddSegment(cAnyScene, &m_strip, 4, 0, 0, 1000, 0, {});
    m_scenes->AddSegment(s, &m_strip, 7, 0, 0, 1000, 0, {});
    EXPECT_TRUE(m_scenes->ChangesWithTime()) << "playing";
    Play(s, 3, 100);
    ASSERT_TRUE(m_scenes->IsSceneWaiting(s));
    EXPECT_FALSE(m_scenes->ChangesWithTime()) << "held by its pause marker";
    m_scenes->Resume(s);
    EXPECT_TRUE(m_scenes->ChangesWithTime()) << "resumed";
    m_scenes->PauseAll();
    EXPECT_FALSE(m_scenes->ChangesWithTime()) << "paused";
    m_scenes->ResumeAll();
    m_scenes->StopScene(s);
    EXPECT_FALSE(m_scenes->ChangesWithTime()) << "stopped";
}
