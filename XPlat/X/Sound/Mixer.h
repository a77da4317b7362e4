// The software mixer: four channels, each a queue of up to 64 sound headers, decoded and mixed into
// 16-bit mono at 22,050 Hz and written to the wave output in a ring of 64 buffers. It has no thread:
// it fills buffers when the sound service's pass or a checkpoint of a long operation calls it.
#pragma once
#include <cstdint>

struct SoundHeader;
class SoundStream;
class xWaveOut;

constexpr int cMixerChannels = 4;
constexpr int cMixerBufferSamples = 1024;
constexpr uint32_t cMixerBufferTime = 46; // ms: 2,048,000 / 44,100

// MixerOpen results.
enum : int
{
    eMixerOk = 0,
    eMixerNoDevice = 1,
    eMixerNoFormat = 2,
    eMixerCannotOpen = 3,
    eMixerNoMemory = 4,
    eMixerNoPrepare = 5,
    eMixerNoLayerII = 11,
};

// MixerQueue results.
enum : int
{
    eQueueOk = 0,
    eQueueBadChannel = 7,
    eQueueFull = 8,
    eQueueBadData = 9,
    eQueueNoLoops = 10,
};

// lead: buffers kept ahead beyond the request (0-61; anything else means 2); formatFlag 0x40 (16-bit
// mono) or 0x20 (8-bit stereo). The mixer opens stopped: MixerResume starts it.
int MixerOpen(int lead, uint32_t formatFlag, int unused);
void MixerClose();
void MixerStop();
void MixerResume();
void MixerService(uint32_t lookAheadMs);
// Called before an operation that may block for about lookAheadMs; file and line are only recorded.
void MixerCheckpoint(uint32_t lookAheadMs, const char* file, int line);
#define xMixerCheckpoint(ms) MixerCheckpoint((ms), __FILE__, __LINE__)

// Appends the header to the channel's queue; with no header empties the channel (-1: every channel).
int MixerQueue(int channel, SoundHeader* header);
// Takes the header out of every queue (done), and stops decoding it if it is a stream's current sound,
// so that its bytes can be released.
void MixerForget(SoundHeader* header);
void SetChannelLevel(int level, int channel);
// Moves the channel's level toward target by step once per buffer (channel outside 0-3: all four).
void SetChannelLevelRamp(int target, int step, int channel);
bool IsChannelIdle(int channel);
// The wave output went away while open (see xWaveOut::IsLost).
bool MixerOutputLost();
// Closes and opens the wave output again in the same format; the channels play on from where they are.
// Returns the open result (a failed attempt leaves the lost output in place).
int MixerReopenOutput();
uint32_t MixerUnderruns();

// State for the sound-header table and tests.
bool MixerIsOpen();
uint32_t MixerFormatFlag();
int MixerLead();
int MixerFillIndex();
int MixerOldestIndex();
int16_t MixerChannelLevel(int channel);
const SoundStream* MixerStream(int channel);
const char* MixerLastCheckpointFile();
int MixerLastCheckpointLine();

// Tests install a wave output of their own (null restores the platform's).
using xWaveOutFactory = xWaveOut* (*)();
void MixerSetWaveOutFactory(xWaveOutFactory factory);
