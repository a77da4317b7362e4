// The game list: the same logon, the rooms, an item again on each change, and finding a player.
#include "GameList.h"
#include "HostTable.h"
#include <gtest/gtest.h>

namespace
{
// The room's status follows its user count: one user, such as {"Amy"}, gives "Wait for players",
// and two or more give "Playing"; only the "adult" channel is not clean, and the bot nick is "ZZ"
// followed by the channel.
GameList::Room MakeRoom(const std::string& name, const std::string& channel, std::vector<std::string> users)
{
    GameList::Room r;
    r.name = name;
    r.server = "127.0.0.1";
    r.port = 16667;
    r.channel = channel;
    r.botNick = "ZZ" + channel;
    r.clean = channel != "adult";
    r.status = users.size() >= 2 ? "Playing" : "Wait for players";
    r.players = static_cast<int>(users.size());
    r.users = std::move(users);
    return r;
}
} // namespace

TEST(HostGameList, ListOnLogonThenChangesOnly)
{
    GameList list("quorlist", "QuorList", 5);
    list.UpdateRoom(MakeRoom("Clean Room", "clean", {"Amy"}));
    list.UpdateRoom(MakeRoom("Adult Room", "adult", {}));
    HostTable t(list);
    t.LogOn("ip101", "Zed");
    std::vector<std::string> got = t.To("ip101");
    // A logon gets six lines; this checks the last four: start_list with the room count, then one
    // list_item per room numbered from 0 in the order they were added, then end_list.
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(got.begin() + 2, got.end()),
              (std::vector<std::string>{"start_list bot 2",
                                        "list_item bot 0 \"Clean Room\" \"\" 127.0.0.1 16667 \"\" clean \"\" "
                                        "ZZclean 1 \"Wait for players\" "
                                        "1 0 0",
                                        "list_item bot 1 \"Adult Room\" \"\" 127.0.0.1 16667 \"\" adult \"\" "
                                        "ZZadult 0 \"Wait for players\" "
                                        "0 0 0",
                                        "end_list bot"}));
    t.lines.clear();
    // Updating a room with the same values sends nothing.
    list.UpdateRoom(MakeRoom("Clean Room", "clean", {"Amy"})); // nothing shown changed
    t.Take();
    EXPECT_TRUE(t.lines.empty());
    // After changes, only each changed room is sent again, as a single list_item with its original
    // index; the earlier list is not sent again in full.
    list.UpdateRoom(MakeRoom("Clean Room", "clean", {"Amy", "Bob"}));
    GameList::Room dead = MakeRoom("Adult Room", "adult", {});
    dead.status = "DEAD";
    list.UpdateRoom(dead);
    t.Take();
    EXPECT_EQ(t.lines, (std::vector<std::string>{"ip101: list_item bot 0 \"Clean Room\" \"\" 127.0.0.1 16667 "
                                                 "\"\" clean \"\" ZZclean 1 \"Playing\" 2 0 0",
                                                 "ip101: list_item bot 1 \"Adult Room\" \"\" 127.0.0.1 16667 "
                                                 "\"\" adult \"\" ZZadult 0 \"DEAD\" 0 0 0"}));
}

TEST(HostGameList, FindPlayerThreeWays)
{
    GameList list("quorlist", "QuorList", 5);
    // This user name contains a double quote, which is matched below through its two-apostrophe
    // form.
    list.UpdateRoom(MakeRoom("Clean Room", "clean", {"Amy", "Bo\"b"}));
    HostTable t(list);
    t.LogOn("ip101", "Zed");
    t.LogOn("ip102", "Chooser");
    t.lines.clear();
    struct Case
    {
        const char* line;
        const char* expected;
    } cases[] = {
        {"command find_player \"amy\"", "player_found \"amy\" \"Clean Room\" \"\" 127.0.0.1 16667 \"\" clean "
                                        "\"\" ZZclean 1 \"Playing\" 2 0 0"},
        // Still choosing: the flag is set.
        {"command find_player \"CHOOSER\"", "player_found \"CHOOSER\" \"Clean Room\" \"\" 127.0.0.1 16667 "
                                            "\"\" clean \"\" ZZclean 1 \"Playing\" 2 0 1"},
        {"command find_player \"Nobody\"", "player_not_found \"Nobody\""},
        // Two apostrophes stand for a double quote.
        {"command find_player \"Bo''b\"", "player_found \"Bo''b\" \"Clean Room\" \"\" 127.0.0.1 16667 \"\" "
                                          "clean \"\" ZZclean 1 \"Playing\" 2 0 0"},
    };
    // Lines are cleared for each case, so the reply must be exactly one line to the asker.
    for (const Case& c : cases)
    {
        t.lines.clear();
        t.Say("ip101", c.line);
        EXPECT_EQ(t.lines, (std::vector<std::string>{std::string("ip101: ") + c.expected})) << c.line;
    }
}
