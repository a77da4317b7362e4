// The background service over real content packed at test time: tiles from art that is missing, empty,
// small or whole-screen; requests made through slaves; music sections timed on the fake clock under the
// silent sound engine; and slaves that outlive their master.
#include "GameClient/Animate/BackgroundService.h"
#include "FakeClock.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Animate/MusicSequence.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Sound/SoundService.h"
#include "Off4StripBuilder.h"
#include "SoundBlocks.h"
#include "SrfTestFolder.h"
#include "SrfWriter.h"
#include "TraceCapture.h"
#include "XPlat/X/Graphics/xSpriteEngine.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xSrf.h"
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int cMaxPasses = 400;

// Keeps the types of the events it handles.
class Recorder : public EventHandler
{
public:
    explicit Recorder(EventHandler* pParent = nullptr) : EventHandler(pParent) { SetActive(1); }
    int16_t Handle(Event& event) override
    {
        m_types.push_back(event.GetType());
        return 1;
    }
    int Count(uint32_t type) const
    {
        return static_cast<int>(std::count(m_types.begin(), m_types.end(), type));
    }
    std::vector<uint32_t> m_types;
};

// A strip whose frame 1 is one width x height cel (no frame 1 at all when width is 0).
std::vector<uint8_t> TileStrip(int width, int height)
{
    Off4StripBuilder b;
    std::vector<uint8_t> pixels(static_cast<size_t>(std::max(1, width * height)), 7);
    b.AddCel(pixels.data(), nullptr, std::max(1, width), std::max(1, height));
    Off4BuildPart p;
    p.right = std::max(1, width);
    p.bottom = std::max(1, height);
    b.AddFrame(width > 0 ? 1 : 2, {p}, 0, 0, p.right, p.bottom);
    return b.Build();
}

std::vector<uint8_t> Srf(uint32_t type, int32_t id, const std::vector<uint8_t>& bytes)
{
    SrfWriter writer(2);
    writer.AddVersionText("1.0.0.1");
    writer.Add(type, id, bytes);
    return writer.Build();
}

// A music file holding sections first.. of the given lengths.
std::vector<uint8_t> MusicSrf(int32_t first, const std::vector<uint32_t>& ms)
{
    SrfWriter writer(2);
    writer.AddVersionText("1.0.0.1");
    for (size_t i = 0; i < ms.size(); ++i)
        writer.Add(xSrfMakeType("Mn01"), first + static_cast<int32_t>(i),
                   SoundBlocks::ConstantWave(100, ms[i] * 441 / 20));
    return writer.Build();
}

int CountLines(const TraceCapture& trace, const std::string& fragment)
{
    int n = 0;
    for (const std::string& line : trace.Texts())
        if (line.find(fragment) != std::string::npos)
            ++n;
    return n;
}
} // namespace

class BackgroundServiceTest : public ::testing::Test
{
protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
    void TearDown() override { Stop(); }
    void Stop()
    {
        delete m_slave;
        delete m_background;
        delete m_sound;
        delete m_animate;
        m_slave = nullptr;
        m_background = nullptr;
        m_sound = nullptr;
        m_animate = nullptr;
        m_resources.reset();
        SoundService::SetNoSoundSetting(0);
        xCloseShowWindow();
    }
    // The masters over the content written so far; the background over the whole show window.
    void Start()
    {
        m_resources = std::make_unique<ResourceService>(nullptr);
        SoundService::SetNoSoundSetting(1);
        m_sound = CreateSoundService(&m_root, 1);
        ASSERT_NE(m_sound, nullptr);
        m_sound->Init();
        m_animate = xNew AnimateService(nullptr, 1);
        m_animate->Startup(-1, cScreenRect, false);
        m_background = xNew BackgroundService(&m_root, 1);
        m_background->Startup(m_animate->GetBounds(), -100);
        m_slave = xNew BackgroundService(&m_screen, 0);
    }
    // One main-loop pass every step ms.
    void Pass(uint32_t step = 10)
    {
        m_clock.Advance(step);
        m_root.HandleEvents();
        m_screen.HandleEvents();
        m_animate->HandleEvents();
    }
    // Passes until the screen got an event of the type; false when the watchdog ran out.
    bool PassUntil(uint32_t type)
    {
        for (int i = 0; i < cMaxPasses; ++i)
        {
            if (m_screen.Count(type) > 0)
                return true;
            Pass();
        }
        return m_screen.Count(type) > 0;
    }
    int TilesExpected(int width, int height) const
    {
        const HandlerRect b = m_background->GetScreenBounds();
        return ((b.right - b.left + width - 1) / width) * ((b.bottom - b.top + height - 1) / height);
    }

    FakeClock m_clock;
    SrfTestFolder m_folder;
    std::unique_ptr<ResourceService> m_resources;
    Recorder m_root;
    Recorder m_screen;
    SoundService* m_sound = nullptr;
    AnimateService* m_animate = nullptr;
    BackgroundService* m_background = nullptr;
    BackgroundService* m_slave = nullptr;
};

