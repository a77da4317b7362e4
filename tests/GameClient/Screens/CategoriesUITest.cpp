// The category choice through the whole show: who chooses, the board from the category list, the choice
// by click and by chat command, the rows the ZireZir cannot name, and the time-up.
#include "GameClient/Screens/CategoriesUI.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Text/TextStrip.h"
#include "GameClient/UI/ButtonControl.h"
#include "GameClient/UI/ProductScreenFactory.h"
#include "GameClient/UI/UIManager.h"
#include "ShowRig.h"
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The buffer starts empty, so the result is empty when there are no text strips or the slot has no
// text.
std::string SlotText(int slot)
{
    char buffer[600] = "";
    if (TextStrip* pText = AnimateService::GetTextStrips())
        pText->GetText(slot, buffer, sizeof buffer);
    return buffer;
}

// A chat box that keeps the lines the screens post to it.
class ChatBoxRecorder : public EventHandler
{
public:
    explicit ChatBoxRecorder(EventHandler* pParent) : EventHandler(pParent) { SetName("ChatBoxRecorder"); }
    int16_t Handle(Event& event) override
    {
        switch (event.GetType())
        {
        case ET_Startup:
            SetActive(1);
            PostTo(m_pParent, ET_StartupDone);
            return 0;
        case ET_Shutdown:
            SetActive(0);
            PostTo(m_pParent, ET_ShutdownDone);
            return 0;
        // Screens' own lines, and the UI manager's gate answers shown as lines from the ZireZir.
        case ET_ChatMessageLocal:
        case ET_ChatMessageIn: {
            std::string text;
            // Parameter 3 carries the line's text for both the local and the incoming chat events.
            event.GetParam(3, text);
            lines.push_back(text);
            return 0;
        }
        default:
            return EventHandler::Handle(event);
        }
    }
    std::vector<std::string> lines;
};

class ScreensWithChatRecorder : public ProductScreenFactory
{
public:
    EventHandler* CreateChatBox(EventHandler* pParent, int16_t) override
    {
        chat = new ChatBoxRecorder(pParent);
        return chat;
    }
    // This stays null until the UI creates its chat box through the factory.
    ChatBoxRecorder* chat = nullptr;
};

class CategoryChoice : public ::testing::Test
{
protected:
    // Brings the categories screen up with the list of four for the chooser given.
    void Start(const std::string& chooser)
    {
        ShowRig::Options options;
        options.skeletonArt = true;
        options.screens = &screens;
        rig = std::make_unique<ShowRig>(options);
        ASSERT_TRUE(rig->StartPlaying()) << rig->Failure();
        // Player amy is added with the display name AmyB, which is the name the waiting text uses.
        rig->Say("player add amy 0 AmyB");
        rig->Steps(3);
        // An empty chooser means this client's own nickname, which makes it the chooser.
        const std::string who = chooser.empty() ? QuorGameService::GetNickname() : chooser;
        rig->Say("start_categories 15000 10000 1 " + who);
        rig->Say("start_list category 4");
        for (const char* item : {"0 Sports", "1 Science", "2 Movies", "3 Food"})
            rig->Say(std::string("list_item category ") + item);
        rig->Say("end_list category");
        ASSERT_TRUE(rig->StepUntil(
            [&] {
                screen = dynamic_cast<CategoriesUI*>(rig->UI()->GetCurrentScreen());
                // The wait requires the board's last button and the chat recorder to be active, so
                // the clicks and commands that follow reach live controls.
                return screen && screen->IsActive() && screen->GetButton(3)->IsActive() && screens.chat &&
                       screens.chat->IsActive();
            },
            200));
        // Sent lines from the setup are discarded, so SentCategories sees only what the test
        // itself causes.
        rig->TakeSentLines();
    }

    // QUOR_DUMP_TRACE=1 shows the trace of a failed test.
    void TearDown() override
    {
        if (rig && HasFailure() && std::getenv("QUOR_DUMP_TRACE"))
            for (const std::string& line : rig->Trace().Texts())
                std::printf("%s\n", line.c_str());
    }

    void ChatCommand(const char* argument)
    {
        Event command(ET_ChatCommand);
        command.SetParam(0, static_cast<int32_t>(2));
        command.SetParam(1, argument);
        rig->UI()->Post(command);
        // Four steps give the posted command time to be handled and answered.
        rig->Steps(4);
    }

    std::vector<std::string> SentCategories()
    {
        std::vector<std::string> out;
        for (const std::string& line : rig->TakeSentLines())
            if (line.find("response category") != std::string::npos)
                out.push_back(line);
        return out;
    }

    ScreensWithChatRecorder screens;
    std::unique_ptr<ShowRig> rig;
    CategoriesUI* screen = nullptr;
};
} // namespace

