// The ad player: load, play, the scenes that follow the sound, the end of the ad, and the unload.
#include "GameClient/Ads/AdPlayService.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Sound/SoundService.h"
#include "XPlat/X/Graphics/xSpriteEngine.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xPlainFileName.h"
#include "XPlat/X/xSrf.h"
#include "XPlat/X/xTrace.h"


// The service starts inactive; ET_Startup makes it and its sound service active.
AdPlayService::AdPlayService(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("AdPlayService");
    SetActive(0);
}

AdPlayService::~AdPlayService()
{
    // Unload runs first because it stops scenes and the sound channel through the services deleted
    // next.
    Unload();
    delete m_pReader;
    delete m_pSound;
    delete m_pAnim;
}

void AdPlayService::Init(const char* adFolder, int16_t depth)
{
    // A second call is refused with a trace, and the services made by the first call stay in use.
    if (m_pAnim)
    {
        xTrace("ERROR: AdPlayService::Init() called twice.");
        return;
    }
    // A slave animate service (second argument 0), so a master must already have been made.
    // Startup with art -1 loads no art here; the ad's art comes later through LoadExt.
    m_pAnim = xNew AnimateService(this, 0);
    // The ad draws on a sprite engine of its own, over the whole show.
    m_pAnim->Startup(-1, cScreenRect, true);
    // The engine makes its working lists on its first update: made now, they belong to the ad player's
    // life rather than to the first ad break's.
    if (xSpriteEngine* pEngine = m_pAnim->GetEngine())
        pEngine->Update();
    // The sound service stays inactive until ET_Startup, and it may be absent: every later use
    // checks m_pSound.
    m_pSound = CreateSoundService(this, 0);
    if (m_pSound)
    {
        m_pSound->Init();
        m_pSound->SetActive(0);
    }
    m_pReader = xNew xSrf("AdPlayService");
    // A null folder becomes empty, and for an empty folder JoinFolder adds no separator.
    m_folder = adFolder ? adFolder : "";
    m_depth = depth;
}

std::string AdPlayService::JoinFolder(const std::string& folder, const std::string& name)
{
    // The folder may come with or without its closing separator.
    std::string base = folder;
    // Example: "ads" and "ads/" both give the base "ads/" before the name is set on the spec.
    if (!base.empty() && base.back() != '/' && base.back() != '\\')
        base += '/';
    xFileSpec spec(base.c_str());
    xFileChangeFileSpec(spec, name.c_str());
    return spec.c_str();
}

std::string AdPlayService::PathOf(const std::string& name) const
{
    // Absolute paths skip the folder. Any other name must pass xIsPlainFileName, or it yields an
    // empty path that Load treats as a failure.
    if (xFileIsAbsolutePath(name.c_str()))
        return name;
    if (!xIsPlainFileName(name))
        return std::string();
    return JoinFolder(m_folder, name);
}

void AdPlayService::Fail(const char* why, const std::string& name)
{
    // Room data or a download gone wrong: a trace line, never the error exit or a modal box.
    xTrace("ERROR: AdPlayService: the ad \"%s\" %s; it is skipped.", name.c_str(), why);
    // Unload runs first and m_failed is set after it, so the flag outlives the unload. The parent
    // gets ET_AdPlayDone instead of ET_LoadDone and can move on.
    Unload();
    m_failed = true;
    if (m_pParent)
        PostTo(m_pParent, ET_AdPlayDone);
}

void AdPlayService::Load(const std::string& name, const std::string& secondName)
{
    if (!IsActive())
    {
        xTrace("ERROR: AdPlayService not started up.");
        return;
    }
    // A new load replaces any ad still loaded.
    if (m_loaded)
        Unload();
    m_failed = false;
    const std::string path = PathOf(name);
    if (path.empty())
    {
        Fail("is not a plain file name", name);
        return;
    }
    xTrace("AdPlayService: Load \"%s\".", path.c_str());
    const int16_t savedCode = xGetErrorCode();
    // The reader, art and sound are read in one protected region. An error in any of them gives a
    // nonzero code instead of leaving this function, and the program's error code is restored
    // afterwards.
    const int16_t code = xProtected([&] {
        m_pReader->AddFile(0, xFileSpec(path.c_str()), 0);
        m_pAnim->LoadExt(m_pReader, cArt);
        // Without a sound service the slot is -1, and Play starts no sound.
        m_slot = m_pSound ? m_pSound->LoadSoundFromSrf(m_pReader, cSound, "snd ", -1) : -1;
    });
    xSetErrorCode(savedCode);
    m_secondName = secondName;
    // What did load is unloaded with the rest.
    m_loaded = true;
    if (code != 0)
    {
        Fail("could not be read", path);
        return;
    }
    if (m_pParent)
        PostTo(m_pParent, ET_LoadDone);
}

void AdPlayService::PlayScene(int16_t channel, int16_t scene, uint16_t flags, uint16_t rate)
{
    AnimatePlayRequest r;
    r.channel = channel;
    r.first = scene;
    r.flags = flags;
    r.depth = m_depth;
    r.rate = rate;
    m_pAnim->Play(r);
}

