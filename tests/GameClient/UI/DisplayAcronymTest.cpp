// The acronym display: the word centred and kerned on its baseline, characters other than A-Z skipped,
// at most 63 letters, letters resting until shutdown, and the quick shutdown.
#include "GameClient/UI/DisplayAcronym.h"
#include "ControlRig.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Animate/ArtContract.h"
#include "TraceCapture.h"
#include "XPlat/X/Graphics/xScene.h"
#include <string>

// Runs on the rig's default 800 x 600 window.
class DisplayAcronymTest : public ControlRig
{
protected:
    // Every display is centred on x 320 with its baseline at y 300, and is left unstarted.
    DisplayAcronym* Make(const char* acronym)
    {
        auto* display = xNew DisplayAcronym(m_pOwner);
        display->Init({320, 300}, 30);
        display->SetAcronym(acronym);
        return display;
    }
    // The rest frame's width of a letter in the art.
    int Width(char letter)
    {
        // 800 selects the rows of the 800 art that the rig writes for its default window; -1 when
        // the letter has no row.
        const int16_t first = DisplayAcronym::FirstFrame(letter);
        const ArtContractRow* row = ArtContract::FindScene(DisplayAcronym::cArt, first, 800);
        return row ? row->right - row->left : -1;
    }
};

TEST(DisplayAcronymFrames, EachLetterHasItsRunAndOthersNone)
{
    const std::pair<char, int16_t> cases[] = {{'A', 1},   {'B', 16}, {'H', 106}, {'I', 122}, {'J', 137},
                                              {'Z', 377}, {'a', 0},  {'1', 0},   {'@', 0},   {'[', 0}};
    for (const auto& [letter, first] : cases)
        EXPECT_EQ(DisplayAcronym::FirstFrame(letter), first) << letter;
}

TEST_F(DisplayAcronymTest, TheWordIsKernedCentredAndStandsOnTheBaseline)
{
    struct Case
    {
        const char* acronym;
        const char* letters;
    } cases[] = {{"AV", "AV"}, {"A1B", "AB"}, {"QUOR", "QUOR"}, {"I", "I"}, {"W-M", "WM"}, {"12", ""}};
    for (const Case& c : cases)
    {
        DisplayAcronym* display = Make(c.acronym);
        const auto& letters = display->GetLetters();
        const std::string expected = c.letters;
        ASSERT_EQ(letters.size(), expected.size()) << c.acronym;
        // total is the word's width: each rest frame's width plus the kerning between neighbours,
        // and each gap between letters must equal that kerning exactly.
        int total = 0;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(letters[i].letter, expected[i]);
            total += Width(expected[i]);
            if (i > 0)
            {
                total += ArtContract::Kerning(expected[i - 1], expected[i]);
                EXPECT_EQ(letters[i].rest.left - letters[i - 1].rest.right,
                          ArtContract::Kerning(expected[i - 1], expected[i]))
                    << c.acronym;
            }
            EXPECT_EQ(letters[i].rest.Width(), Width(expected[i]));
            EXPECT_EQ(letters[i].rest.bottom, 300) << c.acronym;
        }
        if (!letters.empty())
        {
            // Centring halves with integer division: a total of 101 puts the left edge at 320 - 50
            // = 270 and the right edge at 371.
            EXPECT_EQ(letters.front().rest.left, 320 - total / 2) << c.acronym;
            EXPECT_EQ(letters.back().rest.right, 320 - total / 2 + total) << c.acronym;
        }
        delete display;
    }
    // A pair such as AV is set closer than AB.
    EXPECT_LT(ArtContract::Kerning('A', 'V'), ArtContract::Kerning('A', 'B'));
}

