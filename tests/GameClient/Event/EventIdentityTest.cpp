// Identity of events (serial, copy number), their debug names and the type names.
#include "GameClient/Event/Event.h"
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{
// Builds the expected debug name, for example NameFor("ET_Timer", 7, ".1") gives "ET_Timer(7.1)".
std::string NameFor(const char* type, uint32_t serial, const char* copySuffix = "")
{
    return std::string(type) + "(" + std::to_string(serial) + copySuffix + ")";
}
} // namespace

TEST(EventIdentity, NewEventIsEmptyAndNamedByItsSerial)
{
    Event e;
    EXPECT_EQ(e.GetType(), static_cast<uint32_t>(ET_None));
    EXPECT_EQ(e.GetSource(), nullptr);
    EXPECT_EQ(e.GetPayloadUsed(), 0);
    for (int16_t i = 0; i < Event::csMaxParamCount; ++i)
        EXPECT_EQ(e.GetParamType(i), ePTNone);
    EXPECT_EQ(e.GetCopyNumber(), 0u);
    EXPECT_EQ(std::string(e.GetDebugName()), NameFor("ET_None", e.GetSerial()));
}

TEST(EventIdentity, CopiesKeepTheSerialAndCountGenerations)
{
    Event first(ET_Timer);
    Event second(ET_QuorListItem);
    // Each new event takes the next serial.
    EXPECT_EQ(second.GetSerial(), first.GetSerial() + 1);
    Event queued(second);
    Event handled;
    uint32_t before = handled.GetSerial();
    handled = queued;
    // A copy keeps the serial and counts its generation. queued, copied from second, is ".1".
    // handled, assigned from queued, is ".2".
    EXPECT_EQ(std::string(queued.GetDebugName()), NameFor("ET_QuorListItem", second.GetSerial(), ".1"));
    EXPECT_EQ(std::string(handled.GetDebugName()), NameFor("ET_QuorListItem", second.GetSerial(), ".2"));
    // Copying takes no serial of its own.
    Event next;
    // next gets before + 1, so neither the copy construction nor the assignment used up a serial.
    EXPECT_EQ(next.GetSerial(), before + 1);
    // Self-assignment changes nothing.
    Event& alias = handled;
    // Assigning an event to itself must leave the copy number at 2.
    handled = alias;
    EXPECT_EQ(handled.GetCopyNumber(), 2u);
}

TEST(EventIdentity, SetTypeKeepsParametersResetClearsThem)
{
    Event e(ET_ChooseGameRoom);
    e.SetParam(0, "room");
    Event copy(e);
    uint32_t serial = copy.GetSerial();
    // SetType takes a fresh serial and resets the copy number to 0, but the parameters stay.
    copy.SetType(ET_Startup);
    EXPECT_GT(copy.GetSerial(), serial);
    EXPECT_EQ(copy.GetCopyNumber(), 0u);
    EXPECT_EQ(std::string(copy.GetDebugName()), NameFor("ET_Startup", copy.GetSerial()));
    std::string text;
    copy.GetParam(0, text);
    EXPECT_EQ(text, "room");

    uint32_t beforeReset = copy.GetSerial();
    // Reset also takes a fresh serial, and it clears the type, the parameter tags and the payload.
    copy.Reset();
    EXPECT_GT(copy.GetSerial(), beforeReset);
    EXPECT_EQ(copy.GetType(), static_cast<uint32_t>(ET_None));
    EXPECT_EQ(copy.GetParamType(0), ePTNone);
    EXPECT_EQ(copy.GetPayloadUsed(), 0);
}

TEST(EventIdentity, TypeNamesFollowTheCatalogue)
{
    struct Case
    {
        uint32_t type;
        const char* name;
    } cases[] = {
        {0, "ET_None"},
        {16, "ET_IdleStopHandlingEvents"},
        {31, "ET_Timer"},
        {57, "ET_ListUserScrollDown"},
        {58, "58"}, // the scrolling types have no name in the table
        {62, "62"},
        {64, "64"},
        {65, "ET_AnimateDone"},
        {76, "ET_BackgroundCategoryShutdownDone"},
        {138, "ET_QuorListItem"},
        {139, "139"},
        {140, "140"},
        {141, "ET_QuorListEnd"},
        {147, "147"},
        {148, "148"},
        {149, "ET_ChatMessageIn"},
        {150, "150"},
        {175, "ET_GameRoomChoosen"},
        {183, "183"},
        {184, "ET_PlaySponsorAd"},
        {188, "ET_ProgressShutdown"},
        {189, "189"},
        {4000000000u, "4000000000"},
    };
    // Types without a name in the table come back as their decimal number, and so do values beyond
    // the table.
    for (const Case& c : cases)
        EXPECT_STREQ(EventTypeName(c.type), c.name) << c.type;
    int named = 0;
    // Counts the types below cEventTypeCount whose name begins with "ET_". 176 of them must be
    // named.
    for (uint32_t t = 0; t < cEventTypeCount; ++t)
        named += std::string(EventTypeName(t)).rfind("ET_", 0) == 0;
    EXPECT_EQ(named, 189 - 13);

    // ET_Undefined stands for the event's own type.
    Event e(ET_MouseMove);
    EXPECT_STREQ(e.GetTypeName(), "ET_MouseMove");
    EXPECT_STREQ(e.GetTypeName(ET_Key), "ET_Key");
}

TEST(EventIdentity, LongNamesAreKeptAndNumbersFitTheNameField)
{
    Event e(ET_BackgroundCategoryShutdownDone);
    EXPECT_EQ(std::string(e.GetDebugName()), NameFor("ET_BackgroundCategoryShutdownDone", e.GetSerial()));
    // Many generations of copies never overrun the 52-character field.
    Event a(ET_BackgroundCategoryShutdownDone), b;
    // Each round adds two generations, so 1000 rounds end at copy number 2000, ".2000". The name
    // must still be shorter than csNameSize.
    for (int i = 0; i < 1000; ++i)
    {
        b = a;
        a = b;
    }
    EXPECT_LT(std::strlen(a.GetDebugName()), static_cast<size_t>(Event::csNameSize));
    EXPECT_EQ(std::string(a.GetDebugName()),
              NameFor("ET_BackgroundCategoryShutdownDone", a.GetSerial(), ".2000"));
}

TEST(EventIdentity, LiveCountFollowsConstructionAndDestruction)
{
    long before = Event::GetLiveCount();
    {
        Event a;
        // The copy counts as a live event just as the default-constructed one does.
        Event b(a);
        EXPECT_EQ(Event::GetLiveCount(), before + 2);
    }
    EXPECT_EQ(Event::GetLiveCount(), before);
}
