// The voting round through the whole show: the answers taken onto the board, the vote by click and by
// chat command, the scores counted and paid out, and the exit bounded by the shutdown timers.
#include "GameClient/Screens/VotingUI.h"
#include "ArtSkeleton.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Screens/Display.h"
#include "GameClient/Text/TextStrip.h"
#include "GameClient/UI/ButtonControl.h"
#include "GameClient/UI/UIManager.h"
#include "RecordingScreen.h"
#include "RecordingScreenFactory.h"
#include "ShowRig.h"
#include "SrfWriter.h"
#include "XPlat/X/xRand.h"
#include "XPlat/X/xSrf.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Reads a text-strip slot's text through a 600-byte buffer; when no text strips exist the buffer
// stays empty, so the result is an empty string rather than a failure.
std::string SlotText(int slot)
{
    char buffer[600] = "";
    if (TextStrip* pText = AnimateService::GetTextStrips())
        pText->GetText(slot, buffer, sizeof buffer);
    return buffer;
}

using Answers = std::vector<std::pair<std::string, std::string>>;

// Each test calls StartPlaying and then Open. Table tests call EndCase after each case, so the
// next StartPlaying builds a fresh rig. The screen and board pointers are set only by Open, so
// after EndCase they still refer to the previous rig's round until the next Open.
class VotingRound : public ::testing::Test
{
protected:
    void StartPlaying()
    {
        ShowRig::Options options;
        options.skeletonArt = true;
        // The recording factory is passed by address, so the tests can read the chat lines and
        // player lists that the screens produce.
        options.screens = &screens;
        rig = std::make_unique<ShowRig>(options);
        ASSERT_TRUE(rig->StartPlaying()) << rig->Failure();
        // The nickname is read after play has started, so that the own player's row and the empty
        // author in cFive both name the running session's player.
        own = QuorGameService::GetNickname();
        for (const std::string& line :
             {std::string("player add amy 0 AmyB"), std::string("player add bob 0 BobC"),
              std::string("player add eve 0 EveF"), std::string("player add dave 0 DaveE"),
              "player add " + own + " 0 CarolMe"})
            rig->Say(line);
        // Gives the player messages a few frames to go through before any round is announced.
        rig->Steps(3);
    }

    // A voting round with the answers as the ZireZir lists them; announced < 0 announces their number.
    // Waits until the board has taken them in and the vote is open (or there is nothing to vote on).
    void Open(const Answers& answers, int announced = -1)
    {
        // A fixed seed makes the placement of the answers over the slots the same on every run,
        // which the snapshots and the per-slot checks depend on.
        xRandSeed(7);
        rig->Say("start_voting_round 30000 25000 1");
        // For example, Open(answers, 3) with five items sends "start_list answer 3" and then all
        // five list_item lines.
        rig->Say("start_list answer " + std::to_string(announced < 0 ? answers.size() : announced));
        for (size_t i = 0; i < answers.size(); ++i)
            rig->Say("list_item answer " + std::to_string(i) + " " + answers[i].first + " \"" +
                     answers[i].second + "\"");
        rig->Say("end_list answer");
        ASSERT_TRUE(rig->StepUntil(
            [&] {
                // The current screen is cast again on every step, because another screen may still
                // be current; the cast gives null until the voting screen takes over.
                screen = dynamic_cast<VotingUI*>(rig->UI()->GetCurrentScreen());
                // A board with nothing on it is accepted through its status text, so cases that
                // show no answers still end the wait.
                return screen && screen->IsRunning() &&
                       (screen->AreVotesOpen() || SlotText(VotingUI::eSlotStatus) == "No answers to vote!");
            },
            300))
            << "the vote did not open";
        // The board is taken only once the wait is over; the tests use it for the rest of the
        // round.
        board = screen->GetBoard();
        // Drops every line sent so far, so that SentVotes sees only what the test itself caused.
        rig->TakeSentLines();
    }

    // QUOR_DUMP_TRACE=1 shows the trace of a failed test.
    void TearDown() override { DumpOnFailure(); }
    // The rig is checked for null because TearDown also runs after EndCase has reset it, or when
    // StartPlaying was never reached.
    void DumpOnFailure()
    {
        if (rig && HasFailure() && std::getenv("QUOR_DUMP_TRACE"))
            for (const std::string& line : rig->Trace().Texts())
                std::printf("%s\n", line.c_str());
    }
    // Ends one case of a table that brings up a rig per case.
    void EndCase()
    {
        // Dumps before Close, while the failed case's trace still exists.
        DumpOnFailure();
        rig->Close();
        // Resetting lets the next StartPlaying build a new rig and makes TearDown's dump skip the
        // case already closed.
        rig.reset();
    }

