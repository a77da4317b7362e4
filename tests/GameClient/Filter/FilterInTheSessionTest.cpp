// The product's filter in the session: installed by the factory after logon, asked only in clean rooms,
// kept over a second logon, gone with the game client's end.
#include "FakeClock.h"
#include "FilterFixture.h"
#include "GameClient/Client/ProductChildFactory.h"
#include "GameClient/Filter/LanguageFilter.h"
#include "GameClient/Game/QuorGameService.h"
#include "RoomSessionDriver.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include <memory>
#include <string>

namespace
{
std::string Objection(const char* text)
{
    char word[513] = "junk";
    EXPECT_EQ(QuorGameService::CheckLanguage(text, word, sizeof word), 1);
    return word;
}
} // namespace

TEST_F(FilterFixture, OnlyACleanRoomAsksTheLoadedFilter)
{
    FakeClock clock;
    TraceCapture trace;
    SessionRoot root;
    ProductChildFactory factory;
    ASSERT_EQ(LoadPatterns({"darn", "*heck*"}), 0);
    LanguageFilter::Unload();
    EXPECT_TRUE(factory.LoadLanguageFilter(m_resources.get(), 1000));
    ASSERT_TRUE(LanguageFilter::IsLoaded());

    auto session = std::make_unique<RoomSessionDriver>(&root);
    ASSERT_TRUE(session->JoinRoom(1));
    EXPECT_EQ(Objection("Darn it"), "Darn");
    EXPECT_EQ(Objection("what the checking"), "checking");
    EXPECT_EQ(Objection("fine words"), "");

    session = std::make_unique<RoomSessionDriver>(&root);
    ASSERT_TRUE(session->JoinRoom(0));
    for (const char* text : {"Darn it", "what the checking", "darn heck darn"})
        EXPECT_EQ(Objection(text), "") << "an adult room accepts every word: " << text;

    // A second logon (after a rejected one) keeps the list and raises nothing.
    long reports = xAssertFailureCount();
    int16_t code = xProtected([&] { EXPECT_TRUE(factory.LoadLanguageFilter(m_resources.get(), 1000)); });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(xAssertFailureCount(), reports);

    session = std::make_unique<RoomSessionDriver>(&root);
    ASSERT_TRUE(session->JoinRoom(1));
    EXPECT_EQ(Objection("darn"), "darn");
    factory.UnloadLanguageFilter();
    EXPECT_FALSE(LanguageFilter::IsLoaded());
    EXPECT_EQ(Objection("darn"), "") << "no filter is asked once it is unloaded";
}
