// The table of 128 sound headers: sounds loaded from SRF files, handed to the mixer, purged once done.
#pragma once
#include <cstdint>

struct SoundHeader;
class xSrf;

constexpr int cMaxSoundHeaders = 128;
constexpr int cMaxSoundChannels = 4;

// Allocates the table (all headers unused); raises 1 when memory is refused.
void InitSoundHeaders();
// Stops every channel, frees the headers and the table; unpurged sounds are logged.
void FreeSoundHeaders();
bool SoundHeadersReady();
SoundHeader* SoundHeaderAt(int index);

// Takes the first unused header (none: raises 7) and loads the resource into it through the reader
// (a missing resource raises 6).
SoundHeader* LoadSoundHeader(xSrf* inFile, uint32_t type, int32_t id);
// Queues the sound on a channel. Loop counts below 1 queue nothing and report the sound done at once;
// counts above 65535 play 65535 times. A sound the mixer refuses (data it cannot read, a full queue) is
// logged as an "ERROR: " line and reported done; nothing here raises. A null or unloaded header or a
// channel outside 0-3 is the caller's mistake: reported as a failed check, nothing queued.
void QueueSoundHeader(SoundHeader* header, int channel, uint16_t progressScale, int32_t loopCount,
                      uint8_t purgeMode);
// Empties the channel's queue (-1: every channel).
void StopSoundChannel(int channelNumber);
void ReleaseSoundData(SoundHeader* header);
void FreeSoundHeader(SoundHeader*& header);
// Applies each done sound's purge mode; unless forced at most once a second.
void PurgeSoundHeaders(bool force);
// Length of one play in milliseconds.
uint32_t GetSoundHeaderDuration(const SoundHeader* header);
