// Sound service: the shared tables, slot bookkeeping, volumes, reservations, events and engine choice.
#include "GameClient/Sound/SoundService.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Sound/SoundServiceNone.h"
#include "GameClient/Sound/SoundServiceX.h"
#include "XPlat/X/Sound/Mixer.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xTrace.h"

// Keeps all sound state in static tables that every instance shares: the slots, plus each
// channel's busy flag, volume, mute and reserver, plus the main volume and mute. The first master
// resets these tables; later instances become its slaves, listed in its slave list and added as
// its children, so channel-done events reach them. Loads go through TakeSlot, which picks and
// resets a slot. Plays go through BeginPlay, which refuses the play, posts an instant start and
// done, or marks the slot for the engine subclass to queue. Volume setters only raise a flag,
// which ApplyChangedVolumes acts on later.
int16_t SoundService::sm_engineType = SoundService::eEngineNone;
SoundService* SoundService::sm_pMaster = nullptr;
SoundService::SoundSlot SoundService::sm_aSlots[SoundService::csMaxSounds];
int16_t SoundService::sm_aChannelBusy[SoundService::csMaxSoundChannels] = {};
// One initializer per channel; the master constructor sets these to 1.0 again in any case.
double SoundService::sm_aChannelVolume[SoundService::csMaxSoundChannels] = {1.0, 1.0, 1.0, 1.0};
int16_t SoundService::sm_aChannelMute[SoundService::csMaxSoundChannels] = {};
SoundService* SoundService::sm_apChannelReserver[SoundService::csMaxSoundChannels] = {};
double SoundService::sm_mainVolume = 1.0;
int16_t SoundService::sm_mainMute = 0;
// Raised by every volume and mute setter and cleared by ApplyChangedVolumes, so the engine
// recomputes its levels at most once per pass, however many setters ran.
int16_t SoundService::sm_volumesChanged = 0;
int16_t SoundService::sm_noSoundSetting = 0;
// Keeps the no-device trace to one line per process, even if the engine is chosen again after a
// master's destructor resets sm_engineType.
int16_t SoundService::sm_noSoundReported = 0;
// Grows by one with each queued play and is stamped into m_playOrder, so WaitsForEarlierSound can
// tell which of two sounds on one channel was queued first.
uint64_t SoundService::sm_playCount = 0;

namespace
{
const char* const cInvalidChannel = "ERROR: Invalid sound channel.";
const char* const cInvalidIndex = "ERROR: Invalid sound index.";

// Error code for a mixer open result.
int OpenFailureCode(int result)
{
    // Any result not listed maps to 7; ChooseEngine only checks whether the guarded code is zero.
    switch (result)
    {
    case eMixerNoDevice:
        return 16;
    case eMixerNoFormat:
        return 17;
    case eMixerCannotOpen:
        return 18;
    case eMixerNoMemory:
        return 1;
    case eMixerNoPrepare:
        return 2;
    default:
        return 7;
    }
}
} // namespace

SoundService::SoundService(EventHandler* pParent, int16_t bMaster) : EventHandler(pParent)
{
    if (bMaster)
    {
        // A second master is reported but still replaces the first in sm_pMaster; the earlier one
        // keeps m_pMaster == this, so its destructor takes neither the master branch nor the slave
        // branch.
        if (sm_pMaster)
            xReportHere("ERROR: SoundService master already instantiated.");
        sm_pMaster = this;
        m_pMaster = this;
        // Wipes what an earlier master left in the shared tables, so the master must be built
        // before any sound is loaded.
        for (SoundSlot& slot : sm_aSlots)
            slot = SoundSlot();
        for (int c = 0; c < csMaxSoundChannels; ++c)
        {
            sm_aChannelBusy[c] = 0;
            sm_aChannelVolume[c] = 1.0;
            sm_aChannelMute[c] = 0;
            sm_apChannelReserver[c] = nullptr;
        }
        sm_mainVolume = 1.0;
        sm_mainMute = 0;
        sm_volumesChanged = 0;
        SetName("SoundServicemaster");
        return;
    }
    SetName("SoundService");
    if (!pParent)
        xReportHere("ERROR: A SoundService slave must have a parent.");
    // Without a master the slave stays unregistered and its m_pMaster stays null: no master sends
    // it channel-done, and its destructor skips the unregister step.
    if (!sm_pMaster)
    {
        xReportHere("ERROR: SoundService master not instantiated yet.");
        return;
    }
    m_pMaster = sm_pMaster;
    // Registered twice: in m_slaves so the master's destructor can cut the back pointer, and as a
    // child so SendToChildren in SendChannelDone reaches it.
    m_pMaster->m_slaves.push_back(this);
    m_pMaster->AddChild(this);
}

