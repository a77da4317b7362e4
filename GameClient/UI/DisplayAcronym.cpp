// The acronym display: letter layout, fly-in, rest and fly-out.
#include "GameClient/UI/DisplayAcronym.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Animate/ArtContract.h"
#include "GameClient/Sound/SoundEffectsService.h"
#include "GameClient/Sound/SoundService.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xTrace.h"

namespace
{
// Effect played once by Startup when there is at least one letter, on cEffectsChannel, which
// ShutdownQuick stops.
constexpr int32_t cEffectLetters = 11;
constexpr int16_t cEffectsChannel = 3;
// First frames of the runs of A-Z in the letter art.
constexpr int16_t cFirstFrames[26] = {1,   16,  31,  46,  61,  76,  91,  106, 122, 137, 152, 167, 182,
                                      197, 212, 227, 242, 257, 272, 287, 302, 317, 332, 347, 362, 377};
// Per-letter values kept in m_state: LetterReported moves a letter to eResting when its channel
// waits and to eDone when its run ends.
enum : uint8_t
{
    ePlaying,
    eResting,
    eDone,
};
} // namespace

DisplayAcronym::DisplayAcronym(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("DisplayAcronym");
    SetActive(0);
}

DisplayAcronym::~DisplayAcronym()
{
    delete m_pSfx;
    delete m_pAnim;
}

int16_t DisplayAcronym::FirstFrame(char letter)
{
    // Any other character, lowercase included, gives 0, which SetAcronym treats as not drawn; for
    // example 'C' gives cFirstFrames[2] = 31.
    return letter >= 'A' && letter <= 'Z' ? cFirstFrames[letter - 'A'] : 0;
}

void DisplayAcronym::Init(xPoint centre, int16_t depth, int32_t art)
{
    if (m_pAnim)
    {
        xReportHere("ERROR: DisplayAcronym::Init() called twice.");
        return;
    }
    m_centre = centre;
    m_depth = depth;
    m_pAnim = xNew AnimateService(this, 0);
    m_pAnim->Startup(art, cScreenRect, false);
    m_pSfx = xNew SoundEffectsService(this, 0);
    m_pSfx->Init();
}

void DisplayAcronym::SetAcronym(const char* text)
{
    m_acronym.clear();
    m_letters.clear();
    // Only drawn letters count toward cMaxLetters, so undrawn characters still enter m_acronym;
    // once 63 letters are kept, the loop stops and later characters are dropped from both.
    for (const char* p = text ? text : ""; *p && static_cast<int>(m_letters.size()) < cMaxLetters; ++p)
    {
        m_acronym += *p;
        if (const int16_t first = FirstFrame(*p))
        {
            Letter l;
            l.letter = *p;
            l.first = first;
            m_letters.push_back(l);
        }
    }
    // Frame bounds come from the animation service, so before Init every rest rect is empty and
    // all letters get width 0.
    Layout();
}

void DisplayAcronym::Layout()
{
    if (m_letters.empty())
        return;
    // Each letter is as wide as its rest frame; pairs add their kerning.
    int total = 0;
    for (size_t i = 0; i < m_letters.size(); ++i)
    {
        Letter& l = m_letters[i];
        // The seventh frame of the run: for 'A' (first 1) this is frame 7, for 'B' (first 16)
        // frame 22.
        l.rest = m_pAnim ? m_pAnim->GetFrameBounds(static_cast<int16_t>(l.first + cRestFrame - 1)) : xRect{};
        total += l.rest.Width();
        if (i > 0)
            total += ArtContract::Kerning(m_letters[i - 1].letter, l.letter);
    }
    // The word starts half its width left of centre: widths 20 and 30 with kerning -4 give total
    // 46, so x starts at centre.x - 23.
    int x = m_centre.x - total / 2;
    for (size_t i = 0; i < m_letters.size(); ++i)
    {
        Letter& l = m_letters[i];
        if (i > 0)
            x += ArtContract::Kerning(m_letters[i - 1].letter, l.letter);
        // The offset shifts the run so the rest frame's left edge lands on x and its bottom on the
        // baseline; rest is then rewritten in screen terms with its bottom at centre.y.
        l.offset = {static_cast<int16_t>(x - l.rest.left), static_cast<int16_t>(m_centre.y - l.rest.bottom)};
        const int width = l.rest.Width();
        l.rest = {static_cast<int16_t>(x), static_cast<int16_t>(l.rest.top + l.offset.y),
                  static_cast<int16_t>(x + width), m_centre.y};
        x += width;
    }
}

