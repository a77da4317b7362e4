// The composition round through the whole show: ZireZir text in, the phrase typed and sent, the answer
// counter, the countdown alarms and the bounded exit.
#include "GameClient/Screens/CompositionUI.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Game/GameRoomInfo.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Screens/VotingUI.h"
#include "GameClient/Sound/SoundService.h"
#include "GameClient/Text/TextStrip.h"
#include "GameClient/UI/EditControl.h"
#include "GameClient/UI/TimerControl.h"
#include "GameClient/UI/UIManager.h"
#include "ShowRig.h"
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
std::string SlotText(int slot)
{
    char buffer[600] = "";
    if (TextStrip* pText = AnimateService::GetTextStrips())
        pText->GetText(slot, buffer, sizeof buffer);
    return buffer;
}

// The answers the session sent to the ZireZir, without the elapsed milliseconds (fake-clock dependent):
// "carol 1 \"...\"".
std::vector<std::string> SentAnswers(ShowRig& rig)
{
    std::vector<std::string> answers;
    const std::string head = std::string(ShowRig::cZireZir) + ": response answer ";
    for (const std::string& line : rig.TakeSentLines())
        if (line.rfind(head, 0) == 0)
        {
            const std::string rest = line.substr(head.size());
            answers.push_back(rest.substr(rest.find(' ') + 1));
        }
    return answers;
}

class CompositionRound : public ::testing::Test
{
protected:
    // Starts playing and brings a composition round to the point where the player can type; first, when
    // given, another message from the ZireZir (a face-off's start).
    void Start(const char* message, const char* before = nullptr)
    {
        ShowRig::Options options;
        options.skeletonArt = true;
        rig = std::make_unique<ShowRig>(options);
        ASSERT_TRUE(rig->StartPlaying()) << rig->Failure();
        if (before)
        {
            rig->Say(before);
            rig->Steps(10);
        }
        rig->Say(message);
        EXPECT_TRUE(rig->StepUntil(
            [&] {
                screen = dynamic_cast<CompositionUI*>(rig->UI()->GetCurrentScreen());
                return screen && screen->GetEdit()->IsEnabled() && screen->GetEdit()->HasFocus() &&
                       SlotText(CompositionUI::eSlotStatus) == "Type your answer and press Enter";
            },
            400))
            << "the round did not open for typing";

        rig->TakeSentLines();
    }

    // QUOR_DUMP_TRACE=1 shows the trace of a failed test.
    void TearDown() override
    {
        if (rig && HasFailure() && std::getenv("QUOR_DUMP_TRACE"))
            for (const std::string& line : rig->Trace().Texts())
                std::printf("%s\n", line.c_str());
    }

    void Enter(const std::string& phrase)
    {
        // An accepted answer hands the focus on to the chat box; Tab brings it back to the answer field.
        if (!screen->GetEdit()->HasFocus())
        {
            rig->Key(SDLK_TAB);
            rig->StepUntil([&] { return screen->GetEdit()->HasFocus(); }, 20);
        }
        // Clear what the earlier phrase left in the field; a key is three window messages (down, its
        // character, up) and the show takes one message a step.
        const int erase = screen->GetEdit()->GetLength();
        for (int i = 0; i < erase; ++i)
            rig->Key(SDLK_BACKSPACE);
        rig->Type(phrase);
        rig->Key(SDLK_RETURN);
        rig->Steps(3 * erase + static_cast<int>(phrase.size()) + 30);
    }

    std::unique_ptr<ShowRig> rig;
    CompositionUI* screen = nullptr;
};
} // namespace

TEST_F(CompositionRound, EnterSendsAMatchingCleanPhraseWordForWordAndRefusesTheRest)
{
    Start("start_comp_round 60000 55000 1 QDM Sports");
    const struct
    {
        const char* typed;
        const char* sent; // after the nickname; nullptr: nothing goes out
        const char* status;
    } cases[] = {
        {"quick dull mice", " 1 \"quick dull mice\"", "Answer accepted: "},
        {"quick mice", nullptr, "Your answer doesn't match the acronym."},
        {"quick darn mice", nullptr, "Oops, \"darn\" is a very naughty word!"},
        {"quick \"dull\" mice", " 1 \"quick ''dull'' mice\"", "Answer accepted: "},
    };
    for (const auto& c : cases)
    {
        Enter(c.typed);
        const std::vector<std::string> sent = SentAnswers(*rig);
        if (c.sent)
        {
            ASSERT_EQ(sent.size(), 1u) << c.typed;
            EXPECT_EQ(sent[0], QuorGameService::GetNickname() + std::string(c.sent));
        }
        else
            EXPECT_TRUE(sent.empty()) << c.typed;
        EXPECT_EQ(SlotText(CompositionUI::eSlotStatus).rfind(c.status, 0), 0u)
            << c.typed << " -> " << SlotText(CompositionUI::eSlotStatus);
    }
    // The edit stays open: a later Enter sends a new answer.
    EXPECT_TRUE(screen->GetEdit()->IsEnabled());
}

