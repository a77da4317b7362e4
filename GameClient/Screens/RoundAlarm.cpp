// The warnings of a timed round's last seconds: red ticking digits, then the alarm on the voice channel.
#include "GameClient/Screens/RoundAlarm.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Sound/SoundEffectsService.h"
#include "GameClient/Sound/SoundService.h"
#include "GameClient/UI/TimerControl.h"
#include <algorithm>

namespace
{
constexpr int16_t cVoiceChannel = 2;
constexpr int16_t cEffectsChannel = 3;
constexpr int32_t cEffectAlarm = 13;
// How long before the end of the answer time each alarm comes.
constexpr uint32_t cBeforeEndMs[RoundAlarm::cMaxAlarms] = {10000, 5000, 1000};
} // namespace

void RoundAlarm::Attach(TimerControl* pTimer, SoundService* pSound, SoundEffectsService* pSfx, int count)
{
    m_pTimer = pTimer;
    m_pSound = pSound;
    m_pSfx = pSfx;
    m_count = std::clamp(count, 1, cMaxAlarms);
}

void RoundAlarm::Arm()
{
    // Each alarm from a fresh reading; one that falls below zero wraps and never comes (unsigned compare).
    for (int i = 0; i < m_count; ++i)
    {
        m_alarms[i] = QuorGameService::AnswerTime(true) - cBeforeEndMs[i];
        m_pTimer->Notify(m_alarms[i], 0);
    }
}

int RoundAlarm::Fire(uint32_t value)
{
    int which = eAlarmNone;
    for (int i = 0; i < m_count && which == eAlarmNone; ++i)
        if (value == m_alarms[i])
            which = i;
    if (which == eAlarmTick)
    {
        m_pTimer->ArmTick(true);
        m_pTimer->SetDigitColour(1);
    }
    else if (which == eAlarmSound)
    {
        if (m_pSound && !m_voiceMuteSaved)
        {
            m_voiceMute = m_pSound->IsChannelMute(cVoiceChannel);
            m_voiceMuteSaved = true;
            m_pSound->SetChannelMute(cVoiceChannel, m_pSound->IsChannelMute(cEffectsChannel));
        }
        m_pSfx->PlayEffect(cEffectAlarm, 1, cVoiceChannel);
    }
    return which;
}

void RoundAlarm::RestoreVoiceMute()
{
    if (!m_voiceMuteSaved)
        return;
    m_voiceMuteSaved = false;
    if (m_pSound)
        m_pSound->SetChannelMute(cVoiceChannel, m_voiceMute);
}
