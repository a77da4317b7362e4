// The advertisement break: the announcement, the list, each ad or its stand-by, the way back, the close.
#include "GameClient/Screens/AdsUI.h"
#include "GameClient/Ads/AdPlayService.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Animate/BackgroundService.h"
#include "GameClient/Client/GameClient.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Game/QuorListKind.h"
#include "GameClient/Game/QuorSessionState.h"
#include "GameClient/Sound/HostVoiceService.h"
#include "GameClient/UI/TimerControl.h"
#include "GameClient/UI/UIManager.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xPlainFileName.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>

namespace
{
constexpr int16_t cTimerBase = 10;

std::string AdFolder()
{
    GameClient* pClient = GetGameClient();
    return pClient ? pClient->GetAdFolderPath() : std::string();
}
} // namespace

AdsUI::AdsUI(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("AdsUI");
    // Stays inactive until ET_Startup, so phrase-done events and NextAd are ignored before then.
    SetActive(0);
}

AdsUI::~AdsUI()
{
    StopChannels();
    delete m_pGame;
    delete m_pTimer;
    delete m_pVoice;
    delete m_pAdPlayer;
    delete m_pAnim;
}

void AdsUI::Init(int16_t depth)
{
    // Init runs only once; a later call returns because the animation service already exists.
    if (m_pAnim)
        return;
    m_depth = depth;
    m_pAnim = xNew AnimateService(this, 0);
    m_pAnim->Startup(cArt, cScreenRect, false);
    m_pAdPlayer = xNew AdPlayService(this);
    m_pAdPlayer->Init(AdFolder().c_str(), static_cast<int16_t>(depth + cAdDepthOffset));
    m_pVoice = xNew HostVoiceService(this);
    m_pVoice->Init();
    m_pVoice->AddPhrase(cPhraseAnnounce, static_cast<int16_t>(cPhraseAnnounce));
    m_pVoice->AddPhrase(cPhraseBack, static_cast<int16_t>(cPhraseBack));
    m_pTimer = xNew TimerControl(this);
    m_pTimer->Init(cTimerBase, 0, depth);
    m_pGame = xNew QuorGameService(this, false);
}

// Negative durations become 0, and longer ones are capped at cMaxStandByMs.
int32_t AdsUI::ClampDuration(int32_t ms) { return std::clamp(ms, int32_t{0}, cMaxStandByMs); }

void AdsUI::UpdateCursor()
{
    if (UIManager* pUI = dynamic_cast<UIManager*>(m_pParent))
        pUI->UpdateCursor();
}

void AdsUI::Play(int16_t channel, int16_t scene)
{
    // A busy channel is stopped first, so the new scene replaces the old one rather than joining
    // it.
    if (m_pAnim->IsChannelActive(channel))
        m_pAnim->StopScene(channel);
    AnimatePlayRequest r;
    r.channel = channel;
    r.first = scene;
    r.depth = m_depth;
    m_pAnim->Play(r);
}

void AdsUI::StopChannels()
{
    if (!m_pAnim)
        return;
    // Only channels 0 and 1 are ever played.
    for (int16_t c = 0; c < 2; ++c)
        if (m_pAnim->IsChannelActive(c))
            m_pAnim->StopScene(c);
}

void AdsUI::Startup()
{
    xTrace("AdsUI: Startup.");
    SetActive(1);
    // The host sends the list with the break's start, so it may have come before the screen started: it
    // is kept here and forgotten when the break ends.
    m_phraseDone = m_readyToShutdown = m_shutdownRequested = false;
    m_standingBy = m_playingAd = m_ending = m_closing = false;
    PostTo(m_pAdPlayer, ET_Startup);
    m_pAnim->SetText(cNoticeSlot, nullptr);
    m_pAnim->SetText(cTextSlot, "We'll be back with more\nQUORUMATIC\nafter these messages");
    Play(0, 14);
    // Unsigned subtraction keeps the elapsed time correct when the tick count wraps.
    const uint32_t since = xTickCount() - QuorGameService::GetSessionState().phaseTick;
    // A break that starts late goes straight to the ads without the announcement.
    if (since <= cLateMs)
        m_pVoice->PlayPhrase(cPhraseAnnounce);
    else
        OnPhraseDone(cPhraseAnnounce);
    if (m_pParent)
        PostTo(m_pParent, ET_StartupDone);
}

