// Field offsets of the game room record.
#include "GameClient/Client/ConfiguredGameRoom.h"
#include "GameClient/Config/ClientConfig.h"
#include <cstring>
#include <string>

namespace
{
constexpr size_t cTextField = 64;
constexpr size_t cServerName = 0;
constexpr size_t cServerPort = 64;
constexpr size_t cServerPassword = 66;
constexpr size_t cRoomName = 130;
constexpr size_t cRoomPassword = 194;
constexpr size_t cChannelName = 258;
constexpr size_t cChannelPassword = 322;
constexpr size_t cBotNickname = 386;
constexpr size_t cCleanLanguage = 450;
constexpr size_t cChoosing = 452;

void PutText(uint8_t* record, size_t offset, const std::string& text)
{
    size_t n = text.size() < cTextField - 1 ? text.size() : cTextField - 1;
    std::memcpy(record + offset, text.data(), n);
    record[offset + n] = 0;
}

void PutShort(uint8_t* record, size_t offset, uint16_t value) { std::memcpy(record + offset, &value, 2); }
} // namespace

void FillConfiguredGameRoom(const ClientConfig& config, uint8_t (&record)[cGameRoomRecordSize])
{
    std::memset(record, 0, sizeof record);
    PutText(record, cServerName, config.m_gameRoomServerName);
    PutShort(record, cServerPort, static_cast<uint16_t>(config.m_gameRoomServerPort));
    PutText(record, cServerPassword, config.m_gameRoomServerPassword);
    PutText(record, cRoomName, config.m_gameRoomName);
    PutText(record, cRoomPassword, config.m_gameRoomPassword);
    PutText(record, cChannelName, config.m_gameRoomChannelName);
    PutText(record, cChannelPassword, config.m_gameRoomChannelPassword);
    PutText(record, cBotNickname, config.m_gameRoomZireZirNickname);
    PutShort(record, cCleanLanguage, 1);
    PutShort(record, cChoosing, 0);
}
