// The countdown control: the clock, its digits, bar and mark, notifications and the tick.
#include "GameClient/UI/TimerControl.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Input/TrackingService.h"
#include "GameClient/Sound/SoundEffectsService.h"
#include "GameClient/Sound/SoundService.h"
#include "GameClient/Text/TextStrip.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>
#include <cstdio>

namespace
{
// The sound effect id played as the shown seconds fall. It is played on cTickChannel, and only
// while ArmTick has armed it.
constexpr int32_t cEffectTick = 12;
// The digits and the bar follow the clock: a pass every few milliseconds while it runs.
constexpr uint32_t cPassMs = 5;
constexpr int16_t cTickChannel = 1;
} // namespace

// Stays inactive until ET_Startup arrives.
TimerControl::TimerControl(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("TimerControl");
    SetActive(0);
}

TimerControl::~TimerControl()
{
    delete m_pTracking;
    delete m_pSfx;
    delete m_pAnim;
}

void TimerControl::Init(int16_t base, int16_t style, int16_t ownerDepth, int32_t art)
{
    // m_pAnim is set only by Init, so it also marks that Init has already run.
    if (m_pAnim)
    {
        xReportHere("ERROR: TimerControl::Init() called twice.");
        return;
    }
    m_style = style;
    m_depth = static_cast<int16_t>(ownerDepth + base);
    m_pAnim = xNew AnimateService(this, 0);
    m_pAnim->Startup(art, cScreenRect, false);
    m_pSfx = xNew SoundEffectsService(this, 0);
    m_pSfx->Init();
    // Without text strips both slots stay -1, and Show, SetDigitColour and the caption in Mark
    // then do nothing.
    if (TextStrip* pText = AnimateService::GetTextStrips())
    {
        m_digitsSlot = pText->FindSlot(cDigitsBox);
        m_captionSlot = pText->FindSlot(cCaptionBox);
    }
    // The digit frame is where the player takes hold of the control.
    const xRect grip = m_pAnim->GetRunBounds(cSceneDigits);
    // Art with no digits scene gives empty bounds, and then the control cannot be dragged.
    if (!grip.IsEmpty())
    {
        m_pTracking = xNew TrackingService(this);
        m_pTracking->Init({grip.left, grip.top, grip.right, grip.bottom});
    }
}

void TimerControl::Set(uint32_t duration)
{
    // The filling phase measures from this tick; Run resets the tick when counting begins.
    m_start = xTickCount();
    m_duration = duration;
    m_filling = true;
    m_counting = false;
    // Forgetting the shown value makes Show(0) write "00" even when 0 was already shown.
    m_shown = -1;
    // The timers share one digits slot: the last seconds' colour of an earlier timer goes.
    SetDigitColour(0);
    Show(0);
}

// The span is taken in unsigned 32-bit arithmetic, so a tick counter that wraps between the start
// and now still gives the right difference.
uint32_t TimerControl::Elapsed() const { return m_duration ? xTickCount() - m_start : 0; }

void TimerControl::Notify(uint32_t time, int16_t repeat)
{
    if (repeat == 0)
    {
        // A one-off time is stored even before Set, and duplicates each fire once.
        m_notify.push_back(time);
        return;
    }
    if (m_duration == 0)
    {
        xReportHere("Must call TimerControl::Set before calling Notify with a repeatable event.");
        return;
    }
    if (time == 0)
    {
        xReportHere("ERROR: A repeated timer notification needs a period above 0.");
        return;
    }
    // Every multiple of time up to and including the duration is stored. For example, time 3000
    // and duration 10000 give 3000, 6000 and 9000. The 64-bit counter cannot wrap when it passes
    // the largest 32-bit value.
    for (uint64_t t = time; t <= m_duration; t += time)
        m_notify.push_back(static_cast<uint32_t>(t));
}

void TimerControl::SetDigitColour(int index)
{
    TextStrip* pText = AnimateService::GetTextStrips();
    if (!pText || m_digitsSlot < 0)
        return;
    pText->SetColorIndex(m_digitsSlot, index);
    if (m_pAnim)
        m_pAnim->RedrawChannel(eChannelDigits);
}