TEST_F(BackgroundServiceTest, TilesFromArtMissingEmptySmallOrLarge)
{
    struct Case
    {
        const char* name;
        bool present;
        int width, height;
        int tiles; // -1: as many as cover the show
        const char* line;
    } cases[] = {
        {"missing", false, 0, 0, 0, "ERROR: BackgroundService: no tile frame"},
        {"no frame 1", true, 0, 0, 0, "ERROR: BackgroundService: no tile frame"},
        {"8 x 8", true, 8, 8, 100, "tiles needed, only 100 drawn."},
        {"160 x 160", true, 160, 160, -1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_folder.Path("Srf/Tile.srf"));
        if (c.present)
            m_folder.Put("Srf/Tile.srf", Srf(xSrfMakeType("off4"), BackgroundService::cTileArt,
                                             TileStrip(c.width, c.height)));
        TraceCapture trace;
        const long reports = xAssertFailureCount();
        Start();
        m_slave->StartTiles();
        m_slave->StartTiles();
        EXPECT_EQ(m_background->GetTileCount(), c.tiles < 0 ? TilesExpected(c.width, c.height) : c.tiles);
        if (c.line)
        {
            EXPECT_EQ(CountLines(trace, c.line), c.tiles == 0 ? 2 : 1) << c.line;
        }
        // The tiles are done (at once without art): the show goes on, on black where there are none.
        EXPECT_TRUE(PassUntil(ET_BackgroundTileStartupDone));
        EXPECT_EQ(xAssertFailureCount(), reports);
        Stop();
        m_screen.m_types.clear();
    }
}

TEST_F(BackgroundServiceTest, TilesTakeNoMoreThanTheFreeSprites)
{
    m_folder.Put("Srf/Tile.srf", Srf(xSrfMakeType("off4"), BackgroundService::cTileArt, TileStrip(8, 8)));
    Start();
    // Another player holds a few of the engine's sprites.
    Recorder other;
    auto* player = xNew AnimateService(&other, 0);
    player->Startup(-1, cScreenRect, false);
    std::vector<uint8_t> image = Srf(xSrfMakeType("off4"), 900, TileStrip(4, 4));
    xSrf srf("player");
    srf.AddImage(0, image.data(), image.size(), "player", 0);
    player->LoadExt(&srf, 900);
    for (int16_t channel = 0; channel < 3; ++channel)
    {
        AnimatePlayRequest request;
        request.channel = channel;
        request.first = 1;
        request.flags = 0x4000 | 1; // waits at its end, holding its sprite
        player->Play(request);
    }
    Pass();
    const int used = m_animate->GetEngine()->GetNumUsedSprites();
    ASSERT_GE(used, 3);
    m_slave->StartTiles();
    EXPECT_EQ(m_background->GetTileCount(), xSpriteEngine::cMaxNumSprites - used);
    EXPECT_TRUE(PassUntil(ET_BackgroundTileStartupDone));
    delete player;
}

TEST_F(BackgroundServiceTest, CategoryWithoutArtAnswersAtOnceOnBlack)
{
    Start();
    m_slave->StartCategory(BackgroundService::CategoryFromName("Politics"));
    EXPECT_EQ(m_slave->GetCurrentCategory(), 4);
    EXPECT_TRUE(PassUntil(ET_BackgroundCategoryStartupDone));
    EXPECT_TRUE(PassUntil(ET_BackgroundTileStartupDone));
    m_slave->StopCategory();
    EXPECT_TRUE(PassUntil(ET_BackgroundCategoryShutdownDone));
    EXPECT_EQ(m_background->GetCurrentCategory(), BackgroundService::cNoCategory);
    // A number outside the table is refused and answered.
    m_screen.m_types.clear();
    m_slave->StartCategory(13);
    EXPECT_TRUE(PassUntil(ET_BackgroundCategoryStartupDone));
    EXPECT_EQ(m_background->GetCurrentCategory(), BackgroundService::cNoCategory);
}

TEST_F(BackgroundServiceTest, MusicRequestsThroughASlaveReachTheMaster)
{
    m_folder.Put("Music/MFoRnd2.srf", MusicSrf(3220, {3000}));
    m_folder.Put("Music/MDefault.srf", MusicSrf(3100, {3000, 3000}));
    Start();
    TraceCapture trace;
    m_slave->StartupMusic(0);
    EXPECT_EQ(m_background->GetCurrentMusic(), 0);
    m_slave->StartMusicForRound(2);
    EXPECT_EQ(m_background->GetCurrentMusic(), 4);
    EXPECT_TRUE(m_background->GetMusic(4)->IsLoaded(0));
    EXPECT_TRUE(trace.Contains("BackgroundUI: Load Music: 4"));
    EXPECT_FALSE(trace.Contains("BackgroundUI: Unload Music: 0")) << "music 0 stays loaded";
    m_slave->StartMusicForRound(1);
    EXPECT_TRUE(trace.Contains("BackgroundUI: Unload Music: 4"));
    EXPECT_FALSE(m_background->GetMusic(4)->IsLoaded(0));
    m_slave->ShutdownMusic(false);
    EXPECT_EQ(m_background->GetCurrentMusic(), BackgroundService::cNoMusic);
    const long reports = xAssertFailureCount();
    m_slave->LoadMusic(9);
    EXPECT_EQ(xAssertFailureCount(), reports + 1);
}