void AdsUI::OnPhraseDone(int32_t phrase)
{
    // The end of the welcome back only signals readiness to close.
    if (phrase == cPhraseBack)
    {
        PostTo(this, ET_AdsUIReadyToShutdown);
        return;
    }
    // Only the first end of the announcement proceeds; m_phraseDone also blocks the forced call
    // made by ET_Shutdown.
    if (phrase != cPhraseAnnounce || m_phraseDone)
        return;
    if (m_pParent)
    {
        Event disable(ET_ControlPanelDisable);
        disable.SetParam(0, int32_t{1});
        PostTo(m_pParent, disable);
        // At once: with no ads the way back restores the show in this same call.
        SendTo(m_pParent, ET_UISaveAndHideVisibleState);
    }
    StopChannels();
    m_phraseDone = true;
    NextAd();
}

void AdsUI::OnListItem(const Event& event)
{
    Entry entry;
    const std::string name = event.GetText(2);
    // Names from the room are plain file names in the ad folder; anything else is never opened.
    if (xIsPlainFileName(name))
    {
        // A refused name leaves the path empty, so NextAd gives that slot a stand-by for its
        // duration.
        entry.path = AdPlayService::JoinFolder(AdFolder(), name);
    }
    else
        xTrace("AdsUI: The ad name \"%s\" is refused; it counts as not downloaded.", name.c_str());
    entry.secondName = event.GetText(3);
    entry.duration = ClampDuration(event.GetNumber(4));
    m_entries.push_back(entry);
}

void AdsUI::NextAd()
{
    // Both the announcement and the list must be done, so whichever finishes last starts the first
    // ad; m_ending stops any further advance once the break has ended.
    if (!m_phraseDone || !m_listDone || m_ending || !IsActive())
        return;
    m_standingBy = m_playingAd = false;
    if (m_next >= m_entries.size())
    {
        EndOfAds();
        return;
    }
    // The index advances before anything plays, so each entry is used exactly once.
    const Entry& entry = m_entries[m_next++];
    // The file is checked when its turn comes, so an ad that finished downloading during the break
    // still plays.
    if (!entry.path.empty() && xFileExists(xFileSpec(entry.path.c_str())))
    {
        xTrace("AdsUI: Playing Ad file name = %s", entry.path.c_str());
        Event load(ET_Load);
        load.SetParam(0, entry.path.c_str());
        load.SetParam(1, entry.secondName.c_str());
        PostTo(m_pAdPlayer, load);
        PostTo(m_pAdPlayer, ET_AdPlay);
        m_playingAd = true;
        UpdateCursor();
        return;
    }
    m_standingBy = true;
    m_standByMs = entry.duration;
    UpdateCursor();
    m_pAnim->SetText(cNoticeSlot, "Please Stand By . . .");
    m_pAnim->SetText(cTextSlot, "Waiting for ads to download.");
    Play(0, 1);
    Play(1, 14);
    // The timer is started once and stays up until TryShutdown; later stand-bys only reset it.
    if (!m_timerUp)
    {
        m_timerUp = true;
        SendTo(m_pTimer, ET_Startup);
    }
    m_pTimer->Set(static_cast<uint32_t>(entry.duration));
}

