// The game room record filled from the [GameRoom] keys of Quor.ini, for runs that go straight to a
// configured room.
#pragma once
#include "GameClient/Game/GameRoomInfo.h"

struct ClientConfig;

// Texts are cut to their fields; the clean-language flag is 1, the choosing flag 0.
GameRoomInfo ConfiguredGameRoom(const ClientConfig& config);