TEST_F(DisplayAcronymTest, LettersRestUntilShutdownThenFlyOut)
{
    TraceCapture trace;
    DisplayAcronym* display = Make("QUOR");
    MarkEffects();
    m_pOwner->PostTo(display, ET_Startup);
    ASSERT_TRUE(StepUntil([&] { return m_pOwner->Has("ET_StartupDone"); }));
    // Starting up sounds effect 11 on channel 3.
    EXPECT_EQ(LastEffect().effect, 11);
    EXPECT_EQ(LastEffect().channel, 3);
    // Twenty more frames let every letter land and rest.
    Step(20);
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_TRUE(display->GetAnimate()->IsChannelActive(c)) << c;
        // Each letter's channel holds its own run's rest frame, with cRestFrame counted from 1
        // within the run, so a run starting at f rests on f + cRestFrame - 1.
        EXPECT_EQ(display->GetAnimate()->GetFrame(static_cast<int16_t>(c)),
                  display->GetLetters()[static_cast<size_t>(c)].first + DisplayAcronym::cRestFrame - 1)
            << c;
    }
    EXPECT_EQ(Snapshot("acronym_quor", 100, 220, 540, 320), "");
    m_pOwner->PostTo(display, ET_Shutdown);
    ASSERT_TRUE(StepUntil([&] { return m_pOwner->Has("ET_ShutdownDone"); }));
    EXPECT_FALSE(display->GetAnimate()->IsActive());
    // No traced line may carry this marker during the display's whole life.
    EXPECT_FALSE(trace.Contains("SIMUTALE"));
}

TEST_F(DisplayAcronymTest, SixtyThreeLettersAreKeptAndNoneDrawnBeyond)
{
    std::string longest;
    // 70 letters cycle A to Z twice and then A to R, so all of the first 63 are valid letters.
    for (int i = 0; i < 70; ++i)
        longest += static_cast<char>('A' + i % 26);
    DisplayAcronym* display = Make(longest.c_str());
    ASSERT_EQ(display->GetLetters().size(), static_cast<size_t>(DisplayAcronym::cMaxLetters));
    EXPECT_EQ(display->GetAcronym(), longest.substr(0, DisplayAcronym::cMaxLetters));
    m_pOwner->PostTo(display, ET_Startup);
    ASSERT_TRUE(StepUntil([&] { return m_pOwner->Has("ET_StartupDone"); }));
    for (int c = 0; c < DisplayAcronym::cMaxLetters; ++c)
        EXPECT_TRUE(display->GetAnimate()->IsChannelActive(c)) << c;
    // One channel per kept letter: channels 0 to 62 play and channel 63 stays idle.
    EXPECT_FALSE(display->GetAnimate()->IsChannelActive(DisplayAcronym::cMaxLetters));
}

TEST_F(DisplayAcronymTest, QuickShutdownEndsAtOnce)
{
    DisplayAcronym* display = Make("AB");
    m_pOwner->PostTo(display, ET_Startup);
    Step(2); // still flying in
    // SendTo handles the event at once, so the display and both letters' scenes are gone before
    // any further frame.
    m_pOwner->SendTo(display, ET_ShutdownQuick);
    EXPECT_FALSE(display->IsActive());
    EXPECT_FALSE(display->GetAnimate()->GetScenePlayer()->IsSceneUsed(0));
    EXPECT_FALSE(display->GetAnimate()->GetScenePlayer()->IsSceneUsed(1));
    Step();
    // The done answer reaches the owner on the next frame; the cut-short startup never answers,
    // and 50 more frames bring no second done.
    EXPECT_TRUE(m_pOwner->Has("ET_ShutdownDone"));
    EXPECT_FALSE(m_pOwner->Has("ET_StartupDone"));
    Step(50);
    EXPECT_EQ(m_pOwner->Count("ET_ShutdownDone"), 1);
}

TEST_F(DisplayAcronymTest, ShutdownWhileFlyingInStillEnds)
{
    DisplayAcronym* display = Make("AB");
    m_pOwner->PostTo(display, ET_Startup);
    // A shutdown posted one frame into the fly-in must still finish.
    Step(1);
    m_pOwner->PostTo(display, ET_Shutdown);
    ASSERT_TRUE(StepUntil([&] { return m_pOwner->Has("ET_ShutdownDone"); }));
}
