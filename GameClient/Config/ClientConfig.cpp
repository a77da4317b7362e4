// Reading Quor.ini's table of values, in the table's order, with their defaults.
#include "GameClient/Config/ClientConfig.h"
#include "XPlat/X/xTrace.h"
#include "GameClient/Config/ConfigFile.h"

namespace
{
// This only reports: a missing value never stops Read and never changes the member.
void Require(bool present, const char* key)
{
    if (!present)
        xTrace("ERROR: Must specify [GameRoom] %s = <...> in Quor.ini", key);
}
} // namespace

void ClientConfig::Read()
{
    // Each default here equals the member's initializer, so a missing key leaves the same value a
    // default-constructed ClientConfig has.
    m_listServerName = ReadConfigString("GameListServer", "ServerName", "");
    m_listServerPassword = ReadConfigString("GameListServer", "ServerPassword", "");
    m_listServerPort = ReadConfigNumber("GameListServer", "ServerPort", 0);
    m_listChannelName = ReadConfigString("GameListServer", "ChannelName", "");
    m_listChannelPassword = ReadConfigString("GameListServer", "ChannelPassword", "");
    m_listZireZirNickname = ReadConfigString("GameListServer", "ZireZirNickname", "");

    // Without a [DispatchServer] section the client asks localhost on port 80 for
    // cDefaultDispatchFile.
    m_dispatchServerName = ReadConfigString("DispatchServer", "HTTPServerName", cDefaultDispatchHost);
    m_dispatchServerPort = ReadConfigNumber("DispatchServer", "HTTPServerPort", 80);
    m_dispatchFile = ReadConfigString("DispatchServer", "DispatchFile", cDefaultDispatchFile);

    // These flags are numbers: any non-zero value turns them on. Text that does not start with a
    // number reads as 0, which means off.
    m_invokeBrowser = ReadConfigNumber("Client", "InvokeBrowser", 1);
    m_validateLogon = ReadConfigNumber("Client", "ValidateLogon", 1);
    m_gotoGameRoom = ReadConfigNumber("Client", "GotoGameRoom", 0);
    m_noSoundSupport = ReadConfigNumber("Client", "NoSoundSupport", 0);

    m_gameRoomUserName = ReadConfigString("GameRoom", "UserName", "");
    m_gameRoomUserPassword = ReadConfigString("GameRoom", "Password", "");
    m_gameRoomName = ReadConfigString("GameRoom", "GameRoomName", "");
    m_gameRoomPassword = ReadConfigString("GameRoom", "GameRoomPassword", "");
    m_gameRoomServerName = ReadConfigString("GameRoom", "ServerName", "");
    m_gameRoomServerPassword = ReadConfigString("GameRoom", "ServerPassword", "");
    m_gameRoomServerPort = ReadConfigNumber("GameRoom", "ServerPort", 0);
    m_gameRoomChannelName = ReadConfigString("GameRoom", "ChannelName", "");
    m_gameRoomChannelPassword = ReadConfigString("GameRoom", "ChannelPassword", "");
    m_gameRoomZireZirNickname = ReadConfigString("GameRoom", "ZireZirNickname", "");

    // The checks run only after every value is read, and only when GotoGameRoom is non-zero. The
    // game room, server and channel passwords stay optional; the user's password does not.
    if (m_gotoGameRoom != 0)
    {
        Require(!m_gameRoomUserName.empty(), "UserName");
        Require(!m_gameRoomUserPassword.empty(), "Password");
        Require(!m_gameRoomName.empty(), "GameRoomName");
        Require(!m_gameRoomServerName.empty(), "ServerName");
        // A missing or non-numeric port reads as 0 and is reported. A negative port is not.
        Require(m_gameRoomServerPort != 0, "ServerPort");
        Require(!m_gameRoomChannelName.empty(), "ChannelName");
        Require(!m_gameRoomZireZirNickname.empty(), "ZireZirNickname");
    }
}