SoundService::~SoundService()
{
    // Reservations are dropped first, so SendChannelDone never sends to an instance that has died.
    for (SoundService*& pReserver : sm_apChannelReserver)
        if (pReserver == this)
            pReserver = nullptr;
    if (sm_pMaster == this)
    {
        // Slaves that outlive their master must not reach it any more.
        for (SoundService* pSlave : m_slaves)
        {
            pSlave->m_pMaster = nullptr;
            RemoveChild(pSlave);
        }
        m_slaves.clear();
        sm_pMaster = nullptr;
        // Resetting the engine type lets the next CreateSoundService run the choice again.
        sm_engineType = eEngineNone;
        return;
    }
    // A master displaced by a second one is no one's slave.
    if (m_pMaster && m_pMaster != this)
    {
        // std::erase removes every entry equal to this from the vector.
        std::erase(m_pMaster->m_slaves, this);
        m_pMaster->RemoveChild(this);
    }
}

void SoundService::Init() {}

// Engine choice.

void SoundService::ChooseEngine()
{
    // The choice is made once and stands until a master's destructor resets it.
    if (sm_engineType != eEngineNone)
        return;
    if (sm_noSoundSetting)
    {
        sm_engineType = eEngineSilent;
        return;
    }
    // Guarded restores the program's error code afterwards, so a failed open leaves no mark on it;
    // xThrow in the lambda leaves the protected region with the mapped code.
    int16_t code = Guarded([] {
        int result = MixerOpen(-1, 0x40, -1);
        if (result != eMixerOk)
            xThrow(OpenFailureCode(result));
    });
    if (code == 0)
    {
        sm_engineType = eEngineMixer;
        return;
    }
    // Any open failure falls back to the silent engine, which still reports starts and ends on
    // time.
    sm_engineType = eEngineSilent;
    if (!sm_noSoundReported)
    {
        sm_noSoundReported = 1;
        // Not a fault of the program: a trace line here, and the show tells the player once.
        xTrace("Attention: SoundService: No sound device found; playing without sound.");
    }
}

SoundService* CreateSoundService(EventHandler* pParent, int16_t bMaster)
{
    SoundService::ChooseEngine();
    // ChooseEngine only ever sets Silent or Mixer, so the other cases report and return nullptr
    // only if the type was set some other way; callers must handle nullptr.
    switch (SoundService::GetEngineType())
    {
    case SoundService::eEngineSilent:
        return xNew SoundServiceNone(pParent, bMaster);
    case SoundService::eEngineMixer:
        return xNew SoundServiceX(pParent, bMaster);
    case SoundService::eEngineNone:
        xReportHere("SoundService: No Sound Engine specified.");
        return nullptr;
    case SoundService::eEngineDirect:
        xReportHere("SoundService: Direct Sound support not yet implemented.");
        return nullptr;
    default:
        xReportHere("SoundService: Unrecognized Sound Engine.");
        return nullptr;
    }
}

// Slots.

bool SoundService::CheckChannel(int channel, const char* hintForAll)
{
    // -1 means every channel. With a hint, the caller is pointed to the main setting:
    // SetChannelVolume(-1, v) reports "Use SetMainVolume()" and returns 0.0. With a null hint, -1
    // fails ValidChannel and is reported as an invalid channel.
    if (channel == -1 && hintForAll)
    {
        xReportHere("%s", hintForAll);
        return false;
    }
    if (!ValidChannel(channel))
    {
        xReportHere("%s", cInvalidChannel);
        return false;
    }
    return true;
}

