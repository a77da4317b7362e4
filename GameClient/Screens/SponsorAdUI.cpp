// The sponsor ad: the stand-by notice, the ad through the ad player, and the control panel locked meanwhile.
#include "GameClient/Screens/SponsorAdUI.h"
#include "GameClient/Ads/AdPlayService.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Client/GameClient.h"
#include "XPlat/X/xTrace.h"

namespace
{
void PostDisable(EventHandler* pFrom, EventHandler* pTo, int32_t disable)
{
    // With no target the notice is dropped.
    if (!pTo)
        return;
    Event event(ET_ControlPanelDisable);
    event.SetParam(0, disable);
    pFrom->PostTo(pTo, event);
}
} // namespace

// No services yet; Init must run before the first ET_Startup, whose handling uses both.
SponsorAdUI::SponsorAdUI(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("SponsorAdUI");
    SetActive(0);
}

SponsorAdUI::~SponsorAdUI()
{
    StopChannels();
    delete m_pAdPlayer;
    delete m_pAnim;
}

void SponsorAdUI::Init(int16_t depth)
{
    // Init runs once; later calls keep the first depth.
    if (m_pAnim)
        return;
    m_depth = depth;
    m_pAnim = xNew AnimateService(this, 0);
    m_pAnim->Startup(cArt, cScreenRect, false);
    m_pAdPlayer = xNew AdPlayService(this);
    GameClient* pClient = GetGameClient();
    // The ad player draws cAdDepthOffset above the notice, e.g. depth 10 gives 40; without a game
    // client it gets an empty folder path.
    m_pAdPlayer->Init(pClient ? pClient->GetAdFolderPath() : "",
                      static_cast<int16_t>(depth + cAdDepthOffset));
}

void SponsorAdUI::StopChannels()
{
    // Channels 0 and 1 carry the stand-by scenes.
    if (!m_pAnim)
        return;
    for (int16_t c = 0; c < 2; ++c)
        if (m_pAnim->IsChannelActive(c))
            m_pAnim->StopScene(c);
}

void SponsorAdUI::Startup(const Event& event)
{
    if (IsActive())
        return;
    xTrace("SponsorAdUI: Startup.");
    SetActive(1);
    m_file = event.GetText(0);
    m_secondName = event.GetText(1);
    const int32_t type = event.GetParamType(2);
    // Parameter 2 counts only when it is a non-zero number; missing, text or data means standing
    // by first.
    m_playNow = type != ePTNone && type != ePTString && type != ePTData && event.GetParam(2) != 0;
    m_played = m_closing = false;
    SendTo(m_pAdPlayer, ET_Startup);
    if (m_playNow)
    {
        PlayAd();
        return;
    }
    m_standingBy = true;
    m_pAnim->SetText(7, "Please Stand By...");
    m_pAnim->SetText(8, "Downloading sponsor advertisement.");
    for (int16_t c = 0; c < 2; ++c)
    {
        AnimatePlayRequest r;
        r.channel = c;
        // Channel 0 plays scene 1 and channel 1 scene 14, both at the screen's depth, showing the
        // texts set in slots 7 and 8.
        r.first = c == 0 ? 1 : 14;
        r.depth = m_depth;
        m_pAnim->Play(r);
    }
}

void SponsorAdUI::PlayAd()
{
    // The ad plays once per start; Startup clears m_played.
    if (m_played)
        return;
    m_played = true;
    m_standingBy = false;
    StopChannels();
    xTrace("SponsorAdUI: Playing Ad file name = %s", m_file.c_str());
    Event load(ET_Load);
    load.SetParam(0, m_file.c_str());
    load.SetParam(1, m_secondName.c_str());
    // The load is posted before the play request, so the ad player has the file names first.
    PostTo(m_pAdPlayer, load);
    PostTo(m_pAdPlayer, ET_AdPlay);
    // The panel stays locked until the ad player confirms its shutdown.
    PostDisable(this, m_pParent, 1);
}

int16_t SponsorAdUI::Handle(Event& event)
{
    const EventHandler* pSource = event.GetSource();
    switch (event.GetType())
    {
    case ET_Startup:
        Startup(event);
        return 0;
    case ET_InstructionsAllowSkip:
        // Permission to skip matters only during stand-by; an ad already playing is not started
        // again.
        if (IsActive() && m_standingBy)
            PlayAd();
        return 0;
    case ET_AdPlayDone:
        if (pSource == m_pAdPlayer)
            PostTo(this, ET_Shutdown);
        return 0;
    case ET_Shutdown:
        if (!IsActive() || m_closing)
            return 0;
        // m_closing keeps repeated shutdown requests from reaching the ad player twice; the screen
        // stays active until the ad player answers.
        m_closing = true;
        xTrace("SponsorAdUI: Shutdown.");
        PostTo(m_pAdPlayer, ET_Shutdown);
        return 0;
    case ET_ShutdownDone:
        if (pSource == m_pAdPlayer && m_closing)
        {
            StopChannels();
            if (m_pParent)
                PostTo(m_pParent, ET_ShutdownDone);
            // The panel is unlocked with 0 even when no ad played, as when a shutdown came during
            // stand-by.
            PostDisable(this, m_pParent, 0);
            m_closing = false;
            SetActive(0);
        }
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