TEST_F(CompositionRound, AnAdultRoomSendsThePhraseTheFilterWouldStop)
{
    Start("start_comp_round 60000 55000 1 QDM Sports");
    auto& state = const_cast<QuorSessionState&>(QuorGameService::GetSessionState());
    state.room.SetUShort(GameRoomInfo::cCleanLanguage, 0);
    Enter("quick darn mice");
    const std::vector<std::string> sent = SentAnswers(*rig);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], QuorGameService::GetNickname() + std::string(" 1 \"quick darn mice\""));
    state.room.SetUShort(GameRoomInfo::cCleanLanguage, 1);
}

TEST_F(CompositionRound, TheFirstAnswerCountIsTheBotsAndEachLaterOneAddsOne)
{
    Start("start_comp_round 60000 55000 1 QRM Sports");
    const struct
    {
        const char* message;
        int count;
        const char* label;
    } steps[] = {
        {"answer_received 3", 3, "Answers Accepted"},
        {"answer_received 1", 4, "Answers Accepted"},
        {"answer_received 1", 5, "Answers Accepted"},
    };
    for (const auto& s : steps)
    {
        rig->Say(s.message);
        rig->Steps(6);
        EXPECT_EQ(screen->GetAnswerCount(), s.count) << s.message;
        EXPECT_EQ(SlotText(CompositionUI::eSlotCount), std::to_string(s.count));
        EXPECT_EQ(SlotText(CompositionUI::eSlotCountLabel), s.label);
    }
}

TEST_F(CompositionRound, UnderTenSecondsTheTenSecondAlarmWrapsWhileTheFiveSecondAlarmSwapsTheVoiceMute)
{
    Start("start_comp_round 12000 9000 1 QRM Sports");
    // The 10 s alarm lies below zero: its unsigned value is beyond any elapsed time.
    EXPECT_GT(screen->GetAlarm(0), 9000u);
    EXPECT_LT(screen->GetAlarm(1), 9000u);
    EXPECT_LT(screen->GetAlarm(2), 9000u);
    EventHandler owner(nullptr);
    std::unique_ptr<SoundService> sound(CreateSoundService(&owner, 0));
    sound->SetChannelMute(2, 0);
    sound->SetChannelMute(3, 1);
    ASSERT_TRUE(rig->StepUntil([&] { return sound->IsChannelMute(2) == 1; }, 200)) << "no 5 s alarm";
    // The 1 s alarm stops the round's music with a return to the default.
    rig->Trace().Clear();
    ASSERT_TRUE(
        rig->StepUntil([&] { return rig->Trace().Contains("BackgroundUI: Shutdown Music: 1"); }, 100));
    ASSERT_TRUE(rig->StepUntil([&] { return SlotText(CompositionUI::eSlotStatus) == "Time is up!"; }, 100));
    EXPECT_FALSE(rig->Trace().Contains("Assertion Failed"));
    EXPECT_FALSE(screen->GetEdit()->IsEnabled());
    // The round ends: the mute the alarm changed comes back.
    rig->Say("start_voting_round 20000 15000 1");
    ASSERT_TRUE(rig->StepUntil([&] { return !screen->IsActive(); }, 100));
    EXPECT_EQ(sound->IsChannelMute(2), 0);
    sound->SetChannelMute(3, 0);
}

