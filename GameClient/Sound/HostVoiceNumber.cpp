// The spoken number of a phrase.
#include "GameClient/Sound/HostVoiceNumber.h"
#include "GameClient/Sound/HostVoiceSound.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xTrace.h"

namespace
{
// A word's resource ID is 1100 plus its value: 42 is 1140 then 1102, 15 is the single recording
// 1115, and 7 is 1107.
constexpr int16_t cNumberWords = 1100; // 1100 + n for 1-19 and the tens; 1199 is "point"
constexpr int16_t cPointWord = 1199;
} // namespace

HostVoiceNumber::HostVoiceNumber(EventHandler* pParent, int16_t marker)
    : EventHandler(pParent), m_marker(marker)
{
    SetName("HostVoiceNumber");
}

HostVoiceNumber::~HostVoiceNumber() { UnloadAll(); }

void HostVoiceNumber::SetNumber(int32_t nInteger, int32_t nFraction)
{
    bool integerOk = nInteger >= 0 && nInteger <= 99;
    bool fractionOk = nFraction >= 0 && nFraction <= 9;
    xAssert(nInteger >= 0 && nInteger <= 99);
    xAssert(nFraction >= 0 && nFraction <= 9);
    if (!integerOk || !fractionOk)
    {
        // Words for such a number would be other recordings (120 would say word 1220).
        UnloadAll();
        return;
    }
    // The same number keeps its loaded words. Since UnloadAll resets to 0.0, SetNumber(0, 0)
    // always leaves no words.
    if (nInteger == m_nInteger && nFraction == m_nFraction)
        return;
    UnloadAll();
    m_nInteger = nInteger;
    m_nFraction = nFraction;
    std::vector<int16_t> words;
    if (nInteger >= 10 && nInteger <= 19)
        words.push_back(static_cast<int16_t>(cNumberWords + nInteger));
    else
    {
        // Tens come first, then units, and a zero digit says nothing: 40 gives only 1140, and 0
        // gives no integer words, so 0.5 is 1199, 1105.
        if (nInteger >= 20)
            words.push_back(static_cast<int16_t>(cNumberWords + 10 * (nInteger / 10)));
        if (nInteger % 10 > 0)
            words.push_back(static_cast<int16_t>(cNumberWords + nInteger % 10));
    }
    // A zero fraction adds no "point", so 42.0 is spoken as plain "forty two".
    if (nFraction > 0)
    {
        words.push_back(cPointWord);
        words.push_back(static_cast<int16_t>(cNumberWords + nFraction));
    }
    for (int16_t id : words)
    {
        HostVoiceSound* pSound = xNew HostVoiceSound(this);
        pSound->SetResID(id);
        m_aSounds.push_back(pSound);
    }
    // Every word is built before any is loaded.
    for (HostVoiceSound* pSound : m_aSounds)
        pSound->Load();
}

std::vector<int16_t> HostVoiceNumber::GetWords() const
{
    std::vector<int16_t> ids;
    for (const HostVoiceSound* pSound : m_aSounds)
        ids.push_back(pSound->GetResID());
    return ids;
}

void HostVoiceNumber::Play()
{
    // A zero number has no sounds and sends no events. A phrase sees its zero duration and does
    // not wait for this part.
    if (m_nInteger == 0 && m_nFraction == 0)
    {
        xAssert(m_aSounds.size() == 0);
        xTrace("HostVoiceService: Numeric phrase equals zero--nothing to play!");
        return;
    }
    xAssert(m_aSounds.size() > 0);
    for (HostVoiceSound* pSound : m_aSounds)
        pSound->Play();
}

uint32_t HostVoiceNumber::GetDuration()
{
    uint32_t total = 0;
    for (HostVoiceSound* pSound : m_aSounds)
        total += pSound->GetDuration();
    return total;
}

// Besides freeing the words, this resets the number to 0.0, so the next nonzero SetNumber rebuilds
// them.
void HostVoiceNumber::UnloadAll()
{
    for (HostVoiceSound* pSound : m_aSounds)
    {
        pSound->Unload();
        delete pSound;
    }
    m_aSounds.clear();
    m_nInteger = 0;
    m_nFraction = 0;
}

int16_t HostVoiceNumber::Handle(Event& event)
{
    uint32_t type = event.GetType();
    if (type == ET_HostVoiceSoundStart || type == ET_HostVoiceSoundDone)
    {
        xAssert(m_aSounds.size() > 0);
        // By the sender, not the ID: a number such as 5.5 says the same word twice.
        bool first = !m_aSounds.empty() && event.GetSource() == m_aSounds.front();
        bool last = !m_aSounds.empty() && event.GetSource() == m_aSounds.back();
        // Only the first word's start and the last word's done go up, so the parent sees the
        // number as one part.
        if (((type == ET_HostVoiceSoundStart && first) || (type == ET_HostVoiceSoundDone && last)) &&
            m_pParent)
        {
            // The new event carries the marker (the slot's part ID) in parameter 0 instead of a
            // word's resource ID.
            Event part(type);
            part.SetParam(0, m_marker);
            SendTo(m_pParent, part);
        }
    }
    return EventHandler::Handle(event);
}
