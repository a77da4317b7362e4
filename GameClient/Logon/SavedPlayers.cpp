// Saved players in the registry.
#include "GameClient/Logon/SavedPlayers.h"
#include "XPlat/X/xRegistry.h"
#include <algorithm>

namespace
{
// An affine map on the 95 printable characters; 59 is 29's inverse modulo 95.
constexpr int cFirst = 32;
constexpr int cCount = 95;
constexpr int cFactor = 29;
constexpr int cInverse = 59;
constexpr int cShift = 17;

// Both directions leave bytes outside 32..126 untouched, so the length is kept and
// Unscramble(Scramble(s)) gives s back. Example: 'A' is 65, so v = 33; forward, 33 * 29 + 17 = 974
// and 974 % 95 = 24, giving '8'; back, (24 - 17 + 95) * 59 = 6018 and 6018 % 95 = 33, giving 'A'.
std::string Map(const std::string& text, bool forward)
{
    std::string out = text;
    for (char& c : out)
    {
        int v = static_cast<unsigned char>(c) - cFirst;
        if (v < 0 || v >= cCount)
            continue;
        // Adding cCount before the multiplication keeps the left operand at 78 or more, so % never
        // sees a negative value.
        v = forward ? (v * cFactor + cShift) % cCount : ((v - cShift + cCount) * cInverse) % cCount;
        c = static_cast<char>(v + cFirst);
    }
    return out;
}
} // namespace

std::string SavedPlayers::Scramble(const std::string& text) { return Map(text, true); }
std::string SavedPlayers::Unscramble(const std::string& text) { return Map(text, false); }

std::vector<SavedPlayer> SavedPlayers::Load()
{
    std::vector<SavedPlayer> players;
    xRegKey root = 0;
    if (xRegOpenKey(xHKEY_LOCAL_MACHINE, cKey, &root) != xERROR_SUCCESS)
        return players;
    char name[cRegMaxNameLength + 1];
    // Enumeration ends at the first index that fails, and a subkey that cannot be opened is
    // skipped.
    for (uint32_t i = 0; xRegEnumKey(root, i, name, sizeof name) == xERROR_SUCCESS; ++i)
    {
        xRegKey key = 0;
        if (xRegOpenKey(root, name, &key) != xERROR_SUCCESS)
            continue;
        SavedPlayer p;
        p.name = std::string(name).substr(0, cMaxField);
        // Neither query's result is checked: the time stamp starts at 0 and the password buffer
        // starts empty.
        xRegQueryNumber(key, "TimeStamp", &p.timeStamp);
        char password[cMaxField + 1] = "";
        xRegQueryString(key, "Password", password, sizeof password, nullptr);
        p.password = Unscramble(password);
        xRegCloseKey(key);
        players.push_back(p);
    }
    xRegCloseKey(root);
    // Newest first; the sort is stable, so equal time stamps keep the enumeration order.
    std::stable_sort(players.begin(), players.end(),
                     [](const SavedPlayer& a, const SavedPlayer& b) { return a.timeStamp > b.timeStamp; });
    return players;
}

void SavedPlayers::Save(const std::string& name, const std::string& password, bool savePassword, uint32_t now)
{
    std::string path = std::string(cKey) + "\\" + name;
    xRegKey key = 0;
    if (xRegCreateKey(xHKEY_LOCAL_MACHINE, path.c_str(), &key, nullptr) != xERROR_SUCCESS)
        return;
    xRegSetNumber(key, "TimeStamp", now);
    // A password that is not remembered is stored as an empty string, which Load unscrambles back
    // to empty.
    xRegSetString(key, "Password", savePassword ? Scramble(password).c_str() : "");
    xRegCloseKey(key);
}

void SavedPlayers::Delete(const std::string& name)
{
    xRegKey root = 0;
    if (xRegOpenKey(xHKEY_LOCAL_MACHINE, cKey, &root) != xERROR_SUCCESS)
        return;
    xRegDeleteKey(root, name.c_str());
    xRegCloseKey(root);
}