    // Scans all Display::cEntries entries and keeps the used ones; the ordered set compares
    // directly with literal sets such as {0, 1, 2, 3, 4}.
    std::set<int> UsedSlots() const
    {
        std::set<int> used;
        for (int i = 0; i < Display::cEntries; ++i)
            if (board->GetEntry(i).used)
                used.insert(i);
        return used;
    }

    // Gives the first used entry whose author matches, or -1 when the author is on no entry, as
    // with the unknown author zed.
    int SlotOf(const std::string& nickname) const
    {
        for (int i = 0; i < Display::cEntries; ++i)
            if (board->GetEntry(i).used && board->GetEntry(i).nickname == nickname)
                return i;
        return -1;
    }

    // Posts the same chat-command event that the scripted game uses, then allows four frames for
    // the screen to set its status line and chat reply.
    void ChatCommand(const std::string& argument)
    {
        Event command(ET_ChatCommand);
        command.SetParam(0, static_cast<int32_t>(1));
        command.SetParam(1, argument.c_str());
        rig->UI()->Post(command);
        rig->Steps(4);
    }

    // A click on entry i's numbered button, in the 800 x 600 window that centres the show.
    void ClickEntry(int i)
    {
        // Entries fill columns of five. For i = 7, the column is 1 and the row is 2, so x0 = 217
        // and y0 = 146, and the click lands at (312, 222).
        const int x0 = 6 + 211 * (i / 5);
        const int y0 = 78 + 34 * (i % 5);
        rig->Click(80 + x0 + 15, 60 + y0 + 16);
        // Six frames let the click be handled before the tests read the status line or the button
        // state.
        rig->Steps(6);
    }

    // Takes every sent line and keeps only the vote lines, so each call sees just the votes sent
    // since the previous take.
    std::vector<std::string> SentVotes()
    {
        std::vector<std::string> out;
        for (const std::string& line : rig->TakeSentLines())
            if (line.find("response vote") != std::string::npos)
                out.push_back(line);
        return out;
    }

    // The screen counts as closed once its memory-tracking shutdown line is in the trace, the same
    // sign the scripted game checks.
    bool ScreenClosed() { return rig->Trace().Contains("Memory tracking: VotingUI shutdown"); }

    RecordingScreenFactory screens;
    std::unique_ptr<ShowRig> rig;
    VotingUI* screen = nullptr;
    Display* board = nullptr;
    std::string own;
};

// The empty author marks the own player's answer; WithOwn fills it in once the nickname is known.
const Answers cFive = {{"amy", "apple pie"},
                       {"bob", "banana bread"},
                       {"eve", "elder cake"},
                       {"dave", "date delight"},
                       {"", "my own"}};

// Works on a copy, so cFive itself keeps its empty author for later tests.
Answers WithOwn(Answers answers, const std::string& own)
{
    for (auto& a : answers)
        if (a.first.empty())
            a.first = own;
    return answers;
}
} // namespace

TEST_F(VotingRound, FiveAnswersLandOnAPermutationOfTheFirstFiveSlotsWithTheirAuthorsNames)
{
    StartPlaying();
    Open(WithOwn(cFive, own));
    // Five answers use exactly the first five entries, in the order the seeded placement gives.
    EXPECT_EQ(UsedSlots(), (std::set<int>{0, 1, 2, 3, 4}));
    const int amy = SlotOf("amy");
    ASSERT_GE(amy, 0);
    // Each entry owns three text slots from cFirstSlot + 3 * entry: the answer, then the display
    // name, and at + 2 the score. Amy at entry 2 would use slots cFirstSlot + 6 and + 7.
    EXPECT_EQ(SlotText(Display::cFirstSlot + 3 * amy), "apple pie");
    EXPECT_EQ(SlotText(Display::cFirstSlot + 3 * amy + 1), "AmyB");
    const int mine = SlotOf(own);
    ASSERT_GE(mine, 0);
    EXPECT_EQ(board->GetButton(mine)->GetShownColour(), ButtonControl::eColourOwn);
    EXPECT_EQ(SlotText(VotingUI::eSlotStatus), "Choose your favorite");
    EXPECT_EQ(SlotText(VotingUI::eSlotTitle), "Voting Round");
    rig->Steps(5);
    // The snapshot result is compared with an empty string, so any text it returns fails the test.
    EXPECT_EQ(rig->Snapshot("voting_intake"), "");
}

