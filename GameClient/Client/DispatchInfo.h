// What the dispatch file tells the client: the servers to use and the show it belongs to. The dispatch
// client fills it; the game client keeps its own copy and hands a pointer to that copy on as parameter 0
// of several events.
#pragma once
#include "GameClient/Config/VersionNumber.h"
#include <cstdint>
#include <string>
#include <vector>

class Event;

struct DispatchHttpServer
{
    std::string m_hostName;
    int32_t m_port = 0;
};

struct DispatchGameListServer
{
    std::string m_serverName;
    uint16_t m_port = 0;
    std::string m_serverPassword;
    std::string m_channelName;
    std::string m_channelPassword;
    std::string m_botNickname;
};

struct DispatchInfo
{
    static constexpr int cMaxServers = 10;

    VersionNumber m_fileVersion;
    std::string m_showID;
    std::string m_showName;
    std::string m_updateScriptPath;
    std::string m_registerCGI;
    std::string m_validateCGI;
    std::string m_changeCGI;
    std::string m_webServerName;
    int32_t m_webServerPort = 0;
    std::string m_successPage;
    int m_registrationServerCount = 0;
    DispatchHttpServer m_registrationServers[cMaxServers];
    int m_contentServerCount = 0;
    DispatchHttpServer m_contentServers[cMaxServers];
    int m_gameListServerCount = 0;
    DispatchGameListServer m_gameListServers[cMaxServers];
    // The optional [TLS] section: the IRC and HTTP ports that speak TLS (on every host the file and the
    // game list name).
    std::vector<uint16_t> m_tlsIrcPorts;
    std::vector<uint16_t> m_tlsHttpPorts;
};

// The record's address travels as the bytes of a pointer (ePTData), so it fits any pointer width.
void SetDispatchInfoParam(Event& event, int16_t index, const DispatchInfo* pInfo);
// The address stored by SetDispatchInfoParam, or nullptr (reported) when the slot holds something else.
const DispatchInfo* GetDispatchInfoParam(const Event& event, int16_t index);