void DisplayAcronym::StopAll()
{
    if (!m_pAnim)
        return;
    for (size_t i = 0; i < m_letters.size(); ++i)
        if (m_pAnim->IsChannelActive(static_cast<int>(i)))
            m_pAnim->StopScene(static_cast<int16_t>(i));
}

void DisplayAcronym::Startup()
{
    SetActive(1);
    m_started = true;
    m_opening = true;
    m_closing = false;
    // Every letter starts as playing; opening ends only when each one has reported a wait.
    m_state.assign(m_letters.size(), ePlaying);
    if (m_pSfx && m_pSfx->GetSoundService())
        m_pSfx->GetSoundService()->SetActive(1);
    if (m_pSfx && !m_letters.empty() && SoundEffectsService::GetEffectSlot(cEffectLetters) >= 0)
        m_pSfx->PlayEffect(cEffectLetters, 1, cEffectsChannel);
    for (size_t i = 0; i < m_letters.size() && m_pAnim; ++i)
    {
        AnimatePlayRequest r;
        // Letter i plays on channel i, which is how LetterReported maps a channel back to its
        // letter.
        r.channel = static_cast<int16_t>(i);
        r.first = m_letters[i].first;
        r.flags = 1;
        r.depth = m_depth;
        r.offset = m_letters[i].offset;
        m_pAnim->Play(r);
    }
    xTrace("DisplayAcronym: Startup \"%s\"", m_acronym.c_str());
    // Checking at once lets an acronym with no drawn letters post ET_StartupDone straight away,
    // since zero of zero letters are resting.
    LetterReported(-1, false);
}

void DisplayAcronym::Shutdown()
{
    m_opening = false;
    m_closing = true;
    // Letters already at rest are resumed to play out their run; letters still flying in are
    // resumed by LetterReported when they arrive.
    for (size_t i = 0; i < m_letters.size() && m_pAnim; ++i)
        if (m_state[i] == eResting)
            m_pAnim->Resume(static_cast<int16_t>(i));
    xTrace("DisplayAcronym: Shutdown");
    // With no letters, this check posts ET_ShutdownDone at once.
    LetterReported(-1, false);
}

void DisplayAcronym::ShutdownQuick()
{
    // The parent is told the display is done before anything is stopped, without waiting for any
    // scene.
    if (m_pParent)
        PostTo(m_pParent, ET_ShutdownDone);
    StopAll();
    if (m_pSfx)
        m_pSfx->StopEffects(cEffectsChannel);
    m_opening = m_closing = m_started = false;
    SetActive(0);
}

void DisplayAcronym::LetterReported(int channel, bool done)
{
    if (channel >= 0 && channel < static_cast<int>(m_state.size()))
    {
        m_state[static_cast<size_t>(channel)] = done ? eDone : eResting;
        // A letter still flying in when the display closed goes on out once it arrives.
        if (!done && m_closing && m_pAnim)
            m_pAnim->Resume(static_cast<int16_t>(channel));
    }
    size_t resting = 0, finished = 0;
    for (uint8_t s : m_state)
    {
        // Resting counts every letter past its fly-in, finished ones included, so opening can
        // still complete if a letter has already ended.
        resting += s != ePlaying;
        finished += s == eDone;
    }
    if (m_opening && resting == m_state.size())
    {
        m_opening = false;
        if (m_pParent)
            PostTo(m_pParent, ET_StartupDone);
    }
    else if (m_closing && finished == m_state.size())
    {
        m_closing = false;
        m_started = false;
        SetActive(0);
        if (m_pParent)
            PostTo(m_pParent, ET_ShutdownDone);
    }
}

int16_t DisplayAcronym::Handle(Event& event)
{
    switch (event.GetType())
    {
    case ET_Startup:
        // A second ET_Startup is ignored until closing ends or a quick shutdown clears m_started.
        if (!m_started)
            Startup();
        return 0;
    case ET_Shutdown:
        if (m_started && !m_closing)
            Shutdown();
        return 0;
    case ET_ShutdownQuick:
        ShutdownQuick();
        return 0;
    case ET_AnimateWaiting:
    case ET_AnimateDone:
        // Only reports from the display's own animation service count; parameter 0 is the channel,
        // which is the letter index.
        if (event.GetSource() == m_pAnim)
            LetterReported(static_cast<int>(event.GetParam(0)), event.GetType() == ET_AnimateDone);
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