TEST_F(VotingRound, AnAnswerOfAnUnknownAuthorIsNotShownAndShrinksTheBoardWhileItsLastSlotIsFree)
{
    const struct
    {
        const char* name;
        Answers answers;
    } cases[] = {
        // The last slot is surely free when the unknown author comes first: four answers over slots 1-4.
        {"unknown first",
         {{"zed", "zany"}, {"amy", "apple"}, {"bob", "banana"}, {"eve", "elder"}, {"dave", "date"}}},
        // Coming last, the board keeps its five slots if the last one is taken, else shrinks to four.
        {"unknown last",
         {{"amy", "apple"}, {"bob", "banana"}, {"eve", "elder"}, {"dave", "date"}, {"zed", "zany"}}},
    };
    // Every case gets its own rig and round, so the placement starts from the same seed each time.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StartPlaying();
        Open(c.answers);
        const std::set<int> used = UsedSlots();
        EXPECT_EQ(used.size(), 4u);
        EXPECT_EQ(SlotOf("zed"), -1);
        EXPECT_TRUE(rig->Trace().Contains("Display: the answer of unknown player zed is not shown"));
        // Either branch may run, depending on where the seeded placement put the four known
        // answers; both are accepted.
        if (board->GetCount() == 4)
        {
            EXPECT_EQ(used, (std::set<int>{0, 1, 2, 3}));
        }
        else
        {
            EXPECT_EQ(board->GetCount(), 5);
        }
        EndCase();
    }
}

TEST_F(VotingRound, TheBoardShowsAtMostTheAnnouncedCountAndNeverMoreThanFourteen)
{
    // Authors repeat every four answers, so with 20 items each player has several answers.
    const char* authors[] = {"amy", "bob", "eve", "dave"};
    const struct
    {
        int announced;
        int items;
        size_t shown;
        const char* trace;
    } cases[] = {
        {20, 20, 14, "Display: 20 answers announced, the board shows 14"},
        {3, 5, 3, "Display: no free slot for the answer of"},
        {0, 3, 0, "Display: no free slot for the answer of"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.announced);
        StartPlaying();
        Answers answers;
        for (int i = 0; i < c.items; ++i)
            answers.push_back({authors[i % 4], "answer " + std::to_string(i)});
        Open(answers, c.announced);
        EXPECT_EQ(UsedSlots().size(), c.shown);
        // Every used slot lies below the announced count. For 20 the size check above is the
        // tighter bound, and for 0 no slot is used at all.
        for (int slot : UsedSlots())
            EXPECT_LT(slot, std::max(c.announced, 1));
        EXPECT_TRUE(rig->Trace().Contains(c.trace));
        if (c.shown == 0)
        {
            EXPECT_EQ(SlotText(VotingUI::eSlotStatus), "No answers to vote!");
        }
        EXPECT_FALSE(rig->Trace().Contains("Assertion Failed"));
        EXPECT_FALSE(rig->Trace().Contains("is broken"));
        EndCase();
    }
}

TEST_F(VotingRound, TheOwnAnswerAndInvalidNumbersAreRefusedAndAVoteGoesOutForAnother)
{
    StartPlaying();
    Open(WithOwn(cFive, own));
    const int mine = SlotOf(own);
    // Votes are numbered from one, so own at entry 3 is voted for with "4".
    const std::string mineNumber = std::to_string(mine + 1);

    // By command: the status line and a chat line; by click: the status line only.
    ChatCommand(mineNumber);
    EXPECT_EQ(SlotText(VotingUI::eSlotStatus), "Can't vote for yourself");
    EXPECT_EQ(screens.chat->lines, std::vector<std::string>{"Can't vote for yourself"});
    screens.chat->lines.clear();
    rig->Steps(3);
    ClickEntry(mine);
    EXPECT_EQ(SlotText(VotingUI::eSlotStatus), "Can't vote for yourself");
    EXPECT_TRUE(screens.chat->lines.empty());
    EXPECT_FALSE(board->GetButton(mine)->IsSelected());

    const struct
    {
        const char* argument;
        const char* line;
    } invalid[] = {{"abc", "Sorry, 'abc' is invalid."}, {"15", "Sorry, '15' is invalid."}};
    for (const auto& c : invalid)
    {
        screens.chat->lines.clear();
        ChatCommand(c.argument);
        EXPECT_EQ(screens.chat->lines, std::vector<std::string>{c.line}) << c.argument;
        EXPECT_EQ(SlotText(VotingUI::eSlotStatus), c.line);
    }
    // Neither the refused own vote nor the invalid numbers sent anything.
    EXPECT_TRUE(SentVotes().empty());

    // A vote by command, then a later one by click: both go out, one choice shows.
    screens.chat->lines.clear();
    const int amy = SlotOf("amy");
    const int bob = SlotOf("bob");
    ChatCommand(std::to_string(amy + 1));
    EXPECT_EQ(SentVotes(), std::vector<std::string>{"ZireZir: response vote amy 1"});
    EXPECT_EQ(screens.chat->lines, std::vector<std::string>{"Vote was accepted"});
    // A later vote replaces the earlier one: both are sent, but only the newest button stays
    // selected.
    ClickEntry(bob);
    EXPECT_EQ(SentVotes(), std::vector<std::string>{"ZireZir: response vote bob 1"});
    EXPECT_EQ(screens.chat->lines, std::vector<std::string>{"Vote was accepted"});
    EXPECT_TRUE(board->GetButton(bob)->IsSelected());
    EXPECT_FALSE(board->GetButton(amy)->IsSelected());
    EXPECT_EQ(SlotText(VotingUI::eSlotStatus), "Vote was accepted");
}

