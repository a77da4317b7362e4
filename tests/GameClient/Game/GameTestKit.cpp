// Test kit for the game room session.
#include "GameTestKit.h"
#include <cstring>

// The nickname is given as "Name of <nickname>", cut to size - 1 characters and always terminated;
// size must be at least 1.
void RecordingHooks::LookupPlayerName(const char* nickname, char* out, size_t size)
{
    std::string name = std::string("Name of ") + nickname;
    std::strncpy(out, name.c_str(), size - 1);
    out[size - 1] = '\0';
}

void RecordingHooks::SendLogRecord(int type, const std::string& further)
{
    calls.push_back("record " + std::to_string(type) + ": " + further);
}
