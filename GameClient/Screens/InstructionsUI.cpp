// The instructions: pictures by the host's sounds, the end of the speech, and skipping with the space bar.
#include "GameClient/Screens/InstructionsUI.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Input/KeyboardService.h"
#include "GameClient/Sound/HostVoiceService.h"
#include "GameClient/Sound/SoundService.h"
#include "XPlat/X/xTrace.h"

namespace
{
// ASCII code of the space bar, compared in OnKey with the key read from ET_Key.
constexpr int16_t cKeySpace = 32;
// Highest animation channel; the destructor and Shutdown stop channels 0 through this one, and the
// handling of sound 1242 resumes the same range.
constexpr int16_t cLastChannel = 10;

} // namespace

// Starts inactive with the keyboard off until Startup; the sound numbers given with each phrase
// are the ones OnSoundStart switches on.
InstructionsUI::InstructionsUI(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("InstructionsUI");
    SetActive(0);
    m_pAnim = xNew AnimateService(this, 0);
    m_pAnim->Startup(cArt, cScreenRect, false);
    m_pKeys = xNew KeyboardService(this, false);
    m_pKeys->SetActive(0);
    m_pVoice = xNew HostVoiceService(this);
    m_pVoice->Init();
    m_pVoice->AddPhrase(ePhraseIntro, 1249, 1218, 1219, 1220, 1233);
    m_pVoice->AddPhrase(ePhraseRules, 1234, 1235, 1236, 1237, 1238);
    m_pVoice->AddPhrase(ePhraseExample, 1239);
    m_pVoice->AddPhrase(ePhraseEnd, 1240);
    m_pVoice->AddPhrase(ePhraseClosing, 1241, 1242);
    m_pVoice->AddPhrase(ePhraseSkip, 1222);
}

// The channels are stopped while m_pAnim still exists, because Stop goes through it and it is
// deleted last.
InstructionsUI::~InstructionsUI()
{
    Stop(0, cLastChannel);
    delete m_pVoice;
    delete m_pKeys;
    delete m_pAnim;
}

// A channel still playing is stopped first, so the new scene takes its place.
void InstructionsUI::Play(int16_t channel, int16_t scene)
{
    if (m_pAnim->IsChannelActive(channel))
        m_pAnim->StopScene(channel);
    AnimatePlayRequest r;
    r.channel = channel;
    r.first = scene;
    m_pAnim->Play(r);
}

void InstructionsUI::Stop(int16_t first, int16_t last)
{
    if (!m_pAnim)
        return;
    for (int16_t c = first; c <= last; ++c)
        if (m_pAnim->IsChannelActive(c))
            m_pAnim->StopScene(c);
}

// A second ET_Startup while active does nothing; the flags are cleared so each run starts fresh,
// and the voice level is saved before being raised by cVoiceBoost so Shutdown can restore it.
void InstructionsUI::Startup()
{
    if (IsActive())
        return;
    SetActive(1);
    m_started = true;
    m_startupDone = m_skipAllowed = m_skipping = m_skipPending = false;
    m_pKeys->SetActive(1);
    m_pVoice->PlayPhrase(ePhraseIntro);
    m_pVoice->PlayPhrase(ePhraseRules);
    m_pVoice->PlayPhrase(ePhraseExample);
    m_pAnim->SetText(10, "Instructions");
    m_pAnim->SetText(11, nullptr);
    m_pAnim->SetText(12, "Press spacebar to continue");
    m_pAnim->SetText(13, "Press Esc to Adjust the Volume, Switch Rooms, or Exit.");
    Play(0, 1);
    Play(1, 10);
    xTrace("InstructionsUI: Startup.");
    if (SoundService* pSound = SoundService::GetMasterInstance())
    {
        m_savedVolume = pSound->GetChannelVolume(cVoiceChannel);
        pSound->SetChannelVolume(cVoiceChannel, m_savedVolume * cVoiceBoost);
    }
}

// Sound 1242 belongs to the closing phrase, which only plays after m_skipping has been set, so it
// is checked before that early return; it resumes every active channel and then stops channel 10.
void InstructionsUI::OnSoundStart(int32_t sound)
{
    if (sound == 1242)
    {
        Play(2, 30);
        for (int16_t c = 0; c <= cLastChannel; ++c)
            if (m_pAnim->IsChannelActive(c))
                m_pAnim->Resume(c);
        Stop(cLastChannel, cLastChannel);
        return;
    }
    // Once skipping, no further pictures follow the speech.
    if (m_skipping)
        return;
    switch (sound)
    {
    case 1219:
        Play(4, 12);
        break;
    case 1233:
        Play(5, 14);
        break;
    case 1234:
        Play(6, 16);
        break;
    case 1235:
        // Clears the pictures that the earlier sounds put on channels 4 to 6; from here each
        // picture replaces the one on channel 4 through Play.
        Stop(4, 6);
        Play(4, 18);
        break;
    case 1236:
        Play(4, 20);
        break;
    case 1237:
        Play(4, 22);
        break;
    case 1238:
        Play(4, 24);
        break;
    case 1239:
        Play(4, 26);
        // The end phrase is requested as soon as the example's sound begins.
        m_pVoice->PlayPhrase(ePhraseEnd);
        break;
    default:
        break;
    }
}