TEST_F(VotingRound, TheScoresCountUpWithTheBonusesAndANonVoterEndsAtNothingAndIsPaidNothing)
{
    // Bonuses as the ZireZir may send them: none, more than the spoken numbers, and "-1" (65535).
    for (const int bonus : {0, 12, 65535})
    {
        SCOPED_TRACE(bonus);
        StartPlaying();
        Open({{"amy", "apple"}, {"bob", "banana"}, {"eve", "elder"}});
        // 65535 is sent in its "-1" form, as the comment above gives.
        const std::string b = bonus == 65535 ? "-1" : std::to_string(bonus);
        // Amy receives both the winner's bonus and the speed bonus, so her count ends at 2 + 2 *
        // bonus. For 12 that is 26, and for 65535 it is 131072.
        rig->Say("start_scores 20000 amy " + b + " amy " + b);
        rig->Say("start_list vote_count 3");
        rig->Say("list_item vote_count 0 amy 2 1");
        rig->Say("list_item vote_count 1 bob 1 1");
        // Eve's trailing 0 marks her as the non-voter: her three votes have to count back down to
        // 0.
        rig->Say("list_item vote_count 2 eve 3 0");
        rig->Say("end_list vote_count");
        const int amy = SlotOf("amy"), bob = SlotOf("bob"), eve = SlotOf("eve");
        // Votes, the pause, the winner's and the speed bonus, the pause, the votes taken from the non-voter.
        ASSERT_TRUE(rig->StepUntil(
            [&] {
                return board->GetPhase() == Display::ePhaseIdle && board->GetEntry(eve).shown == 0 &&
                       board->GetEntry(bob).shown == 1;
            },
            600));
        EXPECT_EQ(board->GetEntry(amy).shown, 2 + 2 * bonus);
        EXPECT_EQ(SlotText(Display::cFirstSlot + 3 * amy + 2), std::to_string(2 + 2 * bonus));
        EXPECT_TRUE(rig->Trace().Contains("Display: reveal"));
        if (bonus == 12)
        {
            EXPECT_EQ(rig->Snapshot("voting_scores"), "");
        }

        // The next phase ends the screen: the payout runs to its end within the shutdown timers.
        rig->Say("start_categories 15000 10000 1 amy");
        ASSERT_TRUE(
            rig->StepUntil([&] { return ScreenClosed(); }, (3000 + 3000 + 1500) / ShowRig::cFrameMs + 20));
        // The screen closes by finishing its payout, not by the timer running out.
        EXPECT_FALSE(rig->Trace().Contains("VotingUI: Shutdown timer expired"));
        const std::vector<std::string>& list = screens.players->playerList;
        ASSERT_FALSE(list.empty());
        // The recorded list opens with the freeze and ends with the release. Amy and bob each have
        // a line, and no line begins with eve, who is paid nothing.
        EXPECT_EQ(list.front(), "freeze 1");
        EXPECT_EQ(list.back(), "freeze 0");
        EXPECT_NE(std::find(list.begin(), list.end(), "amy 0"), list.end());
        EXPECT_NE(std::find(list.begin(), list.end(), "bob 0"), list.end());
        for (const std::string& line : list)
            EXPECT_EQ(line.rfind("eve", 0), std::string::npos) << line;
        EXPECT_FALSE(rig->Trace().Contains("Assertion Failed"));
        EndCase();
    }
}