bool TimerControl::BarShown() const { return m_started && m_style == eStyleBar; }

void TimerControl::Mark(const char* text)
{
    if (!BarShown())
    {
        xReportHere("Can't Mark a timer bar that isn't displayed!");
        return;
    }
    if (m_captionSlot >= 0)
        m_pAnim->SetText(m_captionSlot, text);
    // The mark is drawn at the bar's left end; it moves along the bar as the round goes by.
    const xRect bar = m_pAnim->GetRunBounds(cSceneBar);
    // Before counting begins, for example during the filling phase, the mark sits at the bar's
    // left end.
    const uint32_t elapsed = m_counting ? std::min(Elapsed(), m_duration) : 0;
    // The offset is the bar width times the part of the round that has gone. For example, width
    // 200, elapsed 2500 and duration 10000 give 50.
    const int16_t dx =
        m_duration ? static_cast<int16_t>(static_cast<uint64_t>(bar.Width()) * elapsed / m_duration) : 0;
    // The mark's scene is restarted so it is drawn at the new offset.
    if (m_pAnim->IsChannelActive(eChannelMark))
        m_pAnim->StopScene(eChannelMark);
    Play(eChannelMark, cSceneMark, dx);
    m_pAnim->RedrawChannel(eChannelMark);
}

void TimerControl::Play(int16_t channel, int16_t scene, int16_t dx)
{
    AnimatePlayRequest r;
    r.channel = channel;
    r.first = scene;
    r.flags = 1;
    r.depth = m_depth;
    // Only the horizontal offset varies, which moves the mark along the bar.
    r.offset = {dx, 0};
    m_pAnim->Play(r);
}

void TimerControl::Show(int value)
{
    // The shown value is cached, so an unchanged number causes no text update or redraw.
    if (value == m_shown)
        return;
    m_shown = value;
    if (!m_pAnim || m_digitsSlot < 0)
        return;
    char digits[16];
    // Numbers are zero-padded to two digits, so 5 reads "05"; three-digit values still fit in the
    // buffer.
    std::snprintf(digits, sizeof digits, "%02d", value);
    m_pAnim->SetText(m_digitsSlot, digits);
    m_pAnim->RedrawChannel(eChannelDigits);
}

void TimerControl::HandleEvents()
{
    EventHandler::HandleEvents();
    // Run comes after the events, so a Set handled in this pass starts showing in the same pass.
    Run();
}

bool TimerControl::GetOwnDueTime(uint32_t& due) const
{
    // When the clock is idle, no timed pass is asked for.
    if (!m_filling && !m_counting)
        return false;
    due = xTickCount() + cPassMs;
    return true;
}

