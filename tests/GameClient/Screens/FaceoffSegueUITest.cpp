// The face-off announcement through the whole show: its texts, the phrase the ZireZir's selector picks,
// the names shown as the host speaks them, and the exit.
#include "GameClient/Screens/FaceoffSegueUI.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Text/TextStrip.h"
#include "GameClient/UI/UIManager.h"
#include "ShowRig.h"
#include <gtest/gtest.h>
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
} // namespace

// Each case builds its own rig. A selector value of 0 with a voter picks the first phrase, and 2
// with a player picks the second.
TEST(FaceoffSegue, TheSelectorPicksThePhraseAndTheNamesComeAsTheHostSpeaksThem)
{
    const struct
    {
        const char* message;
        int32_t phrase;
    } cases[] = {
        {"start_faceoff faceoff_voter 6000 0 amy bob", FaceoffSegueUI::cPhraseFirst},
        {"start_faceoff faceoff_player 6000 2 amy bob", FaceoffSegueUI::cPhraseSecond},
    };
    for (const auto& c : cases)
    {
        ShowRig::Options options;
        options.skeletonArt = true;
        ShowRig rig(options);
        ASSERT_TRUE(rig.StartPlaying()) << rig.Failure();
        // Adding amy and bob first supplies the display names AmyB and BobC that the name slots
        // later show.
        rig.Say("player add amy 0 AmyB");
        rig.Say("player add bob 0 BobC");
        rig.Steps(4);
        rig.Say(c.message);
        FaceoffSegueUI* screen = nullptr;
        ASSERT_TRUE(rig.StepUntil(
            [&] {
                screen = dynamic_cast<FaceoffSegueUI*>(rig.UI()->GetCurrentScreen());
                return screen && screen->IsActive();
            },
            60))
            << c.message;
        EXPECT_EQ(SlotText(FaceoffSegueUI::eSlotLead), "It's Time For");
        EXPECT_EQ(SlotText(FaceoffSegueUI::eSlotTitle), "Face-Off");
        EXPECT_EQ(SlotText(FaceoffSegueUI::eSlotFirstName), "");
        // The name slots start empty.
        EXPECT_EQ(screen->GetPhrase(), c.phrase) << c.message;
        // The voice part that names the players: its start shows the first, its end the second.
        Event part(ET_HostVoiceSoundStart);
        part.SetParam(0, FaceoffSegueUI::cPartNames);
        screen->Handle(part);
        EXPECT_EQ(SlotText(FaceoffSegueUI::eSlotFirstName), "AmyB");
        EXPECT_EQ(SlotText(FaceoffSegueUI::eSlotSecondName), "");
        part.SetType(ET_HostVoiceSoundDone);
        screen->Handle(part);
        EXPECT_EQ(SlotText(FaceoffSegueUI::eSlotSecondName), "BobC");
        rig.Steps(5);
        // Only the first case is compared against the stored snapshot.
        if (c.phrase == FaceoffSegueUI::cPhraseFirst)
        {
            EXPECT_EQ(rig.Snapshot("faceoff_segue"), "");
        }
        // The rules message ends the announcement. Close returning 0 means no objects were left
        // behind.
        rig.Say("start_rules faceoff_voter 8000");
        ASSERT_TRUE(rig.StepUntil(
            [&] { return rig.Trace().Contains("Memory tracking: FaceoffSegueUI shutdown"); }, 60));
        EXPECT_EQ(rig.Close(), 0) << "objects left behind";
        EXPECT_TRUE(rig.Trace().Contains("FaceoffSegueUI: Shutdown."));
    }
}
