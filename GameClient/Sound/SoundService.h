// The one door to sound: a process-wide table of 128 loaded sounds and four channels (0 music, 1 effects,
// 2 host voice, 3 effects and ad sounds), with volumes, mutes and reservations. One master (made by the
// game client) and a slave per user; all state is shared, only the receivers of the events differ.
// SoundServiceX plays through the mixer; SoundServiceNone plays nothing with the same timing.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include "XPlat/X/xExcept.h"
#include <cstdint>
#include <map>
#include <string>
#include <utility>

class xSrf;
struct SoundHeader;

class SoundService : public EventHandler
{
public:
    static constexpr int csMaxSounds = 128;
    static constexpr int csMaxSoundChannels = 4;

    // Engine types.
    enum : int16_t
    {
        eEngineNone = 0, // not chosen yet
        eEngineSilent = 1,
        eEngineDirect = 2, // reserved, never built
        eEngineMixer = 3,
    };

    SoundService(EventHandler* pParent, int16_t bMaster);
    ~SoundService() override;
    int16_t Handle(Event& event) override;

    virtual void Init();
    // Loads the registered sound resource ID of the type into slot index (-1: the first free slot).
    virtual int32_t LoadSound(int32_t id, const char* typeName, int32_t index);
    virtual void UnloadSound(int32_t index);
    // Loads from a reader the caller keeps open (a file outside the resource table).
    virtual int32_t LoadSoundFromSrf(xSrf* pReader, int32_t id, const char* typeName, int32_t index);
    virtual void DiscardSound(int32_t index);
    // Queues the sound at the end of the channel's queue; the immediate flag first cuts every channel.
    virtual void PlaySound(int16_t channel, int32_t index, int32_t loopCount, int16_t immediate);
    // Stops the channel and drops what is queued on it (-1: every channel).
    virtual void StopChannel(int16_t channel);
    virtual uint32_t GetSoundDuration(int32_t index);
    virtual void ApplyVolumes();

    // Process-wide volumes, mutes and reservations. Calls with a bad channel report and return 0 or 0.0.
    double SetMainVolume(double volume);
    double GetMainVolume() const;
    int16_t SetMainMute(int16_t mute);
    int16_t IsMainMute() const;
    double SetChannelVolume(int16_t channel, double volume);
    double GetChannelVolume(int16_t channel);
    int16_t SetChannelMute(int16_t channel, int16_t mute);
    int16_t IsChannelMute(int16_t channel);
    int16_t ReserveChannel(int16_t channel);
    void ReleaseChannel(int16_t channel);
    SoundService* GetChannelReserver(int16_t channel);
    int32_t FindSound(int32_t key) const;

    bool IsMasterInstance() const { return sm_pMaster == this; }
    SoundService* GetMaster() const { return m_pMaster; }

    // The copy of the NoSoundSupport setting, given before the master is made.
    static void SetNoSoundSetting(int16_t noSound) { sm_noSoundSetting = noSound; }
    static int16_t GetEngineType() { return sm_engineType; }
    static bool NoSoundReported() { return sm_noSoundReported != 0; }
    static SoundService* GetMasterInstance() { return sm_pMaster; }
    // Chooses the engine for the run if none is chosen yet.
    static void ChooseEngine();

protected:
    struct SoundSlot
    {
        std::string m_typeName;
        int32_t m_key = 0;
        SoundService* m_pOwner = nullptr; // last player; receives the start and done events
        int16_t m_playing = 0;
        int16_t m_started = 0;
        int16_t m_missing = 0;
        int16_t m_loaded = 0;
        uint32_t m_duration = 0;
        int32_t m_channel = -1;
        SoundHeader* m_pHeader = nullptr; // mixer engine
        uint64_t m_startTime = 0;         // silent engine's schedule
        uint64_t m_endTime = 0;
        // Who loaded it, and the resource it holds locked in the loader's name (-1: none, as for the
        // silent engine or a sound from a caller's reader).
        SoundService* m_pLoader = nullptr;
        int32_t m_lockHandle = -1;
        int16_t m_fromReader = 0;
        uint64_t m_playOrder = 0; // when it was queued, among all plays
    };

    static bool ValidChannel(int channel) { return channel >= 0 && channel < csMaxSoundChannels; }
    // Reports a bad channel (and -1 with its hint); true when it may be used.
    static bool CheckChannel(int channel, const char* hintForAll);
    static SoundSlot* Slot(int32_t index);
    // Common part of the loads: takes the slot (the first free for -1; raises 7 when none is free).
    int32_t TakeSlot(int32_t index);
    void ClearSlot(SoundSlot& slot);
    // Common part of PlaySound: refused after a report, played as an instant sound (missing, or no loops:
    // start and done have been posted), or to be queued by the engine.
    enum PlayStep
    {
        ePlayRefused,
        ePlayInstant,
        ePlayQueue,
    };
    PlayStep BeginPlay(int16_t channel, int32_t index, int32_t loopCount);
    // Start and done of a sound that plays as an instant, silent sound.
    void PostInstantSound(int32_t index, int16_t channel);
    // Sends channel-done to the reserver or to every slave, and clears the busy flag.
    void SendChannelDone(int channel);
    void ApplyChangedVolumes();
    // True while a sound queued before this slot's on the same channel has not reported its end, so the
    // starts and ends of one channel come in play order.
    static bool WaitsForEarlierSound(const SoundSlot& slot);
    // Resource handle of a registered sound, or -1 (with a trace line) when the table has none.
    static int32_t FindSoundResource(int32_t id, const char* typeName);
    // Frees a dying instance's slots from it: owners forgotten, loads handed over to the master.
    void LetGoOfSlots();
    // Unloads every slot still loaded (the master, at its end).
    void UnloadLeftovers();
    // Runs body in a protected region and returns its code; the program's error code is left as it was.
    template <class F> static int16_t Guarded(F&& body)
    {
        int16_t saved = xGetErrorCode();
        int16_t code = xProtected(std::forward<F>(body));
        xSetErrorCode(saved);
        return code;
    }

    static int16_t sm_engineType;
    static SoundService* sm_pMaster;
    static SoundSlot sm_aSlots[csMaxSounds];
    static int16_t sm_aChannelBusy[csMaxSoundChannels];
    static double sm_aChannelVolume[csMaxSoundChannels];
    static int16_t sm_aChannelMute[csMaxSoundChannels];
    static SoundService* sm_apChannelReserver[csMaxSoundChannels];
    static double sm_mainVolume;
    static int16_t sm_mainMute;
    static int16_t sm_volumesChanged;
    static int16_t sm_noSoundSetting;
    static int16_t sm_noSoundReported;
    static uint64_t sm_playCount;

    SoundService* m_pMaster = nullptr;
    // Slots emptied by a pending resource update, by resource handle, to be loaded again in place.
    std::map<int32_t, int32_t> m_reloadIndex;
    std::vector<SoundService*> m_slaves; // master only
};

// Chooses the engine on the run's first call (while none is chosen) and makes an instance of it.
SoundService* CreateSoundService(EventHandler* pParent, int16_t bMaster);
