// Dialogs: init and command callbacks, scripted answers in non-interactive runs, item texts bounded,
// modeless registration and timers driven by the loop.
#include "FakeClock.h"
#include "XPlat/Linux/xLoopPoll.h"
#include "XPlat/X/xDialog.h"
#include "XPlat/X/xGripe.h"
#include <gtest/gtest.h>
#include <string>

namespace
{
const xControlSpec cControls[] = {
    {101, eCtlEdit, 10, 10, 120, 20, "", 8},
    {102, eCtlCheck, 10, 40, 120, 20, "Repeat", 0},
    {103, eCtlProgress, 10, 70, 200, 16, "", 0},
    {xIDOK, eCtlDefButton, 10, 100, 80, 24, "OK", 0},
    {xIDCANCEL, eCtlButton, 100, 100, 80, 24, "Cancel", 0},
};

// Records every callback so tests can count them: inits counts OnInit calls, commands keeps ids in
// arrival order, and timers adds up the ids of fired timers, so timer 5 firing twice reads as 10.
class CountDialog : public xDialog
{
public:
    CountDialog() : xDialog("Count", 300, 160, cControls, 5) {}
    // The 13-character text is longer than the edit field's limit of 8 from the control table, so
    // the tests can see it cut to "01234567".
    bool OnInit() override
    {
        ++inits;
        SetCheck(102, true);
        SetItemText(101, "0123456789abc");
        return true;
    }
    // The id is recorded before the base handling runs; the tests rely on that base handling to
    // end the dialog when OK or Cancel is pressed.
    void OnCommand(int id) override
    {
        commands.push_back(id);
        xDialog::OnCommand(id);
    }
    void OnTimer(int id) override { timers += id; }
    int inits = 0;
    int timers = 0;
    std::vector<int> commands;
};
} // namespace

// With no script set, DoModal is expected to run OnInit exactly once and then end with the default
// button's id, leaving the check box and edit text that OnInit wrote readable afterwards.
TEST(Dialogs, NonInteractiveModalPressesTheDefaultButtonAfterInit)
{
    CountDialog dialog;
    EXPECT_EQ(dialog.DoModal(), xIDOK);
    EXPECT_EQ(dialog.inits, 1);
    EXPECT_TRUE(dialog.GetCheck(102));
    char text[64];
    // The edit field keeps at most its 8 characters.
    EXPECT_EQ(dialog.GetItemText(101, text, sizeof text), 8u);
    EXPECT_STREQ(text, "01234567");
    // A buffer of 4 holds three characters and the terminator, so the returned count is 3, not the
    // field's 8.
    EXPECT_EQ(dialog.GetItemText(101, text, 4), 3u);
    EXPECT_STREQ(text, "012");
}

TEST(Dialogs, ScriptFillsFieldsAndPressesButtons)
{
    // The script runs against the open dialog in place of a user: SetItemText adds no command,
    // Press(102) flips the box that OnInit checked, and Press(xIDCANCEL) makes DoModal return
    // xIDCANCEL.
    xDialogSetScript(
        [](xDialog* d, void*) {
            d->SetItemText(101, "42");
            d->Press(102);
            d->Press(xIDCANCEL);
        },
        nullptr);
    CountDialog dialog;
    EXPECT_EQ(dialog.DoModal(), xIDCANCEL);
    // The script stays installed until cleared, so it is reset here before any later dialog would
    // run it.
    xDialogSetScript(nullptr, nullptr);
    EXPECT_FALSE(dialog.GetCheck(102));
    EXPECT_EQ(dialog.commands, (std::vector<int>{102, xIDCANCEL}));
}

TEST(Dialogs, ModelessDialogRegistersAndItsTimersFireFromTheLoop)
{
    FakeClock clock;
    CountDialog dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    // Creating a modeless dialog records its window in the module's modelessDialog slot; closing
    // it with OK clears the slot back to 0.
    EXPECT_EQ(xModuleGet().modelessDialog, dialog.Window());
    dialog.SetTimer(5, 100);
    // No time has passed since SetTimer, so the 100 ms period is not yet due.
    xPollRun(0);
    EXPECT_EQ(dialog.timers, 0);
    clock.Advance(100);
    xPollRun(0);
    EXPECT_EQ(dialog.timers, 5);
    clock.Advance(250);
    // 250 ms later only one firing is added (5 to 10, not 15): missed periods are skipped rather
    // than caught up.
    xPollRun(0);
    EXPECT_EQ(dialog.timers, 10);
    dialog.KillTimer(5);
    clock.Advance(1000);
    xPollRun(0);
    // After KillTimer, even a full second of time adds nothing.
    EXPECT_EQ(dialog.timers, 10);
    dialog.Press(xIDOK);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(xModuleGet().modelessDialog, 0u);
}

TEST(Dialogs, TimersKeepTheirPeriodWithoutDriftAndSkipMissedPeriods)
{
    FakeClock clock(0);
    CountDialog dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    dialog.SetTimer(1, 100);
    // The loop checks every 7 ms: firing late must not push the later firings back.
    for (int i = 0; i < 1430; ++i)
    {
        // 1430 steps of 7 ms end at 10010; the due times 100, 200, ..., 10000 give exactly 100
        // firings, each seen at the first step at or past it (100 is seen at 105).
        clock.Advance(7);
        xPollRun(0);
    }
    EXPECT_EQ(clock.Now(), 10010u);
    EXPECT_EQ(dialog.timers, 100);
    // A stall of 550 ms fires once; the next firing keeps to the 100 ms grid (10100, 10200, ...).
    clock.Set(10560);
    xPollRun(0);
    // The poll at 10560 finds 10100 through 10500 overdue and fires once; the next due time stays
    // on the grid at 10600.
    EXPECT_EQ(dialog.timers, 101);
    clock.Set(10599);
    xPollRun(0);
    EXPECT_EQ(dialog.timers, 101);
    clock.Set(10600);
    xPollRun(0);
    EXPECT_EQ(dialog.timers, 102);
    dialog.Press(xIDOK);
}

