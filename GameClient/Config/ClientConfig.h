// Every value of Quor.ini that configures a run, read in one pass at start-up.
#pragma once
#include <cstdint>
#include <string>

// The dispatch web server when Quor.ini names none: our own local services serve it.
constexpr const char* cDefaultDispatchHost = "localhost";
constexpr const char* cDefaultDispatchFile = "/quorumatic/dispatch/client/Dispatch.ini";

struct ClientConfig
{
    // [GameListServer]
    std::string m_listServerName;
    std::string m_listServerPassword;
    int32_t m_listServerPort = 0;
    std::string m_listChannelName;
    std::string m_listChannelPassword;
    std::string m_listZireZirNickname;
    // [DispatchServer]
    std::string m_dispatchServerName = cDefaultDispatchHost;
    int32_t m_dispatchServerPort = 80;
    std::string m_dispatchFile = cDefaultDispatchFile;
    // [Client]
    int32_t m_invokeBrowser = 1;
    int32_t m_validateLogon = 1;
    int32_t m_gotoGameRoom = 0;
    int32_t m_noSoundSupport = 0;
    // [GameRoom]
    std::string m_gameRoomUserName;
    std::string m_gameRoomUserPassword;
    std::string m_gameRoomName;
    std::string m_gameRoomPassword;
    std::string m_gameRoomServerName;
    std::string m_gameRoomServerPassword;
    int32_t m_gameRoomServerPort = 0;
    std::string m_gameRoomChannelName;
    std::string m_gameRoomChannelPassword;
    std::string m_gameRoomZireZirNickname;

    // Reads the file chosen by SetConfigFilePath. With GotoGameRoom set, each missing required [GameRoom]
    // value is reported; reading goes on.
    void Read();
};
