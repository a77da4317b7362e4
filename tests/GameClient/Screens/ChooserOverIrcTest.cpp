// The room chooser over a real IRC server: the program logs its player on, its session joins the game list
// channel on ngircd, where a scripted list ZireZir serves the rooms and answers searches; the player picks a
// room by keys, the session leaves the list channel and joins the chosen room's channel, where a second
// scripted ZireZir asks for the logon. What the client says is what the two ZireZirs receive.
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Client/GameClient.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Screens/ChooseGameRoomUI.h"
#include "GameClient/Text/TextStrip.h"
#include "GameClient/UI/ButtonControl.h"
#include "GameClient/UI/EditControl.h"
#include "GameClient/UI/ListControl.h"
#include "GameClient/UI/UIManager.h"
#include "Ngircd.h"
#include "ShowRig.h"
#include "ZireZirPeer.h"
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
class ChooserOverIrc : public ::testing::Test
{
protected:
    // Steps the show and both ZireZirs until done(), each step waiting a little for the sockets.
    bool Run(const std::function<bool()>& done, int maxSteps = 300)
    {
        for (int i = 0; i < maxSteps; ++i)
        {
            if (done())
                return true;
            rig->StepWithNetwork(5);
            list.Pump();
            room.Pump();
        }
        return done();
    }

    std::string Client() const { return QuorGameService::GetNickname(); }

    // A usage record's session seconds (its fifth field) depend on how fast the machine runs the test.
    static std::string WithoutSeconds(std::string text)
    {
        if (text.rfind("command log_string \"QRM,", 0) != 0)
            return text;
        size_t field = text.find('"') + 1;
        for (int comma = 0; comma < 4 && field != 0; ++comma)
            field = text.find(',', field) + 1;
        const size_t end = text.find_first_of(",\"", field);
        if (field != 0 && end != std::string::npos)
            text.replace(field, end - field, "s");
        return text;
    }

    // "JOIN #x", "PART #x" or "PRIVMSG <text>": what the program sent that reached a ZireZir.
    std::vector<std::string> FromClient(const ZireZirPeer& peer) const
    {
        std::vector<std::string> out;
        for (const ZireZirPeer::Line& line : peer.Lines())
        {
            if (line.from != Client())
                continue;
            if (line.command == "PRIVMSG")
                out.push_back(line.target == peer.Nickname()
                                  ? "PRIVMSG " + WithoutSeconds(line.text)
                                  : "PRIVMSG " + line.target + " " + WithoutSeconds(line.text));
            else if (line.command == "JOIN" || line.command == "PART")
                out.push_back(line.command + " " + (line.target.empty() ? line.text : line.target));
        }
        return out;
    }

    bool Received(const ZireZirPeer& peer, const std::string& what) const
    {
        for (const std::string& line : FromClient(peer))
            if (line == what)
                return true;
        return false;
    }

    // A text slot of the chooser's art: 114 the find page's message line, 109 the found friend's room.
    static std::string Slot(int slot)
    {
        char text[256] = "";
        if (TextStrip* strips = AnimateService::GetTextStrips())
            strips->GetText(slot, text, static_cast<int>(sizeof text));
        return text;
    }

    ChooseGameRoomUI* Chooser() const
    {
        UIManager* ui = rig->UI();
        return ui ? static_cast<ChooseGameRoomUI*>(ui->GetScreen(eScreenRoomChooser)) : nullptr;
    }

    // A room line of the list ZireZir: every room is on this server; the room ZireZir is in "barn".
    std::string RoomItem(const char* name, const char* channel, const char* status, int players) const
    {
        return std::string("list_item bot 0 ") + name + " \"\" 127.0.0.1 " + std::to_string(server.Port()) +
               " \"\" " + channel + " \"\" " + room.Nickname() + " 1 " + status + " " +
               std::to_string(players) + " 4 0";
    }

    void TearDown() override
    {
        if (rig && HasFailure() && std::getenv("QUOR_DUMP_TRACE"))
            for (const std::string& line : rig->Trace().Texts())
                std::printf("%s\n", line.c_str());
    }

    Ngircd server;
    ZireZirPeer list{"ListZir"};
    ZireZirPeer room{ShowRig::cZireZir};
    std::unique_ptr<ShowRig> rig;
};
} // namespace