TEST(Dialogs, ATimerMayDeleteAnotherDialogWhoseTimerIsDueToo)
{
    // Both dialogs' timers come due in the same xPollRun, so the loop has to cope with the second
    // dialog being deleted by the first one's OnTimer while its own timer is still pending.
    class Closer : public CountDialog
    {
    public:
        void OnTimer(int) override
        {
            delete victim;
            victim = nullptr;
        }
        CountDialog* victim = nullptr;
    };
    FakeClock clock(0);
    Closer closer;
    ASSERT_TRUE(closer.CreateModeless());
    // The victim is created with new and is owned by closer's OnTimer, which deletes it and clears
    // the pointer that the test then checks.
    closer.victim = new CountDialog;
    ASSERT_TRUE(closer.victim->CreateModeless());
    closer.SetTimer(1, 100);
    closer.victim->SetTimer(1, 100);
    clock.Advance(100);
    xPollRun(0);
    EXPECT_EQ(closer.victim, nullptr);
    closer.Press(xIDOK);
}

TEST(Dialogs, ListsCombosRadioGroupsFocusAndVisibility)
{
    const xControlSpec controls[] = {
        {201, eCtlCombo, 10, 10, 150, 20, "", 12},       {202, eCtlList, 10, 40, 150, 20, "", 0},
        {203, eCtlRadio, 10, 70, 60, 20, "Home", 0},     {204, eCtlRadio, 80, 70, 60, 20, "Work", 0},
        {205, eCtlRadio, 150, 70, 60, 20, "School", 0},  {206, eCtlPicture, 200, 10, 64, 64, "", 0},
        {xIDOK, eCtlDefButton, 10, 100, 80, 24, "OK", 0}};
    // OnCommand only records and never calls the base, so no button here can close the dialog;
    // Destroy ends it at the end.
    struct Recorder : xDialog
    {
        explicit Recorder(const xControlSpec* c) : xDialog("Lists", 300, 160, c, 7) {}
        void OnCommand(int id) override { commands.push_back(id); }
        std::vector<int> commands;
    } dialog(controls);
    ASSERT_TRUE(dialog.CreateModeless());
    EXPECT_EQ(dialog.GetFocus(), 201) << "focus starts on the first field";
    const char* const names[] = {"Ann", "Bobby"};
    // SetItems and AddItem produce no command; inserting "Carol" at 0 makes the list Carol, Ann,
    // Bobby, so Choose(201, 2) picks "Bobby".
    dialog.SetItems(201, names, 2);
    EXPECT_EQ(dialog.AddItem(201, "Carol", 0), 0);
    EXPECT_EQ(dialog.GetItemCount(201), 3);
    dialog.Choose(201, 2);
    char text[32];
    dialog.GetItemText(201, text, sizeof text);
    EXPECT_STREQ(text, "Bobby");
    EXPECT_EQ(dialog.GetSelection(201), 2);
    dialog.Type(201, "Dave");
    EXPECT_EQ(dialog.GetSelection(201), -1) << "typing leaves the list";
    // SetItemAt replaces Carol with Cara, RemoveItem(0) then leaves Ann first, and an index past
    // the end (9) reads as an empty string.
    dialog.SetItemAt(201, 0, "Cara");
    EXPECT_STREQ(dialog.GetItemAt(201, 0), "Cara");
    dialog.RemoveItem(201, 0);
    EXPECT_STREQ(dialog.GetItemAt(201, 0), "Ann");
    EXPECT_STREQ(dialog.GetItemAt(201, 9), "");

    const char* const sexes[] = {"Select", "Male", "Female"};
    dialog.SetItems(202, sexes, 3);
    EXPECT_EQ(dialog.GetSelection(202), -1);
    // The list has 3 items, so index 7 is refused and the selection stays -1, the value a freshly
    // filled list starts with.
    dialog.SetSelection(202, 7);
    EXPECT_EQ(dialog.GetSelection(202), -1) << "out of range selects nothing";
    dialog.Choose(202, 2);
    EXPECT_EQ(dialog.GetSelection(202), 2);

    dialog.Press(204);
    dialog.Press(205);
    EXPECT_FALSE(dialog.GetCheck(203));
    EXPECT_FALSE(dialog.GetCheck(204));
    EXPECT_TRUE(dialog.GetCheck(205));
    // Only user-like actions give commands: Choose and Type on 201, Choose on 202, and the two
    // radio presses, while SetItems, AddItem, SetSelection, SetItemAt and RemoveItem add none.
    EXPECT_EQ(dialog.commands, (std::vector<int>{201, 201, 202, 204, 205}));

    dialog.SetFocus(202);
    EXPECT_EQ(dialog.GetFocus(), 202);
    // Hiding the dialog keeps it open; only Destroy or a closing button ends it.
    dialog.SetVisible(false);
    EXPECT_FALSE(dialog.IsVisible());
    EXPECT_TRUE(dialog.IsOpen());
    dialog.SetVisible(true);
    EXPECT_TRUE(dialog.IsVisible());
    dialog.Destroy();
}
