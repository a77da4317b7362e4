// The configured room as a game room record.
#include "GameClient/Client/ConfiguredGameRoom.h"
#include "GameClient/Config/ClientConfig.h"

// Fills a default record field by field from the configuration, so any field not set here keeps
// the record's default. The bot nickname comes from m_gameRoomZireZirNickname, and the two flags
// are fixed values, not configured ones.
GameRoomInfo ConfiguredGameRoom(const ClientConfig& config)
{
    GameRoomInfo room;
    room.SetText(GameRoomInfo::cServerName, config.m_gameRoomServerName.c_str());
    room.SetUShort(GameRoomInfo::cServerPort, static_cast<uint16_t>(config.m_gameRoomServerPort));
    room.SetText(GameRoomInfo::cServerPassword, config.m_gameRoomServerPassword.c_str());
    room.SetText(GameRoomInfo::cRoomName, config.m_gameRoomName.c_str());
    room.SetText(GameRoomInfo::cRoomPassword, config.m_gameRoomPassword.c_str());
    room.SetText(GameRoomInfo::cChannelName, config.m_gameRoomChannelName.c_str());
    room.SetText(GameRoomInfo::cChannelPassword, config.m_gameRoomChannelPassword.c_str());
    room.SetText(GameRoomInfo::cBotNickname, config.m_gameRoomZireZirNickname.c_str());
    room.SetUShort(GameRoomInfo::cCleanLanguage, 1);
    room.SetUShort(GameRoomInfo::cChoosing, 0);
    return room;
}
