// The edit field: its scenes open and close it, the key table, the 256-character line with the refusal
// sound, clearing as the only SetText, focus and the caret.
#include "GameClient/UI/EditControl.h"
#include "ControlRig.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Input/KeyboardService.h"
#include "GameClient/Text/TextStrip.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include <string>

namespace
{
constexpr int32_t cEditArt = 24100;
constexpr int cEditSlot = 7; // box 700
// The edit art's scenes for the background, closing and opening, in Init's order.
constexpr int16_t cBackground = 1, cClosing = 3, cOpening = 5;
} // namespace

class EditControlTest : public ControlRig
{
protected:
    // The field is made after the rig has started, as a child of the recorder, and is left
    // unstarted.
    void SetUp() override
    {
        ControlRig::SetUp();
        m_edit = xNew EditControl(m_pOwner);
        m_edit->Init(cEditSlot, cEditArt, cBackground, cClosing, cOpening, 0, 5, EditControl::eCaretBlink);
    }
    // An ASSERT inside a void helper returns only from the helper, so a test calling Open goes on
    // after a failed open.
    void Open()
    {
        m_pOwner->PostTo(m_edit, ET_Startup);
        ASSERT_TRUE(StepUntil([&] { return m_pOwner->Has("ET_StartupDone"); }));
        ASSERT_TRUE(m_edit->IsOpen());
    }
    // SendTo is handled at once, so the line and caret change before Key returns, with no
    // stepping.
    void Key(int16_t code)
    {
        Event key(ET_Key);
        key.SetParam(0, code);
        m_pOwner->SendTo(m_edit, key);
    }
    void Type(const std::string& text)
    {
        // Going through unsigned char turns a byte above 127 into a positive code rather than a
        // negative one.
        for (char c : text)
            Key(static_cast<int16_t>(static_cast<unsigned char>(c)));
    }
    std::string Text() const
    {
        // One more than the longest line, for the terminator.
        char buffer[EditControl::cMaxLength + 1];
        m_edit->GetText(buffer, sizeof buffer);
        return buffer;
    }
    std::string SlotText() const
    {
        // Zeroed and read with one byte to spare, so the text stays terminated whatever the slot
        // holds.
        char buffer[300] = {};
        AnimateService::GetTextStrips()->GetText(cEditSlot, buffer, sizeof buffer - 1);
        return buffer;
    }
    EditControl* m_edit = nullptr;
};

TEST_F(EditControlTest, OpensOnItsScenesAndClosesWhenTheClosingSceneEnds)
{
    TraceCapture trace;
    m_pOwner->PostTo(m_edit, ET_Startup);
    Step();
    EXPECT_TRUE(m_edit->IsActive());
    EXPECT_FALSE(m_edit->IsOpen()); // the background holds first, then the opening scene
    // Sent while the opening is still running.
    Key('a');
    ASSERT_TRUE(StepUntil([&] { return m_pOwner->Has("ET_StartupDone"); }));
    EXPECT_EQ(Text(), ""); // keys before the opening ends are passed on but not taken
    EXPECT_EQ(m_pOwner->Count("ET_Key 97"), 1);
    EXPECT_TRUE(trace.Contains("EditControl: Startup"));
    m_pOwner->PostTo(m_edit, ET_Shutdown);
    ASSERT_TRUE(StepUntil([&] { return m_pOwner->Has("ET_ShutdownDone"); }));
    EXPECT_FALSE(m_edit->IsActive());
    EXPECT_FALSE(m_edit->IsOpen());
    EXPECT_TRUE(trace.Contains("EditControl: Shutdown"));
    EXPECT_FALSE(trace.Contains("SIMUTALE"));
}

TEST_F(EditControlTest, OpeningWithSoundWaitsForEffectFiveToStart)
{
    m_edit->SetOpenWithSound(true);
    // Sent, not posted, so the opening sound is already queued when LastEffect runs, before any
    // frame passes.
    m_pOwner->SendTo(m_edit, ET_Startup);
    const EffectPlay open = LastEffect();
    EXPECT_EQ(open.effect, 5);
    EXPECT_EQ(open.channel, 3);
    // The background scene waits for the sound instead of starting together with the startup.
    EXPECT_FALSE(m_edit->GetAnimate()->IsChannelActive(EditControl::eChannelBackground));
    ASSERT_TRUE(StepUntil([&] { return m_pOwner->Has("ET_StartupDone"); }));
    EXPECT_TRUE(m_edit->IsOpen());
}

