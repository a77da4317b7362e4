// Music sequence: section choice, loading and the timer that starts the next section.
#include "GameClient/Animate/MusicSequence.h"
#include "GameClient/Event/TimerEventHandler.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Sound/SoundService.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xTrace.h"
#include <random>

namespace
{
// Every section plays on this one channel, so starting a section replaces the one before it.
constexpr int16_t cMusicChannel = 0;
} // namespace

// Each section has one handle, and -1 means not loaded.
MusicSequence::MusicSequence(EventHandler* pParent, int32_t baseId, int16_t sections, int16_t type)
    : EventHandler(pParent), m_baseId(baseId), m_sections(sections), m_type(type),
      m_handles(static_cast<size_t>(sections), -1)
{
    SetName("MusicSequence");
    SetActive(1);
    m_pSound = CreateSoundService(this, 0);
    if (m_pSound)
        m_pSound->SetActive(1);
    m_pTimer = xNew TimerEventHandler(this);
}

MusicSequence::~MusicSequence()
{
    // The channel is stopped before the sections are unloaded.
    Stop();
    Unload();
    delete m_pTimer;
    delete m_pSound;
}

// The next section is timed to start 2000 ms before the current one ends: a 10000 ms section
// schedules it at 8000 ms. A section of 2500 ms or less waits 500 ms.
uint32_t MusicSequence::NextDelay(uint32_t sectionMs) { return sectionMs > 2500 ? sectionMs - 2000 : 500; }

void MusicSequence::LoadSection(int section)
{
    // An already loaded section is skipped. A failed load leaves -1, so a later call tries again.
    if (!m_pSound || m_handles[section] >= 0)
        return;
    // The resource id is the base id plus the section: base 3000, section 2 loads 3002.
    m_handles[section] = m_pSound->LoadSound(m_baseId + section, cResTypeMn01, -1);
    if (m_handles[section] >= 0)
        xTrace("Music: Loaded Music Section %d.", section);
}

void MusicSequence::Load()
{
    for (int i = 0; i < m_sections; ++i)
        LoadSection(i);
}

void MusicSequence::Unload()
{
    for (int i = 0; i < m_sections; ++i)
    {
        if (m_handles[i] < 0)
            continue;
        if (m_pSound)
            m_pSound->UnloadSound(m_handles[i]);
        m_handles[i] = -1;
        xTrace("Music: Unloaded Music Section %d.", i);
    }
}

void MusicSequence::Startup()
{
    m_started = false;
    m_current = -1;
    PlayNext();
}

void MusicSequence::Stop()
{
    if (m_pTimer)
        m_pTimer->ClearTimer(0);
    // The channel is stopped only when a current section is loaded.
    if (m_pSound && m_current >= 0 && m_handles[m_current] >= 0)
        m_pSound->StopChannel(cMusicChannel);
}

int16_t MusicSequence::ChooseNext()
{
    static std::minstd_rand random;
    switch (m_type)
    {
    case 1:
        // Type 1 reseeds from the tick count on every call, picks any section, and can repeat one.
        random.seed(xTickCount());
        return static_cast<int16_t>(random() % static_cast<unsigned>(m_sections));
    case 4:
        // Type 4 plays section 0 first, then random sections from 1 to sections - 1. With 5
        // sections, later picks are 1 to 4.
        if (!m_started || m_sections < 2)
            return 0;
        return static_cast<int16_t>(1 + random() % static_cast<unsigned>(m_sections - 1));
    default:
        // Other types play in order and wrap around. Startup sets m_current to -1, so the first
        // section is 0.
        return static_cast<int16_t>((m_current + 1) % m_sections);
    }
}

void MusicSequence::PlayNext()
{
    if (m_sections <= 0)
        return;
    m_current = ChooseNext();
    m_started = true;
    xTrace("Music: Startup Music %d Section %d", static_cast<int>(m_baseId), m_current);
    // A section not loaded ahead of time is loaded here, on demand.
    if (m_handles[m_current] < 0)
    {
        xTrace("***** Warning ***** Music: Trying to play a Music Section which has not yet been loaded.");
        LoadSection(m_current);
        if (m_handles[m_current] < 0)
        {
            xReportHere("ERROR: Trying to play a Music Section which failed to load.");
            return;
        }
    }
    if (!m_pSound)
        return;
    m_pSound->PlaySound(cMusicChannel, m_handles[m_current], 1, 0);
    // Restarts the timer so only one next-section deadline is pending.
    m_pTimer->ClearTimer(0);
    m_pTimer->SetTimer(0, NextDelay(m_pSound->GetSoundDuration(m_handles[m_current])), 0);
}

int16_t MusicSequence::Handle(Event& event)
{
    switch (event.GetType())
    {
    case ET_Startup:
        if (m_pSound)
            m_pSound->SetActive(1);
        PostTo(m_pParent, ET_StartupDone);
        return 1;
    case ET_Shutdown:
        Stop();
        if (m_pSound)
            m_pSound->SetActive(0);
        PostTo(m_pParent, ET_ShutdownDone);
        return 1;
    case ET_Timer:
        // Type 3 plays a single section: its timer posts SoundDone, due NextDelay after the start
        // and so before the section ends, instead of playing another section.
        if (m_type == 3)
        {
            m_pTimer->ClearTimer(0);
            PostTo(m_pParent, ET_SoundDone);
        }
        else
            PlayNext();
        return 1;
    // Sound start events from the sound service are forwarded to the parent.
    case ET_SoundStart:
        if (m_pParent)
            PostTo(m_pParent, event);
        return 1;
    default:
        return EventHandler::Handle(event);
    }
}