void InstructionsUI::OnPhraseDone(int32_t phrase)
{
    // When the end phrase finishes on its own, m_skipping is set so the space bar and further
    // pictures are shut out while the closing phrase plays.
    if (phrase == ePhraseEnd && !m_skipping)
    {
        Stop(3, 6);
        m_skipping = true;
        m_pVoice->PlayPhrase(ePhraseClosing);
    }
    else if (phrase == ePhraseClosing)
        PostTo(this, ET_Shutdown);
    else if (phrase == ePhraseSkip)
    {
        // If skipping is not yet allowed, the skip is only recorded, and OnAllowSkip then shuts
        // down at once instead of showing the prompt.
        if (m_skipAllowed)
        {
            Stop(4, 6);
            m_pVoice->PlayPhrase(ePhraseClosing);
        }
        else
            m_skipPending = true;
    }
}

void InstructionsUI::OnAllowSkip()
{
    xTrace("InstructionsUI: Allow Skip");
    // Ignored outside a run between Startup and Shutdown.
    if (!m_started)
        return;
    if (m_skipPending)
    {
        PostTo(this, ET_Shutdown);
        return;
    }
    // Channel 3 holds the prompt, which OnKey stops when space is pressed; the keyboard gets focus
    // only here.
    Play(3, 37);
    m_skipAllowed = true;
    SendTo(m_pKeys, ET_KeySetFocus);
}

void InstructionsUI::OnKey(int16_t key)
{
    // Keys count only after skipping is allowed, and only once, because m_skipping is set before
    // the skip phrase is requested.
    if (!m_skipAllowed || m_skipping)
        return;
    // Printable ASCII from 32 to 126 is traced as itself; any other code is traced as '?'.
    const char shown = key >= 32 && key < 127 ? static_cast<char>(key) : '?';
    xTrace("InstructionsUI: Key press received = '%c'.", shown);
    if (key != cKeySpace)
        return;
    m_skipping = true;
    Stop(3, 3);
    // The current speech is cut off before the skip phrase starts.
    m_pVoice->StopVoice();
    m_pVoice->PlayPhrase(ePhraseSkip);
}

void InstructionsUI::Shutdown()
{
    // Does nothing when already inactive, so the parent is told ET_ShutdownDone once per run.
    if (!IsActive())
        return;
    SetActive(0);
    m_started = false;
    Stop(0, cLastChannel);
    m_pKeys->SetActive(0);
    // The level is restored only if one was saved; -1 marks none, and resetting to it keeps a
    // later Shutdown from restoring again.
    if (SoundService* pSound = SoundService::GetMasterInstance(); pSound && m_savedVolume >= 0.0)
        pSound->SetChannelVolume(cVoiceChannel, m_savedVolume);
    m_savedVolume = -1.0;
    xTrace("InstructionsUI: Shutdown.");
    if (m_pParent)
        PostTo(m_pParent, ET_ShutdownDone);
}

int16_t InstructionsUI::Handle(Event& event)
{
    const EventHandler* pSource = event.GetSource();
    switch (event.GetType())
    {
    case ET_Startup:
        Startup();
        return 0;
    case ET_AnimateWaiting:
        // Only a waiting event numbered 0 from this screen's own animation counts, and only the
        // first after each Startup, so the parent gets ET_StartupDone once per run.
        if (pSource == m_pAnim && event.GetNumber(0) == 0 && IsActive() && !m_startupDone)
        {
            m_startupDone = true;
            if (m_pParent)
                PostTo(m_pParent, ET_StartupDone);
        }
        return 0;
    case ET_HostVoiceSoundStart:
        if (IsActive())
            OnSoundStart(event.GetNumber(0));
        return 0;
    case ET_HostVoicePhraseDone:
        if (IsActive())
            OnPhraseDone(event.GetNumber(0));
        return 0;
    // Not gated by IsActive; OnAllowSkip checks m_started itself.
    case ET_InstructionsAllowSkip:
        OnAllowSkip();
        return 0;
    case ET_Key: {
        int16_t key = 0;
        event.GetParam(0, key);
        if (IsActive())
            OnKey(key);
        return 0;
    }
    case ET_Shutdown:
        Shutdown();
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