TEST_F(EditControlTest, KeysEditTheLineAtTheCaret)
{
    Open();
    struct Case
    {
        const char* typed;
        std::vector<int16_t> keys;
        const char* text;
        int caret;
    } cases[] = {
        {"abc", {}, "abc", 3},
        {"abc", {18, 18, 'X'}, "aXbc", 2},
        {"abc", {24, 23}, "bc", 0},
        {"abc", {18, 8}, "ac", 1},
        {"abc", {24, 8}, "abc", 0},
        {"abc", {25, 23}, "abc", 3},
        {"abc", {19}, "abc", 3},
        {"abc", {24, 19, 19}, "abc", 2},
        {"abc", {24, 18}, "abc", 0},
        {"ab", {24, 25, 'c'}, "abc", 3},
        // 0x7F is how the caret is drawn: never part of the line; nor are control codes.
        {"a", {127, 31, 0, 7, '~', ' '}, "a~ ", 3},
    };
    // From the table: 18 moves the caret one left and 19 one right, 24 to the start and 25 to the
    // end, 23 deletes the character at the caret and 8 the one before it, and neither end can be
    // passed; "abc" then 18, 8 leaves the caret at 2, removes 'b' and ends at 1.
    for (const Case& c : cases)
    {
        // Clearing with a null text resets the line and caret, and the recorded events are
        // dropped, so only this case's keys are counted.
        m_edit->SetText(nullptr);
        m_pOwner->m_events.clear();
        Type(c.typed);
        for (int16_t k : c.keys)
            Key(k);
        EXPECT_EQ(Text(), c.text) << c.typed;
        EXPECT_EQ(m_edit->GetCaret(), c.caret) << c.typed;
        EXPECT_EQ(m_edit->GetLength(), static_cast<int>(std::string(c.text).size()));
        // Every key goes on to the owner.
        EXPECT_EQ(m_pOwner->m_events.size(), std::string(c.typed).size() + c.keys.size()) << c.typed;
    }
}

TEST_F(EditControlTest, TheLineHolds256CharactersAndRefusesTheNextWithEffect19)
{
    // Clicks must be switched on before typing for each accepted key to sound.
    m_edit->SetKeyClicks(true);
    Open();
    MarkEffects();
    Type(std::string(EditControl::cMaxLength, 'x'));
    EXPECT_EQ(m_edit->GetLength(), EditControl::cMaxLength);
    // Each accepted key clicks with effect 9 on channel 1.
    EXPECT_EQ(LastEffect().effect, 9);
    EXPECT_EQ(LastEffect().channel, 1);
    // The caret goes to the start, so the refused key would have been an insert, not an append.
    Key(24);
    Key('y');
    EXPECT_EQ(m_edit->GetLength(), EditControl::cMaxLength);
    EXPECT_EQ(Text(), std::string(EditControl::cMaxLength, 'x'));
    // A refused key sounds effect 19 instead of the click.
    EXPECT_EQ(LastEffect().effect, 19);
    // The whole line reached the text slot.
    EXPECT_EQ(SlotText().size(), static_cast<size_t>(EditControl::cMaxLength));
    char small[4];
    // A buffer that is too small takes as many characters as fit with the terminator, 3 in 4
    // bytes, and returns the count copied.
    EXPECT_EQ(m_edit->GetText(small, sizeof small), 3);
    EXPECT_STREQ(small, "xxx");
}

TEST_F(EditControlTest, WithoutKeyClicksTypingIsSilent)
{
    Open();
    MarkEffects();
    Type("quiet");
    EXPECT_EQ(LastEffect().effect, 0);
}

TEST_F(EditControlTest, SetTextOnlyClears)
{
    Open();
    Type("keep");
    const long before = xAssertFailureCount();
    TraceCapture trace;
    // Any other text is reported as one assert failure with a trace line and leaves the line
    // unchanged; only an empty or null text clears it.
    m_edit->SetText("other");
    EXPECT_EQ(xAssertFailureCount(), before + 1);
    EXPECT_TRUE(trace.Contains("ERROR: EditControl::SetText() code not written yet."));
    EXPECT_EQ(Text(), "keep");
    m_edit->SetText("");
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(m_edit->GetCaret(), 0);
}