void AdPlayService::StopScenes()
{
    if (!m_pAnim)
        return;
    for (int16_t c = 0; c < 3; ++c)
        if (m_pAnim->IsChannelActive(c))
            m_pAnim->StopScene(c);
}

void AdPlayService::Play()
{
    // After a failed load, a call to Play is expected and is only traced. m_failed is cleared, so
    // a second Play without a new load is reported as an error.
    if (!m_loaded)
    {
        // A failed load has already reported the ad's end.
        if (m_failed)
            xTrace("AdPlayService: Play skipped; the ad was not loaded.");
        else
            xTrace("ERROR: AdPlayService not loaded.");
        m_failed = false;
        return;
    }
    xTrace("AdPlayService: Play.");
    if (m_pSound)
    {
        // The channel's volume is saved only once per load, so a replay does not save the 1.0 set
        // below; Unload restores the saved value.
        if (!m_volumeSaved)
        {
            m_savedVolume = m_pSound->GetChannelVolume(cChannel);
            m_volumeSaved = true;
        }
        m_pSound->SetChannelVolume(cChannel, 1.0);
        m_pSound->StopChannel(cChannel);
        m_pSound->PlaySound(cChannel, m_slot, 1, 0);
    }
    // m_playing lets ET_SoundChannelDone start the outro only for a sound this service played.
    m_playing = true;
}

void AdPlayService::Unload()
{
    // Unload does nothing without a load, so the destructor, Fail and ET_Shutdown may all call it.
    if (!m_loaded)
        return;
    xTrace("AdPlayService: Unload.");
    StopScenes();
    if (m_pSound)
    {
        m_pSound->StopChannel(cChannel);
        if (m_volumeSaved)
            m_pSound->SetChannelVolume(cChannel, m_savedVolume);
        if (m_slot >= 0)
            m_pSound->DiscardSound(m_slot);
    }
    m_volumeSaved = false;
    m_slot = -1;
    // Art loaded through LoadExt is released with UnloadExt, which leaves no resource lock to
    // undo.
    if (m_pAnim && m_pAnim->IsArtLoaded())
        m_pAnim->UnloadExt();
    // The reader drops every file that Load added, ready for the next AddFile.
    if (m_pReader)
        m_pReader->RemoveFile(cSrfAllFiles);
    m_loaded = false;
    m_playing = false;
}

int16_t AdPlayService::Handle(Event& event)
{
    const EventHandler* pSource = event.GetSource();
    switch (event.GetType())
    {
    case ET_Startup:
        SetActive(1);
        if (m_pSound)
            m_pSound->SetActive(1);
        if (m_pParent)
            PostTo(m_pParent, ET_StartupDone);
        return 0;
    case ET_Shutdown:
        Unload();
        if (m_pSound)
        {
            m_pSound->StopChannel(-1);
            m_pSound->SetActive(0);
        }
        StopScenes();
        SetActive(0);
        if (m_pParent)
            PostTo(m_pParent, ET_ShutdownDone);
        return 0;
    case ET_Load:
        Load(event.GetText(0), event.GetText(1));
        return 0;
    case ET_Unload:
        Unload();
        if (m_pParent)
            PostTo(m_pParent, ET_UnloadDone);
        return 0;
    case ET_AdPlay:
        Play();
        return 0;
    case ET_SoundStart:
        // When the ad's own sound starts, the intro plays on channel 0 and the overlay on channel
        // 1; other sounds are ignored.
        if (m_loaded && event.GetNumber(0, -1) == m_slot)
        {
            PlayScene(0, cSceneIntro, 2048, 3000);
            PlayScene(1, cSceneOverlay, 1, 1500);
        }
        return 0;
    case ET_SoundChannelDone:
        // When the sound ends, the intro and overlay stop and the outro plays on channel 2.
        if (m_loaded && m_playing && event.GetNumber(0, -1) == cChannel)
        {
            StopScenes();
            PlayScene(2, cSceneOutro, 2048, 3000);
        }
        return 0;
    case ET_AnimateDone:
        // Only the end of the outro on channel 2 ends the ad. Its play is logged with the sound's
        // duration, the parent is told, and the ad is unloaded.
        if (pSource == m_pAnim && m_loaded && event.GetNumber(0, -1) == 2)
        {
            const uint32_t ms = m_pSound && m_slot >= 0 ? m_pSound->GetSoundDuration(m_slot) : 0;
            QuorGameService::LogAdPlayed(m_secondName.c_str(), static_cast<int32_t>(ms));
            m_playing = false;
            if (m_pParent)
                PostTo(m_pParent, ET_AdPlayDone);
            Unload();
        }
        // Any event from the ad's animation is a point where pending resource updates are applied,
        // even after the ad has ended.
        if (pSource == m_pAnim)
            if (ResourceService* pResources = ResourceService::Get())
                pResources->ApplyPendingUpdates();
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