TEST_F(ChooserOverIrc, ARoomChosenFromTheServedListIsJoined)
{
    ASSERT_TRUE(server.Start()) << server.Error();
    ASSERT_TRUE(list.Connect(server.Port()));
    ASSERT_TRUE(list.Join("quorlist"));
    ASSERT_TRUE(room.Connect(server.Port()));
    ASSERT_TRUE(room.Join("barn"));
    ShowRig::Options options;
    options.skeletonArt = true;
    options.ircPort = server.Port();
    options.listChannel = "quorlist";
    options.listBot = list.Nickname();
    rig = std::make_unique<ShowRig>(options);
    ASSERT_TRUE(rig->StartSession()) << rig->Failure();

    // The chooser's session joins the list channel and logs on to the list ZireZir.
    ASSERT_TRUE(Run([&] { return Received(list, "JOIN #quorlist"); })) << "the list channel was not joined";
    ASSERT_TRUE(Run([&] { return QuorGameService::GetState() == 5; }));
    list.Say(Client(), "logon_now 1234 hello");
    ASSERT_TRUE(Run([&] { return !list.PrivateTexts().empty(); }));
    list.Say(Client(), "logon_accepted 1.0 welcome");
    ASSERT_TRUE(Run([&] { return Chooser() && Chooser()->IsUp(); }));

    // The list, then an update of one room.
    for (const std::string& line : {std::string("start_list bot 3"), RoomItem("Barn", "barn", "Playing", 9),
                                    RoomItem("attic", "attic", "Playing", 3),
                                    RoomItem("Cellar", "cellar", "DEAD", 6), std::string("end_list bot")})
        list.Say(Client(), line);
    ASSERT_TRUE(Run([&] { return Chooser()->GetRooms().Count() == 3u && Chooser()->IsContinueShown(); }));
    list.Say(Client(), RoomItem("Barn", "barn", "Playing", 10));

    // A search for a player who is not there, then for one who is.
    rig->Type("f");
    Run([] { return false; }, 2);
    rig->Key(SDLK_RETURN);
    ASSERT_TRUE(Run([&] { return Chooser()->GetPage() == ChooseGameRoomUI::ePageFind; }));
    ASSERT_TRUE(Run([&] { return Chooser()->GetEdit()->IsOpen(); }));
    rig->Type("nobody");
    Run([] { return false; }, 3);
    rig->Key(SDLK_RETURN);
    ASSERT_TRUE(Run([&] { return Received(list, "PRIVMSG command find_player \"nobody\""); }));
    list.Say(Client(), "player_not_found nobody");
    ASSERT_TRUE(Run([&] { return Slot(114) == "Could not find player with username 'nobody'."; }));
    for (int i = 0; i < 6; ++i)
        rig->Key(SDLK_BACKSPACE);
    Run([] { return false; }, 8);
    rig->Type("amy");
    Run([] { return false; }, 3);
    rig->Key(SDLK_RETURN);
    ASSERT_TRUE(Run([&] { return Received(list, "PRIVMSG command find_player \"amy\""); }));
    list.Say(Client(), "player_found amy attic \"\" 127.0.0.1 " + std::to_string(server.Port()) +
                           " \"\" attic \"\" ZireZir 1 Playing 3 4 0");
    ASSERT_TRUE(Run([&] { return Chooser()->GetGoTo()->IsActive(); })) << "no way to the friend's room";
    EXPECT_EQ("attic", Slot(109));

    // Back to the options, the list page by keys, the row below the first, Enter.
    rig->Key(SDLK_UP);
    ASSERT_TRUE(Run([&] { return Chooser()->GetPage() == ChooseGameRoomUI::ePageOptions; }));
    rig->Type("l");
    Run([] { return false; }, 2);
    rig->Key(SDLK_RETURN);
    ASSERT_TRUE(Run([&] { return Chooser()->GetPage() == ChooseGameRoomUI::ePageList; }));
    ListControl* rows = Chooser()->GetList();
    ASSERT_EQ(3, rows->GetLineCount());
    EXPECT_EQ("attic", rows->GetCell(0, 0));
    EXPECT_EQ("Barn", rows->GetCell(1, 0));
    EXPECT_EQ("10", rows->GetCell(1, 1)) << "the update";
    EXPECT_EQ("Unavailable", rows->GetCell(2, 3));
    rig->Key(SDLK_DOWN);
    ASSERT_TRUE(Run([&] { return rows->GetSelection() == 1; }));
    rig->Key(SDLK_RETURN);
    ASSERT_TRUE(Run([&] { return Chooser() && Chooser()->IsChoosing(); }));

    // The list channel is left, the chosen room's channel joined, and its ZireZir asks for the logon.
    ASSERT_TRUE(Run([&] { return Received(room, "JOIN #barn"); })) << "the chosen room was not joined";
    ASSERT_TRUE(Run(
        [&] { return rig->Client()->GetState() == eClientLoggingOn && QuorGameService::GetState() == 5; }));
    room.Say(Client(), "logon_now 1234 hello");
    ASSERT_TRUE(Run([&] { return !room.PrivateTexts().empty(); }));
    room.Say(Client(), "logon_accepted 1.0 welcome");
    ASSERT_TRUE(Run([&] { return QuorGameService::GetState() == 7; }));

    const std::string logon = "PRIVMSG logon \"carol\" \"pw\" 58140 1 1 106 106 0 0";
    const std::string record3 = "PRIVMSG command log_string \"QRM,3,1,0,s\"";
    const std::vector<std::string> toList = {"JOIN #quorlist",
                                             logon,
                                             record3,
                                             "PRIVMSG command find_player \"nobody\"",
                                             "PRIVMSG command find_player \"amy\"",
                                             "PRIVMSG logoff " + Client() + " \"I got tired\"",
                                             "PART #quorlist"};
    EXPECT_EQ(toList, FromClient(list));
    const std::vector<std::string> toRoom = {"JOIN #barn", logon, record3};
    EXPECT_EQ(toRoom, FromClient(room));
    EXPECT_EQ(2, rig->Client()->GetLogRecord4Number());
    EXPECT_EQ(nullptr, Chooser());
    EXPECT_TRUE(rig->Trace().Contains("    channel name = barn"));
    EXPECT_FALSE(rig->Trace().Contains("grew by"));
    EXPECT_FALSE(rig->Trace().Contains("Assertion Failed"));
}