// The next section is started two seconds before the current one ends, but never sooner than half a
// second after it started.
TEST_F(BackgroundServiceTest, NextMusicSectionStartsTwoSecondsBeforeTheEnd)
{
    struct Case
    {
        uint32_t ms;
        uint32_t next;
    } cases[] = {{10000, 8000}, {2000, 500}, {2400, 500}, {2600, 600}};
    m_folder.Put("Music/MFoRules.srf", MusicSrf(3200, {cases[0].ms}));
    Start();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(MusicSequence::NextDelay(c.ms), c.next);
    }
    // Through the service: music 2 has one section of 10 s.
    TraceCapture trace;
    m_slave->LoadMusic(2);
    m_slave->StartupMusic(2);
    const std::string line = "Music: Startup Music 3200 Section 0";
    ASSERT_EQ(CountLines(trace, line), 1);
    uint32_t elapsed = 0;
    while (CountLines(trace, line) < 2 && elapsed < 20000)
    {
        Pass(10);
        elapsed += 10;
    }
    EXPECT_EQ(CountLines(trace, line), 2);
    EXPECT_NEAR(static_cast<double>(elapsed), 8000.0, 20.0);
    m_slave->ShutdownMusic(false);
}

// Sections ending are not the music ending: only a sequence that stops after one section reports it.
TEST_F(BackgroundServiceTest, OnlyAOneShotSequenceReportsItsMusicDone)
{
    struct Case
    {
        int16_t music;
        int done;
    } cases[] = {{2, 0}, {8, 1}};
    m_folder.Put("Music/MFoRules.srf", MusicSrf(3200, {1000}));
    m_folder.Put("Music/MIntro.srf", MusicSrf(3400, {1000}));
    Start();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.music);
        m_root.m_types.clear();
        m_slave->LoadMusic(c.music);
        m_slave->StartupMusic(c.music);
        for (int i = 0; i < 300; ++i) // 3 s: the section ends at least twice over
            Pass(10);
        EXPECT_GE(m_root.Count(ET_BackgroundMusicStart), 1);
        EXPECT_EQ(m_root.Count(ET_BackgroundMusicDone), c.done);
        m_slave->ShutdownMusic(false);
        m_slave->UnloadMusic(c.music);
    }
}

TEST_F(BackgroundServiceTest, SlavesOutliveTheirMaster)
{
    Start();
    m_slave->StartTiles();
    delete m_background;
    m_background = nullptr;
    TraceCapture trace;
    EXPECT_EQ(m_slave->GetMaster(), nullptr);
    m_slave->StartTiles();
    m_slave->StartupMusic(0);
    m_slave->StopCategory();
    EXPECT_EQ(CountLines(trace, "ERROR: BackgroundService: request refused, the master is gone."), 3);
    Pass();
    delete m_slave;
    m_slave = nullptr;
}

// The animators are slaves of the animate master; that master may go first.
TEST_F(BackgroundServiceTest, TheAnimateMasterMayGoBeforeTheBackground)
{
    m_folder.Put("Srf/Tile.srf", Srf(xSrfMakeType("off4"), BackgroundService::cTileArt, TileStrip(160, 160)));
    Start();
    m_slave->StartTiles();
    delete m_animate;
    m_animate = nullptr;
    m_root.HandleEvents();
    m_slave->StartTiles();
    delete m_background;
    m_background = nullptr;
}

// Small tiles may take every sprite for a frame; the category art asked for at the same time is then
// answered at once instead of ending the run.
TEST_F(BackgroundServiceTest, CategoryArtWhileTilesHoldEverySpriteIsAnsweredAtOnce)
{
    m_folder.Put("Srf/Tile.srf", Srf(xSrfMakeType("off4"), BackgroundService::cTileArt, TileStrip(8, 8)));
    m_folder.Put("Srf/CatPol.srf", Srf(xSrfMakeType("off4"), 7100, TileStrip(64, 64)));
    Start();
    TraceCapture trace;
    const int16_t code = xProtected([&] { m_slave->StartCategory(4); });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(m_background->GetTileCount(), BackgroundService::cMaxTileChannels);
    EXPECT_TRUE(trace.Contains("no free sprite for channel 0"));
    EXPECT_TRUE(PassUntil(ET_BackgroundCategoryStartupDone));
    EXPECT_TRUE(PassUntil(ET_BackgroundTileStartupDone));
}
