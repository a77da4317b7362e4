// The game room record: bounded text fields and little-endian numbers at fixed offsets.
#include "GameClient/Game/GameRoomInfo.h"
#include "XPlat/X/xAssert.h"
#include <cstring>
#include <initializer_list>

GameRoomInfo::GameRoomInfo()
{
    // The spare byte after the record is zeroed here too, and nothing writes it later.
    std::memset(m_bytes, 0, sizeof m_bytes);
}

// Delegating zeroes the array first, so a null pBytes gives the all-empty record. A non-null
// pBytes must point to at least cSize (454) readable bytes.
GameRoomInfo::GameRoomInfo(const void* pBytes) : GameRoomInfo()
{
    if (pBytes)
        std::memcpy(m_bytes, pBytes, cSize);
    // A field that came without its NUL still ends inside its 64 bytes.
    for (size_t offset : {cServerName, cServerPassword, cRoomName, cRoomPassword, cChannelName,
                          cChannelPassword, cBotNickname})
        m_bytes[offset + cTextSize - 1] = 0;
}

const char* GameRoomInfo::GetText(size_t offset) const
{
    return GetText(m_bytes, cSize, offset);
}

void GameRoomInfo::SetText(size_t offset, const char* text)
{
    SetText(m_bytes, cSize, offset, text);
}

uint16_t GameRoomInfo::GetUShort(size_t offset) const
{
    return GetNumber16(m_bytes, cSize, offset);
}

void GameRoomInfo::SetUShort(size_t offset, uint16_t value)
{
    SetNumber16(m_bytes, cSize, offset, value);
}

void GameRoomInfo::SetText(uint8_t* pBlock, size_t blockSize, size_t offset, const char* text)
{
    // The whole 64-byte field must lie inside the block: the bot nickname at 386 ends at 450 and
    // fits the 454-byte record, while the status text at 454 fits only the 532-byte room block.
    if (!xVerify(pBlock && offset + cTextSize <= blockSize))
        return;
    char* field = reinterpret_cast<char*>(pBlock + offset);
    // The whole field is zeroed first, so no bytes of an older, longer text are left after the new
    // NUL.
    std::memset(field, 0, cTextSize);
    if (text)
        std::memcpy(field, text, strnlen(text, cTextSize - 1));
}

const char* GameRoomInfo::GetText(const uint8_t* pBlock, size_t blockSize, size_t offset)
{
    if (!xVerify(pBlock && offset + cTextSize <= blockSize))
        return "";
    const char* field = reinterpret_cast<const char*>(pBlock + offset);
    // Only a field with its NUL inside is a text.
    return std::memchr(field, 0, cTextSize) ? field : "";
}

void GameRoomInfo::SetNumber16(uint8_t* pBlock, size_t blockSize, size_t offset, uint16_t value)
{
    if (!xVerify(pBlock && offset + 2 <= blockSize))
        return;
    // Low byte first: 0x1234 is stored as 0x34 then 0x12.
    pBlock[offset] = static_cast<uint8_t>(value);
    pBlock[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void GameRoomInfo::SetNumber32(uint8_t* pBlock, size_t blockSize, size_t offset, int32_t value)
{
    if (!xVerify(pBlock && offset + 4 <= blockSize))
        return;
    // The shifts work on the unsigned bit pattern, so -1 is stored as the four bytes FF FF FF FF.
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        pBlock[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t GameRoomInfo::GetNumber16(const uint8_t* pBlock, size_t blockSize, size_t offset)
{
    if (!xVerify(pBlock && offset + 2 <= blockSize))
        return 0;
    return static_cast<uint16_t>(pBlock[offset] | (pBlock[offset + 1] << 8));
}

int32_t GameRoomInfo::GetNumber32(const uint8_t* pBlock, size_t blockSize, size_t offset)
{
    if (!xVerify(pBlock && offset + 4 <= blockSize))
        return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(pBlock[offset + i]) << (8 * i);
    // Reading back the bytes FF FF FF FF gives -1, the value SetNumber32 wrote.
    return static_cast<int32_t>(v);
}