TEST_F(EditControlTest, FocusBlinksTheCaretMarkAndDisableStopsIt)
{
    TraceCapture trace;
    Open();
    Type("abc");
    Key(18);
    // The mark 0x7F is inserted at the caret, after "ab", while the field has focus.
    m_pOwner->SendTo(m_edit, ET_KeySetFocus);
    EXPECT_TRUE(m_edit->HasFocus());
    EXPECT_TRUE(trace.Contains("EditControl: Got keyboard focus."));
    EXPECT_EQ(SlotText(), std::string("ab\x7F") + "c");
    // Half a blink period off, half on.
    const int half = EditControl::cCaretBlinkMs / 2 / csFrameMs;
    // Just short of the half period the mark still shows; StepUntil then allows 3 frames for it to
    // vanish, which absorbs the rounding of the period into whole frames.
    Step(half - 1);
    EXPECT_EQ(SlotText(), std::string("ab\x7F") + "c");
    EXPECT_TRUE(StepUntil([&] { return SlotText() == "abc"; }, 3));
    // The hidden half is checked the same way before the mark returns.
    Step(half - 2);
    EXPECT_EQ(SlotText(), "abc");
    EXPECT_TRUE(StepUntil([&] { return SlotText() != "abc"; }, 3));
    EXPECT_EQ(SlotText(), std::string("ab\x7F") + "c");
    EXPECT_EQ(Snapshot("edit_caret", 30, 380, 610, 450), "");
    // Disabling removes the mark and ignores keys, and enabling puts the mark back at the same
    // caret.
    m_pOwner->SendTo(m_edit, ET_Disable);
    EXPECT_TRUE(trace.Contains("EditControl: Disabled."));
    EXPECT_EQ(SlotText(), "abc");
    Key('z');
    EXPECT_EQ(Text(), "abc");
    m_pOwner->SendTo(m_edit, ET_Enable);
    EXPECT_EQ(SlotText(), std::string("ab\x7F") + "c");
    m_pOwner->SendTo(m_edit, ET_ShutdownQuick);
    // The quick shutdown's answer arrives after one frame.
    Step();
    EXPECT_TRUE(m_pOwner->Has("ET_ShutdownDone"));
    EXPECT_FALSE(m_edit->IsActive());
}

TEST_F(EditControlTest, ChangingFocusAlternatesBetweenTwoOpenFields)
{
    Open();
    auto* second = xNew EditControl(m_pOwner);
    // The second field uses the next slot and a steady caret.
    second->Init(cEditSlot + 1, cEditArt, cBackground, cClosing, cOpening, 0, 5, EditControl::eCaretSteady);
    m_pOwner->PostTo(second, ET_Startup);
    ASSERT_TRUE(StepUntil([&] { return second->IsOpen(); }));
    m_pOwner->SendTo(m_edit, ET_KeySetFocus);
    EXPECT_TRUE(m_edit->HasFocus());
    // Changing focus hands it to the other open field.
    m_pOwner->SendTo(m_edit, ET_KeyChangeFocus);
    EXPECT_FALSE(m_edit->HasFocus());
    EXPECT_TRUE(second->HasFocus());
    // Typed keys reach the holder through the keyboard master.
    Event key(ET_Key);
    key.SetParam(0, int16_t{'k'});
    // The key goes to the keyboard master rather than to a field, and changes only the focus
    // holder's line.
    m_pOwner->SendTo(m_pKeys, key);
    char text[8];
    second->GetText(text, sizeof text);
    EXPECT_STREQ(text, "k");
    EXPECT_EQ(m_edit->GetLength(), 0);
    m_pOwner->SendTo(second, ET_KeyChangeFocus);
    EXPECT_TRUE(m_edit->HasFocus());
    // A closed field drops out of the round.
    m_pOwner->SendTo(second, ET_ShutdownQuick);
    // With the second field shut, changing focus finds no other open field and keeps focus on the
    // first.
    m_pOwner->SendTo(m_edit, ET_KeyChangeFocus);
    EXPECT_TRUE(m_edit->HasFocus());
}