void TimerControl::Run()
{
    if (m_filling)
    {
        const uint32_t elapsed = xTickCount() - m_start;
        if (elapsed < cFillMs)
        {
            // The digits rise from 0 to the round's seconds over cFillMs, rounded to the nearest
            // second. For example, a duration of 30000 and an elapsed time of 500 give (15000000 +
            // 500000) / 1000000 = 15. The 64-bit product cannot overflow.
            Show(static_cast<int>((uint64_t{elapsed} * m_duration + 500000) / 1000000));
            return;
        }
        m_filling = false;
        m_counting = true;
        // Counting measures from the end of the fill, and the code falls through to the counting
        // steps in this same pass.
        m_start = xTickCount();
        Show(static_cast<int>((m_duration + 500) / 1000));
        if (m_pParent)
            PostTo(m_pParent, ET_ResetDone);
    }
    if (!m_counting)
        return;
    const uint32_t elapsed = Elapsed();
    // Times compare unsigned: a time the owner computed below 0 is far in the future and never comes.
    for (size_t i = 0; i < m_notify.size();)
    {
        // Times not yet reached stay in the list; a due one is erased without advancing i, so the
        // next element is checked next.
        if (elapsed < m_notify[i])
        {
            ++i;
            continue;
        }
        Event notify(ET_Notify);
        // Parameter 0 carries the time the owner asked for, and each time is posted once, in list
        // order.
        notify.SetParam(0, m_notify[i]);
        m_notify.erase(m_notify.begin() + static_cast<long>(i));
        if (m_pParent)
            PostTo(m_pParent, notify);
    }
    if (elapsed >= m_duration)
    {
        // Counting stops at the end, so ET_Timer is posted only once per Set.
        m_counting = false;
        Show(0);
        Event done(ET_Timer);
        done.SetParam(0, int32_t{0});
        done.SetParam(1, m_duration);
        if (m_pParent)
            PostTo(m_pParent, done);
        return;
    }
    // Right at the reset the count would read one more than the filled number: it never goes up there.
    const int shown = std::min(static_cast<int>((m_duration - elapsed) / 1000 + 1),
                               static_cast<int>((m_duration + 500) / 1000));
    const int before = m_shown;
    Show(shown);
    // The tick plays once per arming, when the number drops, and then needs ArmTick again. It
    // never plays as the count reaches 0, and it does not play when the effect has no slot.
    if (shown < before && m_tickArmed)
    {
        m_tickArmed = false;
        if (shown > 0 && m_pSfx && SoundEffectsService::GetEffectSlot(cEffectTick) >= 0)
            m_pSfx->PlayEffect(cEffectTick, shown, cTickChannel);
    }
}

int16_t TimerControl::Handle(Event& event)
{
    switch (event.GetType())
    {
    case ET_Startup:
        // A second start while the control is running is ignored.
        if (m_started)
            return 0;
        SetActive(1);
        m_started = true;
        if (m_pSfx && m_pSfx->GetSoundService())
            m_pSfx->GetSoundService()->SetActive(1);
        // The count of opening scenes is one for the digits style and two for the bar style. It
        // stays 0 without animation, and then the owner hears of the start at once.
        m_waitingFor = 0;
        // Until it is set, the timer shows no digits rather than what the last timer left in the slot.
        if (!m_filling && !m_counting && m_pAnim && m_digitsSlot >= 0)
        {
            m_shown = -1;
            m_pAnim->SetText(m_digitsSlot, "");
        }
        if (m_pAnim)
        {
            Play(eChannelDigits, cSceneDigits, 0);
            ++m_waitingFor;
            if (m_style == eStyleBar)
            {
                Play(eChannelBar, cSceneBar, 0);
                ++m_waitingFor;
            }
        }
        xTrace("TimerControl: Startup");
        if (m_waitingFor == 0 && m_pParent)
            PostTo(m_pParent, ET_StartupDone);
        return 0;
    case ET_AnimateWaiting:
    case ET_AnimateDone:
        // Both scenes hold at their end; missing art ends them at once.
        if (event.GetSource() == m_pAnim && m_waitingFor > 0 && event.GetParam(0) != eChannelMark)
        {
            if (--m_waitingFor == 0 && m_pParent)
                PostTo(m_pParent, ET_StartupDone);
        }
        return 0;
    case ET_Shutdown:
    case ET_ShutdownQuick:
        if (!m_started)
            return 0;
        m_started = false;
        // The clock stops, but the notification list is kept for a later Set.
        m_filling = m_counting = false;
        m_waitingFor = 0;
        // Every channel from the digits to the mark that still plays is stopped.
        if (m_pAnim)
            for (int16_t c = eChannelDigits; c <= eChannelMark; ++c)
                if (m_pAnim->IsChannelActive(c))
                    m_pAnim->StopScene(c);
        if (m_pSfx && m_pSfx->GetSoundService())
            m_pSfx->GetSoundService()->SetActive(0);
        SetActive(0);
        xTrace("TimerControl: Shutdown");
        // The control does not wait for its scenes to end before reporting that it has shut down.
        if (m_pParent)
            PostTo(m_pParent, ET_ShutdownDone);
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