TEST_F(CategoryChoice, TheChooserPicksByClickWithoutAChatLineAndByCommandWithOne)
{
    Start("");
    EXPECT_TRUE(screen->IsChooser());
    EXPECT_EQ(SlotText(CategoriesUI::eSlotTitle), "Pick a Category");
    EXPECT_EQ(SlotText(CategoriesUI::eSlotInstruction), "Please choose the next category.");
    rig->Steps(10);
    EXPECT_EQ(rig->Snapshot("categories_chooser"), "");
    // Row 2 (0-based 1) of the board, in the 800 x 600 window that centres the show.
    rig->Click(80 + 320, 60 + 169);
    rig->Steps(6);
    // A click sends the 0-based row and adds no chat line.
    EXPECT_EQ(SentCategories(), std::vector<std::string>{"ZireZir: response category 1 1"});
    EXPECT_TRUE(screens.chat->lines.empty());
    // A later choice replaces the earlier one and is sent too.
    ChatCommand("3");
    // Commands are 1-based: "3" sends row 2. They also get an acceptance line in the chat.
    EXPECT_EQ(SentCategories(), std::vector<std::string>{"ZireZir: response category 2 1"});
    EXPECT_EQ(screens.chat->lines, std::vector<std::string>{"Category was accepted"});
    EXPECT_TRUE(screen->GetButton(2)->IsSelected());
    EXPECT_FALSE(screen->GetButton(1)->IsSelected());
}

TEST_F(CategoryChoice, ACommandOutsideTheFourRowsIsRefusedInTheChatAndSendsNothing)
{
    Start("");
    // Only 1 to 4 are accepted, so "0" and "5" are refused like a non-number. Each is answered
    // with a chat line and nothing is sent.
    const struct
    {
        const char* argument;
        const char* line;
    } cases[] = {
        {"5", "Sorry, '5' is invalid."},
        {"0", "Sorry, '0' is invalid."},
        {"abc", "Sorry, 'abc' is invalid."},
    };
    for (const auto& c : cases)
    {
        screens.chat->lines.clear();
        ChatCommand(c.argument);
        EXPECT_EQ(screens.chat->lines, std::vector<std::string>{c.line}) << c.argument;
        EXPECT_TRUE(SentCategories().empty()) << c.argument;
    }
}

TEST_F(CategoryChoice, OthersReadTheChoosersDisplayNameAndCannotChoose)
{
    Start("amy");
    EXPECT_FALSE(screen->IsChooser());
    // Button 1's label shows the text of list item 1.
    EXPECT_EQ(SlotText(screen->GetButton(1)->GetLabelSlot()), "Science");
    EXPECT_EQ(SlotText(CategoriesUI::eSlotTitle), "Categories");
    EXPECT_EQ(SlotText(CategoriesUI::eSlotInstruction), "Please wait while AmyB chooses the next category.");
    rig->Steps(10);
    EXPECT_EQ(rig->Snapshot("categories_waiting"), "");
    rig->Click(80 + 320, 60 + 169);
    ChatCommand("2");
    // Neither the click nor the command sends anything for someone who is not the chooser.
    EXPECT_TRUE(SentCategories().empty());
    // The UI manager's gate answers the command instead.
    EXPECT_EQ(screens.chat->lines, std::vector<std::string>{"You can't choose a category now."});
}

TEST_F(CategoryChoice, RowsTheBoardDoesNotHaveAreIgnoredWithATraceLine)
{
    Start("");
    const struct
    {
        const char* item;
        const char* trace;
    } cases[] = {
        {"list_item category 7 Bogus", "CategoriesUI: ignored category item #7 (Bogus)"},
        {"list_item category -1 Bogus", "CategoriesUI: ignored category item #65535 (Bogus)"},
    };
    for (const auto& c : cases)
    {
        rig->Say(c.item);
        rig->Steps(3);
        EXPECT_TRUE(rig->Trace().Contains(c.trace)) << c.item;
    }
    // Out-of-range rows raise no assertion and leave the choice open.
    EXPECT_FALSE(rig->Trace().Contains("Assertion Failed"));
    EXPECT_TRUE(screen->IsChoiceOpen());
}

TEST_F(CategoryChoice, WhenTimeIsUpNoRowCanBeChosenAndTheNextRoundEndsTheScreen)
{
    Start("");
    ASSERT_TRUE(
        rig->StepUntil([&] { return SlotText(CategoriesUI::eSlotInstruction) == "Time is up!"; }, 400));
    EXPECT_FALSE(screen->IsChoiceOpen());
    for (int row = 0; row < CategoriesUI::cRows; ++row)
        EXPECT_FALSE(screen->GetButton(row)->IsEnabled()) << row;
    ChatCommand("1");
    EXPECT_TRUE(SentCategories().empty());
    // The next round's start shuts the screen, which the memory-tracking trace line confirms.
    rig->Say("start_comp_round 30000 25000 2 ABC Food");
    ASSERT_TRUE(
        rig->StepUntil([&] { return rig->Trace().Contains("Memory tracking: CategoriesUI shutdown"); }, 60));
    EXPECT_FALSE(screen->IsActive());
}