SoundService::SoundSlot* SoundService::Slot(int32_t index)
{
    // Valid indices are 0 to csMaxSounds - 1; anything else gives nullptr, which callers report.
    if (index < 0 || index >= csMaxSounds)
        return nullptr;
    return &sm_aSlots[index];
}

int32_t SoundService::TakeSlot(int32_t index)
{
    // -1 takes the lowest-numbered unloaded slot: with slots 0 and 1 loaded and slot 2 free, the
    // result is 2.
    if (index == -1)
    {
        for (int32_t i = 0; i < csMaxSounds; ++i)
        {
            if (!sm_aSlots[i].m_loaded)
            {
                index = i;
                break;
            }
        }
        if (index == -1)
        {
            xReportHere("ERROR: Too many sounds.");
            xThrow(7);
            return -1;
        }
    }
    SoundSlot* slot = Slot(index);
    if (!slot)
    {
        xReportHere("%s", cInvalidIndex);
        return -1;
    }
    // A slot named twice gives up its earlier sound rather than lose it.
    if (slot->m_loaded)
        UnloadSound(index);
    // m_key and m_typeName are left alone here, which is why LoadSound and LoadSoundFromSrf set
    // them right after.
    slot->m_playing = 0;
    slot->m_started = 0;
    slot->m_missing = 0;
    slot->m_loaded = 1;
    slot->m_duration = 0;
    // The loader is recorded so that the lock release in an engine's UnloadSound and the handover
    // in LetGoOfSlots know in whose name the resource is held.
    slot->m_pLoader = this;
    // Stays -1 unless an engine's LoadSound stores the handle of the lock it took.
    slot->m_lockHandle = -1;
    slot->m_fromReader = 0;
    return index;
}

// Returns the slot to its never-loaded state; m_channel -1 keeps it out of WaitsForEarlierSound's
// match. m_typeName and m_playOrder are left, to be overwritten by the next load or play.
void SoundService::ClearSlot(SoundSlot& slot)
{
    slot.m_key = 0;
    slot.m_pOwner = nullptr;
    slot.m_playing = 0;
    slot.m_started = 0;
    slot.m_missing = 0;
    slot.m_loaded = 0;
    slot.m_duration = 0;
    slot.m_channel = -1;
    slot.m_pHeader = nullptr;
    slot.m_startTime = 0;
    slot.m_endTime = 0;
    slot.m_pLoader = nullptr;
    slot.m_lockHandle = -1;
    slot.m_fromReader = 0;
}

int32_t SoundService::FindSoundResource(int32_t id, const char* typeName)
{
    ResourceService* pResources = ResourceService::Get();
    // Without a ResourceService the handle is -1, and the sound is treated as unregistered.
    int32_t handle =
        pResources ? pResources->FindResource(ResourceService::IdToName(id).c_str(), typeName) : -1;
    if (handle < 0)
        xTrace("SoundService: Sound resource %ld of type '%s' is not registered; it plays as silence.",
               static_cast<long>(id), typeName ? typeName : "");
    return handle;
}

int32_t SoundService::LoadSound(int32_t id, const char* typeName, int32_t index)
{
    // Bookkeeping only; the engine overrides call this first, then find the resource and read the
    // sound.
    index = TakeSlot(index);
    if (index < 0)
        return index;
    SoundSlot& slot = sm_aSlots[index];
    slot.m_typeName = typeName ? typeName : "";
    slot.m_key = id;
    return index;
}

void SoundService::UnloadSound(int32_t index)
{
    // The engine overrides free their own data and locks first, then end here.
    if (SoundSlot* slot = Slot(index))
        ClearSlot(*slot);
    else
        xReportHere("%s", cInvalidIndex);
}

int32_t SoundService::LoadSoundFromSrf(xSrf*, int32_t id, const char* typeName, int32_t index)
{
    index = TakeSlot(index);
    if (index < 0)
        return index;
    SoundSlot& slot = sm_aSlots[index];
    // Marks that no resource lock belongs to the slot, so UnloadLeftovers chooses DiscardSound for
    // it.
    slot.m_fromReader = 1;
    slot.m_typeName = typeName ? typeName : "";
    slot.m_key = id;
    return index;
}

