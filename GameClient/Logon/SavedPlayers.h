// The players saved on this machine (registry "Software\Quillwave\Jovium\Players"): one key per user
// name with "TimeStamp" (seconds since 1970 of the last logon or registration) and "Password" (scrambled,
// empty when not remembered). Registry failures are ignored.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SavedPlayer
{
    std::string name;
    std::string password;
    uint32_t timeStamp = 0;
};

class SavedPlayers
{
public:
    static constexpr const char* cKey = "Software\\Quillwave\\Jovium\\Players";
    static constexpr size_t cMaxField = 12;

    // Every saved player, newest first.
    static std::vector<SavedPlayer> Load();
    static void Save(const std::string& name, const std::string& password, bool savePassword, uint32_t now);
    static void Delete(const std::string& name);

    // Our reversible mapping of each printable character to another one; others stay as they are.
    static std::string Scramble(const std::string& text);
    static std::string Unscramble(const std::string& text);
};