TEST_F(VotingRound, AShutdownLongAfterTheScoresEndsTheScreenAtOnce)
{
    StartPlaying();
    Open(WithOwn(cFive, own));
    rig->Say("start_scores 1000 amy 3 bob 2");
    // Steps through 8 s of frames, long past the scores' own 1000 ms.
    rig->Steps(8000 / ShowRig::cFrameMs);
    rig->Say("start_categories 15000 10000 1 amy");
    ASSERT_TRUE(rig->StepUntil([&] { return ScreenClosed(); }, 30));
    // A shutdown that arrives that late sets a one-unit timer, and its expiry ends the screen
    // within 30 frames.
    EXPECT_TRUE(rig->Trace().Contains("VotingUI: SetShutdownTimer( 1 )"));
    EXPECT_TRUE(rig->Trace().Contains("VotingUI: Shutdown timer expired"));
    EXPECT_FALSE(screen->IsActive());
}

TEST_F(VotingRound, AnUpdateOfTheBoardsArtWaitsForTheRoundsEndAndTheNextRoundShowsIt)
{
    StartPlaying();
    Open(WithOwn(cFive, own));
    // A new edition of the board's file: the same scenes in other colours.
    SrfWriter writer(2);
    writer.AddVersionText("1.0.0.2");
    writer.Add(xSrfMakeType("off4"), VotingUI::cArt, ArtSkeleton::BuildStrip(VotingUI::cArt, 800, 26000));
    const SrfWriter::Bytes bytes = writer.Build();
    // Writes the new edition into the rig's folder, where the registered update path points.
    std::ofstream(rig->Folder() + "Srf/VoteRnd.srf.upd", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ResourceService* pResources = ResourceService::Get();
    const ResourceHandle file = pResources->FindResource("VoteRnd.srf", cResTypeSrfFile);
    pResources->SetUpdateFile(file, "Srf\\VoteRnd.srf.upd");

    // The round holds the file while it plays.
    rig->Steps(10);
    // While the round holds the file, applying updates leaves the update still pending.
    pResources->ApplyPendingUpdates();
    EXPECT_EQ(pResources->GetUpdatePath(file), "Srf\\VoteRnd.srf.upd");

    // The screen's exit is its quiet point: the file is replaced before the next screen starts.
    rig->Say("start_scores 1000 amy 3 bob 2");
    rig->Say("start_categories 15000 10000 1 amy");
    ASSERT_TRUE(rig->StepUntil([&] { return !screen->IsActive(); }, 200));
    // An empty update path shows the replacement was made at the screen's exit, before
    // CategoriesUI has started.
    EXPECT_EQ(pResources->GetUpdatePath(file), "");
    EXPECT_FALSE(rig->Trace().Contains("CategoriesUI: Startup."));

    ASSERT_TRUE(rig->StepUntil([&] { return rig->Trace().Contains("CategoriesUI: Startup."); }, 60));
    // The next round loads the replaced art, and its board appears in the snapshot.
    Open(WithOwn(cFive, own));
    EXPECT_TRUE(screen->GetAnimate()->IsArtLoaded());
    EXPECT_FALSE(screen->GetAnimate()->IsSimulating());
    rig->Steps(5);
    EXPECT_EQ(rig->Snapshot("voting_updated_art"), "");
}

// The winner's bonus is the number of answers: the host says every number it has words for (all of 1 to
// 99), and one beyond them is shown without its line.
TEST_F(VotingRound, TheHostSaysTheWinnersBonusWithEveryNumberWordItHas)
{
    const struct
    {
        int bonus;
        bool said;
    } cases[] = {{12, true}, {99, true}, {120, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bonus);
        StartPlaying();
        Open({{"amy", "apple"}, {"bob", "banana"}});
        const std::string b = std::to_string(c.bonus);
        // The winner's bonus under test comes first; the speed bonus is fixed at 1.
        rig->Say("start_scores 20000 amy " + b + " amy 1");
        rig->Say("start_list vote_count 2");
        rig->Say("list_item vote_count 0 amy 2 1");
        rig->Say("list_item vote_count 1 bob 1 1");
        rig->Say("end_list vote_count");
        ASSERT_TRUE(rig->StepUntil(
            [&] {
                // Waits for both the reveal and the board's return to idle, so every spoken number
                // has played.
                return rig->Trace().Contains("Display: reveal") && board->GetPhase() == Display::ePhaseIdle;
            },
            600));
        EXPECT_FALSE(rig->Trace().Contains("is not registered")) << "a number word plays as silence";
        EXPECT_EQ(rig->Trace().Contains("is shown without its line"), !c.said);
        EXPECT_FALSE(rig->Trace().Contains("Assertion Failed"));
        EndCase();
    }
}