// Frees the slot without an engine's unlock step; meant for sounds read from a caller's reader,
// which hold no lock. Does nothing for a slot that is not loaded.
void SoundService::DiscardSound(int32_t index)
{
    SoundSlot* slot = Slot(index);
    if (!slot)
    {
        xReportHere("%s", cInvalidIndex);
        return;
    }
    if (!slot->m_loaded)
        return;
    slot->m_key = 0;
    slot->m_pOwner = nullptr;
    slot->m_playing = 0;
    slot->m_started = 0;
    slot->m_missing = 0;
    slot->m_loaded = 0;
    slot->m_pHeader = nullptr;
    slot->m_pLoader = nullptr;
    slot->m_lockHandle = -1;
    slot->m_fromReader = 0;
}

// Playing.

void SoundService::PostInstantSound(int32_t index, int16_t channel)
{
    // Start and done are posted back to back to the parent, in that order, so listeners see a
    // complete sound of no length.
    Event start(ET_SoundStart);
    start.SetParam(0, index);
    Event done(ET_SoundDone);
    done.SetParam(0, index);
    if (m_pParent)
    {
        PostTo(m_pParent, start);
        PostTo(m_pParent, done);
    }
    // The channel index is not checked here; BeginPlay validates it before either caller gets this
    // far. The busy flag makes a later engine pass send channel-done.
    sm_aChannelBusy[channel] = 1;
}

SoundService::PlayStep SoundService::BeginPlay(int16_t channel, int32_t index, int32_t loopCount)
{
    // Checks run in this order: channel, then slot; a refusal leaves the slot unchanged.
    if (!ValidChannel(channel))
    {
        xReportHere("%s", cInvalidChannel);
        return ePlayRefused;
    }
    SoundSlot* slot = Slot(index);
    if (!slot || !slot->m_loaded)
    {
        xReportHere("%s", cInvalidIndex);
        return ePlayRefused;
    }
    // A channel reserved by another instance is only reported; the play still goes ahead.
    if (sm_apChannelReserver[channel] && sm_apChannelReserver[channel] != this)
        xReportHere("ERROR: This sound channel is reserved.");
    // Recorded even for instant plays, so m_channel always names the last channel the slot was
    // played on.
    slot->m_channel = channel;
    // A count below 1 (it can come from the game server) plays nothing, like a missing sound.
    if (slot->m_missing || loopCount < 1)
    {
        PostInstantSound(index, channel);
        return ePlayInstant;
    }
    // The engine passes use SendTo to send start and done to this owner.
    slot->m_pOwner = this;
    slot->m_playing = 1;
    slot->m_started = 0;
    // Three plays in a row get orders 1, 2 and 3, whichever instances make them.
    slot->m_playOrder = ++sm_playCount;
    sm_aChannelBusy[channel] = 1;
    return ePlayQueue;
}

void SoundService::PlaySound(int16_t channel, int32_t index, int32_t loopCount, int16_t)
{
    // Only the shared bookkeeping; engine subclasses do the actual queueing.
    BeginPlay(channel, index, loopCount);
}

void SoundService::StopChannel(int16_t) {}

uint32_t SoundService::GetSoundDuration(int32_t index)
{
    SoundSlot* slot = Slot(index);
    if (!slot)
    {
        xReportHere("%s", cInvalidIndex);
        return 0;
    }
    // A missing sound reports 0, whatever m_duration holds.
    return slot->m_missing ? 0 : slot->m_duration;
}

void SoundService::ApplyVolumes() {}

void SoundService::ApplyChangedVolumes()
{
    if (!sm_volumesChanged)
        return;
    ApplyVolumes();
    sm_volumesChanged = 0;
}

bool SoundService::WaitsForEarlierSound(const SoundSlot& slot)
{
    // Scans all slots. The slot itself never matches, since its own order is not less than itself.
    // Example: A (order 5) and B (order 7) both playing on channel 1: B waits until A's m_playing
    // drops to 0.
    for (const SoundSlot& other : sm_aSlots)
        if (other.m_playing && other.m_channel == slot.m_channel && other.m_playOrder < slot.m_playOrder)
            return true;
    return false;
}

