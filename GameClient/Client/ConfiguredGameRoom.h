// The game room record (the 454-byte block the game service reads) filled from the [GameRoom] keys of
// Quor.ini, for runs that go straight to a configured room.
#pragma once
#include <cstddef>
#include <cstdint>

struct ClientConfig;

constexpr size_t cGameRoomRecordSize = 454;

// Texts are cut to their 64-byte fields and end with NUL; the clean-language flag is 1, the choosing
// flag 0.
void FillConfiguredGameRoom(const ClientConfig& config, uint8_t (&record)[cGameRoomRecordSize]);
