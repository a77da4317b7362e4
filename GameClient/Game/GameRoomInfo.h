// The fixed-layout record of a game room (454 bytes, carried in events as data) and the 532-byte room block
// of the ZireZir's room list items and "player_found" messages, which begins with it.
#pragma once
#include <cstddef>
#include <cstdint>

class GameRoomInfo
{
public:
    static constexpr size_t cTextSize = 64;
    static constexpr size_t cSize = 454;
    static constexpr size_t cBlockSize = 532;

    // Field offsets within the record.
    static constexpr size_t cServerName = 0;
    static constexpr size_t cServerPort = 64;
    static constexpr size_t cServerPassword = 66;
    static constexpr size_t cRoomName = 130;
    static constexpr size_t cRoomPassword = 194;
    static constexpr size_t cChannelName = 258;
    static constexpr size_t cChannelPassword = 322;
    static constexpr size_t cBotNickname = 386;
    static constexpr size_t cCleanLanguage = 450;
    static constexpr size_t cChoosing = 452;
    // Fields of the room block beyond the record.
    static constexpr size_t cStatusText = 454;
    static constexpr size_t cPlayerCount = 520;
    static constexpr size_t cHighScore = 524;
    static constexpr size_t cChooserScore = 528;

    // All zero: every text empty, every number 0.
    GameRoomInfo();
    // The first cSize bytes of a record or room block.
    explicit GameRoomInfo(const void* pBytes);

    const uint8_t* Bytes() const { return m_bytes; }
    uint8_t* Bytes() { return m_bytes; }

    const char* GetText(size_t offset) const;
    // Keeps at most 63 characters and a NUL; the rest of the field is zeroed.
    void SetText(size_t offset, const char* text);
    uint16_t GetUShort(size_t offset) const;
    void SetUShort(size_t offset, uint16_t value);

    // Text and 16/32-bit number fields of any block (record or room block) by offset; the texts are bounded
    // as above. Writing outside the block is refused.
    static void SetText(uint8_t* pBlock, size_t blockSize, size_t offset, const char* text);
    static const char* GetText(const uint8_t* pBlock, size_t blockSize, size_t offset);
    static void SetNumber16(uint8_t* pBlock, size_t blockSize, size_t offset, uint16_t value);
    static void SetNumber32(uint8_t* pBlock, size_t blockSize, size_t offset, int32_t value);
    static uint16_t GetNumber16(const uint8_t* pBlock, size_t blockSize, size_t offset);
    static int32_t GetNumber32(const uint8_t* pBlock, size_t blockSize, size_t offset);

private:
    // One spare NUL after the record, so GetText of a damaged last field still ends.
    uint8_t m_bytes[cSize + 1];
};