void SoundService::SendChannelDone(int channel)
{
    // The busy check sends channel-done once per busy period; repeated calls do nothing until a
    // play marks the channel busy again.
    if (!ValidChannel(channel) || !sm_aChannelBusy[channel])
        return;
    sm_aChannelBusy[channel] = 0;
    Event done(ET_SoundChannelDone);
    done.SetParam(0, static_cast<int32_t>(channel));
    // A reserver alone hears about its channel; otherwise all of this instance's children do,
    // which for the master means its slaves.
    if (sm_apChannelReserver[channel])
        SendTo(sm_apChannelReserver[channel], done);
    else
        SendToChildren(done);
}

// Volumes, mutes and reservations.

double SoundService::SetMainVolume(double volume)
{
    // Each setter returns the old value, so a caller can restore it later.
    double old = sm_mainVolume;
    sm_mainVolume = volume;
    sm_volumesChanged = 1;
    return old;
}

double SoundService::GetMainVolume() const { return sm_mainVolume; }

int16_t SoundService::SetMainMute(int16_t mute)
{
    int16_t old = sm_mainMute;
    sm_mainMute = mute;
    sm_volumesChanged = 1;
    return old;
}

int16_t SoundService::IsMainMute() const { return sm_mainMute; }

double SoundService::SetChannelVolume(int16_t channel, double volume)
{
    if (!CheckChannel(channel, "Attention: Use SetMainVolume()."))
        return 0.0;
    double old = sm_aChannelVolume[channel];
    sm_aChannelVolume[channel] = volume;
    sm_volumesChanged = 1;
    return old;
}

double SoundService::GetChannelVolume(int16_t channel)
{
    if (!CheckChannel(channel, "Attention: Use GetMainVolume()."))
        return 0.0;
    sm_volumesChanged = 1;
    return sm_aChannelVolume[channel];
}

int16_t SoundService::SetChannelMute(int16_t channel, int16_t mute)
{
    if (!CheckChannel(channel, "Attention: Use SetMainMute()."))
        return 0;
    int16_t old = sm_aChannelMute[channel];
    sm_aChannelMute[channel] = mute;
    sm_volumesChanged = 1;
    return old;
}

int16_t SoundService::IsChannelMute(int16_t channel)
{
    if (!CheckChannel(channel, "Attention: Use IsMainMute()."))
        return 0;
    return sm_aChannelMute[channel];
}

int16_t SoundService::ReserveChannel(int16_t channel)
{
    if (!CheckChannel(channel, nullptr))
        return 0;
    // First come, first served: returns 0 while any instance holds the channel, including the
    // caller itself, so a second reserve by the same instance also returns 0.
    if (sm_apChannelReserver[channel])
        return 0;
    sm_apChannelReserver[channel] = this;
    return 1;
}

void SoundService::ReleaseChannel(int16_t channel)
{
    if (!CheckChannel(channel, nullptr))
        return;
    // Only the holder may release; anyone else is reported and the reservation stays.
    if (sm_apChannelReserver[channel] != this)
    {
        xReportHere("ERROR: You don't have this sound channel reserved.");
        return;
    }
    sm_apChannelReserver[channel] = nullptr;
}

SoundService* SoundService::GetChannelReserver(int16_t channel)
{
    if (!CheckChannel(channel, nullptr))
        return nullptr;
    return sm_apChannelReserver[channel];
}

int32_t SoundService::FindSound(int32_t key) const
{
    // Returns the lowest loaded slot with this key. TakeSlot does not check keys, so one key can
    // sit in several slots.
    for (int32_t i = 0; i < csMaxSounds; ++i)
        if (sm_aSlots[i].m_key == key && sm_aSlots[i].m_loaded)
            return i;
    return -1;
}

// Events.