void AdsUI::EndOfAds()
{
    m_ending = true;
    // The faceoff player, or a break already told to close, skips the welcome back and gets ready
    // at once.
    if (QuorGameService::IsFaceoffPlayer() || m_shutdownRequested)
        PostTo(this, ET_AdsUIReadyToShutdown);
    else
        m_pVoice->PlayPhrase(cPhraseBack);
    if (m_pParent)
    {
        SendTo(m_pParent, ET_UIRestoreVisibleState);
        Event enable(ET_ControlPanelDisable);
        enable.SetParam(0, int32_t{0});
        PostTo(m_pParent, enable);
    }
    if (UIManager* pUI = dynamic_cast<UIManager*>(m_pParent))
        if (BackgroundService* pBackground = pUI->GetBackground())
            pBackground->StartTiles();
    m_pAnim->SetText(cNoticeSlot, nullptr);
    m_pAnim->SetText(cTextSlot, "And now, back to\nQUORUMATIC");
    StopChannels();
    Play(0, 14);
    UpdateCursor();
}

void AdsUI::TryShutdown()
{
    // Needs both the close request and readiness, which may come in either order; m_closing lets
    // the close run only once.
    if (!m_shutdownRequested || !m_readyToShutdown || m_closing)
        return;
    m_closing = true;
    xTrace("AdsUI: Shutdown.");
    if (m_timerUp)
    {
        m_timerUp = false;
        PostTo(m_pTimer, ET_Shutdown);
    }
    PostTo(m_pAdPlayer, ET_Shutdown);
}

int16_t AdsUI::Handle(Event& event)
{
    const EventHandler* pSource = event.GetSource();
    switch (event.GetType())
    {
    case ET_Startup:
        Startup();
        return 0;
    case ET_HostVoicePhraseStart:
        xTrace("AdsUI: Host voice phrase %ld.", static_cast<long>(event.GetNumber(0)));
        return 0;
    case ET_HostVoicePhraseDone:
        if (IsActive())
            OnPhraseDone(event.GetNumber(0));
        return 0;
    case ET_QuorListStart:
        // Only ad lists reset the entries; lists of other kinds pass through untouched.
        if (event.GetNumber(0) == eListTypePlayAd)
        {
            m_receivingList = true;
            m_entries.clear();
            m_next = 0;
        }
        return 0;
    case ET_QuorListItem:
        if (m_receivingList && event.GetNumber(0) == eListTypePlayAd)
            OnListItem(event);
        return 0;
    case ET_QuorListEnd:
        if (m_receivingList && event.GetNumber(0) == eListTypePlayAd)
        {
            m_receivingList = false;
            m_listDone = true;
            NextAd();
        }
        return 0;
    case ET_AdPlayDone:
        // Done events from another source, or when no ad is playing, are ignored, so a stale one
        // cannot skip an entry.
        if (pSource == m_pAdPlayer && m_playingAd)
        {
            m_playingAd = false;
            UpdateCursor();
            NextAd();
        }
        return 0;
    case ET_Timer:
        // The timer only advances the list while a stand-by is showing.
        if (pSource == m_pTimer && m_standingBy)
        {
            StopChannels();
            NextAd();
        }
        return 0;
    case ET_AdsUIReadyToShutdown:
        m_readyToShutdown = true;
        TryShutdown();
        return 0;
    case ET_Shutdown:
        if (!IsActive())
            return 0;
        m_shutdownRequested = true;
        // Asked to close before the break is over: the welcome back is left out.
        if (!m_phraseDone)
            OnPhraseDone(cPhraseAnnounce);
        // A list that never came holds no more ads.
        if (!m_listDone && !m_receivingList)
        {
            m_listDone = true;
            NextAd();
        }
        TryShutdown();
        return 0;
    case ET_ShutdownDone:
        // The full reset waits for the ad player's confirmation, so the next break starts with an
        // empty list.
        if (pSource == m_pAdPlayer && m_closing)
        {
            StopChannels();
            m_playingAd = false;
            m_entries.clear();
            m_next = 0;
            m_listDone = m_receivingList = false;
            if (m_pParent)
                PostTo(m_pParent, ET_ShutdownDone);
            SetActive(0);
        }
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
