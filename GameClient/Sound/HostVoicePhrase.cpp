// A host voice phrase.
#include "GameClient/Sound/HostVoicePhrase.h"
#include "GameClient/Event/TimerEventHandler.h"
#include "GameClient/Sound/HostVoiceNumber.h"
#include "GameClient/Sound/HostVoiceSound.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xTrace.h"

HostVoicePhrase::HostVoicePhrase(EventHandler* pParent, int32_t id) : EventHandler(pParent), m_id(id)
{
    SetName("HostVoicePhrase");
    // One timer per phrase, on slot 0, bounds the wait first for the start and then for the end.
    m_pTimer = xNew TimerEventHandler(this);
}

HostVoicePhrase::~HostVoicePhrase()
{
    Unload();
    for (HostVoiceSound* pSound : m_aSounds)
        delete pSound;
    m_aSounds.clear();
    delete m_pNumber;
    delete m_pTimer;
}

void HostVoicePhrase::AddPart(int16_t id)
{
    // A second number slot is refused before anything is pushed, so m_aSounds and m_aResIDs stay
    // the same length, as Load and Unload assert.
    if (HostVoiceSound::IsNumericPhrase(id))
    {
        if (m_pNumber)
        {
            xReportHere("Only one number supported per phrase");
            return;
        }
        m_pNumber = xNew HostVoiceNumber(this, id);
        // The null entry keeps the number's place in the part order, so Play speaks it between its
        // neighbours.
        m_aSounds.push_back(nullptr);
    }
    else
    {
        HostVoiceSound* pSound = xNew HostVoiceSound(this);
        pSound->SetResID(id);
        m_aSounds.push_back(pSound);
    }
    m_aResIDs.push_back(id);
}

void HostVoicePhrase::Load()
{
    xAssert(m_aResIDs.size() == m_aSounds.size());
    // The number slot is skipped here; its words load when SetNumber is called.
    for (HostVoiceSound* pSound : m_aSounds)
        if (pSound)
            pSound->Load();
}

void HostVoicePhrase::Unload()
{
    xAssert(m_aResIDs.size() == m_aSounds.size());
    for (HostVoiceSound* pSound : m_aSounds)
        if (pSound)
            pSound->Unload();
    // This also resets the number to 0.0, so its words must be set again before the next play.
    if (m_pNumber)
        m_pNumber->UnloadAll();
}

void HostVoicePhrase::SetNumber(int32_t nInteger, int32_t nFraction)
{
    if (!m_pNumber)
    {
        xReportHere("This phrase doesn't contain a number slot.");
        return;
    }
    m_pNumber->SetNumber(nInteger, nFraction);
}

EventHandler* HostVoicePhrase::PartHandler(size_t i) const
{
    return m_aSounds[i] ? static_cast<EventHandler*>(m_aSounds[i]) : static_cast<EventHandler*>(m_pNumber);
}

// A part is heard when it has a length: missing recordings start and end at once, out of turn.
bool HostVoicePhrase::PartHasSound(size_t i)
{
    return m_aSounds[i] ? m_aSounds[i]->GetDuration() > 0 : (m_pNumber && m_pNumber->GetDuration() > 0);
}

// Every part is played in order, even silent ones. Only parts with a length can stand for the
// phrase's start and end.
void HostVoicePhrase::Play(uint32_t msQueuedAhead)
{
    m_pFirstPart = m_pLastPart = nullptr;
    for (size_t i = 0; i < m_aSounds.size(); ++i)
    {
        if (m_aSounds[i])
            m_aSounds[i]->Play();
        else if (m_pNumber)
            m_pNumber->Play();
        if (PartHasSound(i))
        {
            if (!m_pFirstPart)
                m_pFirstPart = PartHandler(i);
            m_pLastPart = PartHandler(i);
        }
    }
    // Waiting for the start: m_started is 0, so the timer will report both a start and a done if
    // nothing arrives.
    m_started = 0;
    m_finished = 1;
    m_waiting = 1;
    m_pTimer->ClearTimer(0);
    if (!m_pFirstPart)
    {
        // Nothing to say (an empty number alone): the phrase is over at once.
        Start(true);
        // Posted rather than sent, because this runs inside the caller's own call to play.
        Finish(true);
        return;
    }
    // Example: behind 3000 ms of queued voice, the start is awaited for 13000 ms.
    m_pTimer->SetTimer(0, csTimeoutMs + msQueuedAhead, 0);
}

uint32_t HostVoicePhrase::GetDuration()
{
    uint32_t total = 0;
    for (HostVoiceSound* pSound : m_aSounds)
        if (pSound)
            total += pSound->GetDuration();
    if (m_pNumber)
        total += m_pNumber->GetDuration();
    return total;
}

void HostVoicePhrase::SendPhraseEvent(uint32_t type, bool post)
{
    Event event(type);
    event.SetParam(0, m_id);
    if (!m_pParent)
        return;
    if (post)
        PostTo(m_pParent, event);
    else
        SendTo(m_pParent, event);
}

void HostVoicePhrase::Start(bool post)
{
    // A start that comes after the time-out has already ended the phrase changes nothing.
    if (!m_waiting)
        return;
    SendPhraseEvent(ET_HostVoicePhraseStart, post);
    m_started = 1;
    m_finished = 0;
    m_waiting = 1;
    m_pTimer->ClearTimer(0);
    // Once started, the end is awaited for the phrase's length plus the time-out: a 2500 ms phrase
    // gets 12500 ms.
    m_pTimer->SetTimer(0, GetDuration() + csTimeoutMs, 0);
}

void HostVoicePhrase::Finish(bool post)
{
    // A done that follows a time-out is not reported again, because the time-out already cleared
    // m_waiting.
    if (m_waiting)
        SendPhraseEvent(ET_HostVoicePhraseDone, post);
    m_finished = 1;
    m_pTimer->ClearTimer(0);
    m_waiting = 0;
}

int16_t HostVoicePhrase::Handle(Event& event)
{
    switch (event.GetType())
    {
    case ET_HostVoiceSoundStart:
    case ET_HostVoiceSoundDone: {
        xAssert(m_aResIDs.size() > 0 && m_aSounds.size() == m_aResIDs.size());
        bool start = event.GetType() == ET_HostVoiceSoundStart;
        EventHandler* pFrom = event.GetSource();
        // Only the first part with a sound starts the phrase. A number part's events come from its
        // HostVoiceNumber, which matches PartHandler.
        if (start && pFrom == m_pFirstPart && pFrom)
            Start();
        if (m_pParent)
        {
            // The sound event is passed on before Finish, so the parent hears the last sound's
            // done before the phrase's done.
            Event copy(event);
            SendTo(m_pParent, copy);
        }
        if (!start && pFrom == m_pLastPart && pFrom)
            Finish();
        break;
    }
    case ET_Timer:
        // This is true while the phrase waits for its start and, after Start clears m_finished,
        // while it waits for its end. A missing start is reported too, so the parent always gets a
        // start and done pair.
        if (m_waiting && (!m_started || !m_finished))
        {
            m_pTimer->ClearTimer(0);
            m_waiting = 0;
            bool hadStarted = m_started != 0;
            if (!hadStarted)
                SendPhraseEvent(ET_HostVoicePhraseStart);
            SendPhraseEvent(ET_HostVoicePhraseDone);
            xTrace("HostVoiceService: Timed out waiting for phrase id %d to %s!", static_cast<int>(m_id),
                   hadStarted ? "finish" : "start");
        }
        break;
    default:
        break;
    }
    return EventHandler::Handle(event);
}
