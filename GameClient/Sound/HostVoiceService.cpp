// Host voice service.
#include "GameClient/Sound/HostVoiceService.h"
#include "GameClient/Sound/HostVoicePhrase.h"
#include "GameClient/Sound/SoundService.h"
#include "XPlat/X/xTrace.h"

namespace
{
// This is the same channel HostVoiceSound plays on, so StopVoice silences every queued phrase
// sound.
constexpr int16_t cVoiceChannel = 2;
}

HostVoiceService::HostVoiceService(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("HostVoiceService");
}

HostVoiceService::~HostVoiceService()
{
    // The voice channel stops before the phrases and their sounds are unloaded and deleted.
    if (m_pSoundService)
        m_pSoundService->StopChannel(cVoiceChannel);
    for (auto& [id, pPhrase] : m_phrases)
    {
        pPhrase->Unload();
        delete pPhrase;
    }
    m_phrases.clear();
    delete m_pSoundService;
}

void HostVoiceService::Init()
{
    // Init may be called again; the first service created is kept.
    if (m_pSoundService)
        return;
    m_pSoundService = CreateSoundService(this, 0);
    if (m_pSoundService)
        m_pSoundService->Init();
}

void HostVoiceService::AddPhrase(int32_t phraseId, int16_t part1, int16_t part2, int16_t part3, int16_t part4,
                                 int16_t part5)
{
    auto it = m_phrases.find(phraseId);
    // A repeated ID replaces the earlier phrase instead of keeping both.
    if (it != m_phrases.end())
    {
        xTrace("HostVoiceService: Phrase id %ld added again; the earlier phrase is dropped.",
               static_cast<long>(phraseId));
        it->second->Unload();
        delete it->second;
        m_phrases.erase(it);
    }
    HostVoicePhrase* pPhrase = xNew HostVoicePhrase(this, phraseId);
    // Parts are added in argument order and csNoPart entries are skipped: AddPhrase(5, 300,
    // csNoPart, 301) has two parts.
    for (int16_t part : {part1, part2, part3, part4, part5})
        if (part != csNoPart)
            pPhrase->AddPart(part);
    m_phrases[phraseId] = pPhrase;
    // Sounds load at registration. A number part's words load only when a number is set.
    pPhrase->Load();
}

HostVoicePhrase* HostVoiceService::GetPhrase(int32_t phraseId) const
{
    auto it = m_phrases.find(phraseId);
    return it == m_phrases.end() ? nullptr : it->second;
}

void HostVoiceService::PlayPhrase(int32_t phraseId)
{
    if (HostVoicePhrase* pPhrase = GetPhrase(phraseId))
    {
        // Phrases queue back to back on the voice channel: one played behind a long phrase starts only
        // when that one ends, so its wait for the start counts from there, not from now.
        uint32_t ahead = 0;
        // Other phrases still pending are queued ahead on the channel. Two of 2000 and 1500 ms
        // give 3500, so this phrase waits 13500 ms for its start.
        for (const auto& entry : m_phrases)
            if (entry.second != pPhrase && entry.second->IsPending())
                ahead += entry.second->GetDuration();
        pPhrase->Play(ahead);
        return;
    }
    // A screen waiting for the phrase goes on.
    xTrace("HostVoiceService: Phrase id %ld was never added; nothing to say.", static_cast<long>(phraseId));
    if (!m_pParent)
        return;
    // An unknown phrase still posts a start then a done with its ID, so a screen that waits on it
    // is not left hanging.
    for (uint32_t type : {ET_HostVoicePhraseStart, ET_HostVoicePhraseDone})
    {
        Event event(type);
        event.SetParam(0, phraseId);
        PostTo(m_pParent, event);
    }
}

void HostVoiceService::StopVoice()
{
    if (m_pSoundService)
        m_pSoundService->StopChannel(cVoiceChannel);
}

void HostVoiceService::SetPhraseNumber(int32_t phraseId, int32_t n)
{
    if (HostVoicePhrase* pPhrase = GetPhrase(phraseId))
        pPhrase->SetNumber(n, 0);
    else
        xTrace("HostVoiceService: Phrase id %ld was never added; no number set.",
               static_cast<long>(phraseId));
}

int16_t HostVoiceService::Handle(Event& event)
{
    switch (event.GetType())
    {
    case ET_Startup:
        xTrace("HostVoiceService: Startup");
        // Startup and shutdown are acknowledged at once; the service has nothing to prepare or
        // release then.
        if (m_pParent)
            PostTo(m_pParent, ET_StartupDone);
        break;
    case ET_Shutdown:
        xTrace("HostVoiceService: Shutdown.");
        if (m_pParent)
            PostTo(m_pParent, ET_ShutdownDone);
        break;
    case ET_HostVoiceSoundStart:
    case ET_HostVoiceSoundDone:
        if (m_pParent)
        {
            Event copy(event);
            SendTo(m_pParent, copy);
        }
        break;
    case ET_HostVoicePhraseStart:
    case ET_HostVoicePhraseDone:
        if (m_pParent)
        {
            // The phrase puts its ID in parameter 0.
            Event copy(event.GetType());
            copy.SetParam(0, static_cast<int32_t>(event.GetParam(0)));
            SendTo(m_pParent, copy);
        }
        break;
    default:
        break;
    }
    return EventHandler::Handle(event);
}