TEST(CompositionHurry, TheExitHasAtMostTwoSecondsBeyondTheRound)
{
    const struct
    {
        uint32_t duration;
        uint32_t elapsed;
        uint32_t hurry;
    } cases[] = {
        {10000, 4000, 2000}, {10000, 10000, 2000}, {10000, 10001, 1999},
        {10000, 11500, 500}, {10000, 12000, 1},    {10000, 40000, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompositionUI::HurryInterval(c.duration, c.elapsed), c.hurry) << c.elapsed;
}

TEST_F(CompositionRound, TheNextRoundEndsTheScreenThroughItsExitChain)
{
    Start("start_comp_round 60000 55000 1 QRM Sports");
    rig->Say("answer_received 2");
    rig->Steps(4);
    rig->Say("start_voting_round 20000 15000 1");
    // Two seconds of hurry-up at 15 frames a second bound the exit.
    ASSERT_TRUE(
        rig->StepUntil([&] { return rig->Trace().Contains("Memory tracking: CompositionUI shutdown"); }, 60));
    EXPECT_FALSE(screen->IsActive());
    EXPECT_TRUE(rig->Trace().Contains("CompositionUI: Shutdown."));
    EXPECT_FALSE(rig->Trace().Contains("CompositionUI: Hurry up shutdown process"));
    EXPECT_EQ(rig->UI()->GetUIState(), eUIVoting);
}

TEST_F(CompositionRound, AFaceoffRoundStartsWithoutTheHostsIntroduction)
{
    // Only the two face-off players answer; the player is one of them.
    Start("start_faceoff_comp_round 30000 25000 2 XYZ", "start_faceoff faceoff_player 6000 0 amy bob");
    EXPECT_EQ(SlotText(CompositionUI::eSlotTitle), "3 Letter Face-off");
    EXPECT_EQ(SlotText(CompositionUI::eSlotCategory), "General Quorumatic");
}

TEST_F(CompositionRound, SnapshotWhileAnswering)
{
    Start("start_comp_round 60000 55000 1 QRM Sports");
    rig->Say("answer_received 3");
    rig->Type("quick red mice");
    rig->Key(SDLK_RETURN);
    rig->Steps(30);
    EXPECT_EQ(rig->Snapshot("composition_answering"), "");
}

// All timers draw their digits in one text slot: the last seconds' colour of one round must not carry over
// into the next round's timer.
TEST_F(CompositionRound, TheNextTimerStartsInTheUsualColourAfterTheLastSecondsColour)
{
    Start("start_comp_round 20000 15000 1 QRM Sports");
    TextStrip* text = AnimateService::GetTextStrips();
    const int slot = text->FindSlot(TimerControl::cDigitsBox);
    ASSERT_GE(slot, 0);
    auto colourIs = [&](int index) {
        const TextSlot* s = text->GetSlot(slot);
        return s && s->currentColor == s->colors[index];
    };
    ASSERT_TRUE(rig->StepUntil([&] { return colourIs(1); }, 200))
        << "the 10 s alarm did not colour the digits";
    rig->Say("player add amy 0 AmyB");
    rig->Say("player add bob 0 BobC");
    rig->Say("start_voting_round 20000 15000 1");
    rig->Say("start_list answer 2");
    rig->Say("list_item answer 0 amy \"quick red mice\"");
    rig->Say("list_item answer 1 bob \"quiet rabbit moon\"");
    rig->Say("end_list answer");
    VotingUI* voting = nullptr;
    ASSERT_TRUE(rig->StepUntil(
        [&] {
            voting = dynamic_cast<VotingUI*>(rig->UI()->GetCurrentScreen());
            return voting && voting->GetTimer()->IsCounting();
        },
        200));
    EXPECT_TRUE(colourIs(0));
}

namespace
{
// Keys as the keyboard service hands them to the focused answer field, all in one pass.
void TypeInto(EditControl* edit, const std::string& keys)
{
    for (char c : keys)
    {
        Event key(ET_Key);
        key.SetParam(0, static_cast<int16_t>(c));
        edit->Handle(key);
    }
}
} // namespace

// The field takes an answer only from the host's "begin" on, and never from a face-off voter.
TEST(CompositionField, NoAnswerIsTakenBeforeTheCountdownOrFromAFaceoffVoter)
{
    const struct
    {
        const char* name;
        std::vector<std::string> messages;
        bool afterTheReset;
    } cases[] = {
        {"before the countdown", {"start_comp_round 30000 25000 1 QRM Sports"}, false},
        {"face-off voter",
         {"start_faceoff faceoff_voter 6000 0 amy bob", "start_faceoff_comp_round 30000 25000 1 QRM"},
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShowRig::Options options;
        options.skeletonArt = true;
        ShowRig rig(options);
        ASSERT_TRUE(rig.StartPlaying()) << rig.Failure();
        for (const std::string& message : c.messages)
        {
            rig.Say(message);
            rig.Steps(10);
        }
        CompositionUI* screen = nullptr;
        ASSERT_TRUE(rig.StepUntil(
            [&] {
                screen = dynamic_cast<CompositionUI*>(rig.UI()->GetCurrentScreen());
                if (!screen || !screen->GetEdit()->IsOpen())
                    return false;
                return c.afterTheReset ? screen->GetTimer()->IsCounting() : !screen->GetTimer()->IsCounting();
            },
            400));
        if (c.afterTheReset)
            rig.Steps(20);
        rig.TakeSentLines();
        TypeInto(screen->GetEdit(), "\tquick red mice\r");
        rig.Steps(3);
        EXPECT_TRUE(SentAnswers(rig).empty());
        EXPECT_EQ(screen->GetEdit()->GetLength(), 0);
        EXPECT_EQ(rig.Close(), 0);
    }
}