int16_t SoundService::Handle(Event& event)
{
    switch (event.GetType())
    {
    case ET_Startup:
        // The active flag gates the forwarding of start and done below.
        SetActive(1);
        break;
    case ET_Shutdown:
        SetActive(0);
        break;
    case ET_SoundStart:
    case ET_SoundDone:
        // Start and done reach this instance through an engine's SendTo on the slot owner; they go
        // on to the parent only while the instance is active.
        if (IsActive() && m_pParent)
            PostTo(m_pParent, event);
        break;
    case ET_SoundChannelDone:
        if (IsActiveInTree() && m_pParent)
            PostTo(m_pParent, event);
        break;
    // The resource is about to be replaced: its slot is emptied, and the index is kept so the
    // matching lock request can load it again at the same index, keeping callers' indices valid.
    case ET_ResourceUnlockRequest: {
        int32_t handle = static_cast<int32_t>(event.GetParam(0));
        // The slot whose lock this instance holds (another user may hold a sound of the same ID).
        int32_t index = -1;
        for (int32_t i = 0; i < csMaxSounds && index < 0; ++i)
        {
            const SoundSlot& s = sm_aSlots[i];
            if (s.m_loaded && s.m_pLoader == this && s.m_lockHandle == handle)
                index = i;
        }
        if (index < 0)
        {
            xReportHere("Trying to reload a sound resource which is not currently loaded");
            break;
        }
        // A playing sound keeps its slot, and no reload entry is made, so the later lock request
        // does nothing for it.
        if (sm_aSlots[index].m_playing)
        {
            xTrace("SoundService: Ignoring Reload request for sound resource which is currently playing.");
            break;
        }
        // Keyed by handle; a second request for the same handle overwrites the earlier index.
        m_reloadIndex[handle] = index;
        UnloadSound(index);
        break;
    }
    case ET_ResourceLockRequest: {
        ResourceService* pResources = ResourceService::Get();
        int32_t handle = static_cast<int32_t>(event.GetParam(0));
        auto it = m_reloadIndex.find(handle);
        // A lock request for a handle this instance did not unload is ignored.
        if (!pResources || it == m_reloadIndex.end())
            break;
        int32_t index = it->second;
        m_reloadIndex.erase(it);
        std::string type = pResources->GetType(handle);
        // Goes through the virtual LoadSound, so the engine's version runs and takes a new lock
        // and header.
        LoadSound(ResourceService::NameToId(pResources->GetName(handle).c_str()), type.c_str(), index);
        break;
    }
    default:
        break;
    }
    // Every event, handled here or not, still reaches the base handler.
    return EventHandler::Handle(event);
}

// Ends of instances.

void SoundService::LetGoOfSlots()
{
    // Called from the engine destructors, so the virtual UnloadSound below still reaches the
    // engine's version.
    ResourceService* pResources = ResourceService::Get();
    for (int32_t i = 0; i < csMaxSounds; ++i)
    {
        SoundSlot& slot = sm_aSlots[i];
        // Nobody is left to hear about a sound this instance played.
        if (slot.m_pOwner == this)
            slot.m_pOwner = nullptr;
        // The master keeps its own loads; UnloadLeftovers ends those.
        if (!slot.m_loaded || slot.m_pLoader != this || sm_pMaster == this)
            continue;
        // The slot stays loaded for the others (effects are shared); the master takes over the lock.
        if (!sm_pMaster)
        {
            UnloadSound(i);
            continue;
        }
        if (slot.m_lockHandle >= 0 && pResources)
        {
            // The lock is taken in the master's name before this instance's lock is dropped, so
            // the resource is never left unlocked in between.
            pResources->LockSrf(slot.m_lockHandle, sm_pMaster);
            pResources->UnlockSrf(slot.m_lockHandle, this);
        }
        slot.m_pLoader = sm_pMaster;
    }
}

void SoundService::UnloadLeftovers()
{
    for (int32_t i = 0; i < csMaxSounds; ++i)
    {
        if (!sm_aSlots[i].m_loaded)
            continue;
        xTrace("**** Attention: A sound was not properly unloaded.");
        // Reader-loaded slots hold no lock, so they are discarded rather than unloaded.
        if (sm_aSlots[i].m_fromReader)
            DiscardSound(i);
        else
            UnloadSound(i);
        // Cleared after both paths, because DiscardSound leaves the duration, channel and times in
        // place.
        ClearSlot(sm_aSlots[i]);
    }
}
