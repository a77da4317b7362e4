// The frame shared by the face-off segue, rules and summary screens; see the header.
#include "GameClient/Screens/FaceoffScreen.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Animate/BackgroundService.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Screens/ScreenKit.h"
#include "GameClient/Sound/HostVoicePhrase.h"
#include "GameClient/Sound/HostVoiceService.h"
#include "GameClient/Statistics/StatisticsService.h"
#include "GameClient/UI/TimerControl.h"
#include "XPlat/X/xMemory.h"

// m_depth and m_lastChannel are kept for Play and StopAll. The animation, countdown and voice are
// always made here. m_pGame and m_pBackground stay null when no master exists, which is why the
// screens test them before use.
FaceoffScreen::FaceoffScreen(EventHandler* pParent, const char* name, int32_t art, int16_t depth,
                             int16_t lastChannel, PhraseAdder addPhrases, bool withStatistics)
    : EventHandler(pParent), m_depth(depth), m_lastChannel(lastChannel)
{
    SetName(name);
    SetActive(0);
    m_pAnim = xNew AnimateService(this, 0);
    m_pAnim->Startup(art, cScreenRect, false);
    m_pTimer = xNew TimerControl(this);
    m_pTimer->Init(10, TimerControl::eStyleDigits, depth);
    m_pVoice = xNew HostVoiceService(this);
    m_pVoice->Init();
    // Registered here, loaded when spoken: a start adds no objects.
    addPhrases(*m_pVoice);
    // Without a game master m_pGame stays null. The PostTo calls to it in the rules, segue and
    // summary screens are each guarded by a null test.
    if (QuorGameService::HasMaster())
        m_pGame = xNew QuorGameService(this, false);
    if (withStatistics)
        m_pStats = xNew StatisticsService(this, false);
    if (BackgroundService::GetMasterInstance())
        m_pBackground = xNew BackgroundService(this, 0);
}

FaceoffScreen::~FaceoffScreen()
{
    // StopAll works through m_pAnim, so the channels are stopped before any slave is deleted.
    if (m_pAnim)
        StopAll();
    delete m_pBackground;
    delete m_pStats;
    delete m_pGame;
    delete m_pVoice;
    delete m_pTimer;
    delete m_pAnim;
}

void FaceoffScreen::AddOnePartPhrases(HostVoiceService& voice, std::initializer_list<int32_t> ids)
{
    for (int32_t id : ids)
    {
        // The phrase id is also used as its one part number, cast to int16_t.
        voice.AddPhrase(id, static_cast<int16_t>(id));
        // Each phrase is unloaded right after it is registered, so none is held in memory until a
        // screen loads it to speak.
        voice.GetPhrase(id)->Unload();
    }
}

void FaceoffScreen::Play(int16_t channel, int16_t scene, bool holds)
{
    ScreenKit::Play(*m_pAnim, channel, scene, holds, m_depth);
}

// StopChannels runs from 0 up to and including m_lastChannel. That is channels 0 and 1 for the
// rules and segue screens, and 0 to 17 for the summary.
void FaceoffScreen::StopAll() { ScreenKit::StopChannels(*m_pAnim, 0, m_lastChannel); }

void FaceoffScreen::OpenScene(int16_t channel, int16_t scene, int16_t music)
{
    // Every channel is stopped first, so the opening plays alone even if an earlier close was
    // still running.
    StopAll();
    Play(channel, scene, true);
    SendTo(m_pTimer, ET_Startup);
    m_pTimer->Set(QuorGameService::RoundTimeLeft(true));
    if (m_pBackground)
    {
        // Music is loaded and then started, and only when a background slave exists.
        m_pBackground->LoadMusic(music);
        m_pBackground->StartupMusic(music);
    }
}

void FaceoffScreen::CloseScene(int16_t channel, int16_t scene)
{
    StopAll();
    Play(channel, scene, false);
    PostTo(m_pTimer, ET_Shutdown);
    m_pVoice->StopVoice();
}

void FaceoffScreen::Closed()
{
    // The parent is told first. The screen then stops its channels and goes inactive, so a later
    // ET_Shutdown fails each screen's IsActive test.
    PostTo(m_pParent, ET_ShutdownDone);
    StopAll();
    SetActive(0);
}

void FaceoffScreen::UnloadSpokenPhrase(const Event& event)
{
    // Param 0 holds the phrase id. When the voice has no phrase for that id, GetPhrase returns
    // null and nothing is unloaded.
    if (HostVoicePhrase* pPhrase = m_pVoice->GetPhrase(static_cast<int32_t>(event.GetParam(0))))
        pPhrase->Unload();
}
