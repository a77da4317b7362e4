// The warnings of a timed round's last seconds, shared by the screens with a countdown: ten seconds before
// the end the timer ticks with red digits, five seconds before the alarm sounds on the voice channel
// (whose mute is saved and follows the effects channel's until restored), and a third alarm is left to the
// screen.
#pragma once
#include <cstdint>

class SoundEffectsService;
class SoundService;
class TimerControl;

class RoundAlarm
{
public:
    static constexpr int cMaxAlarms = 3;
    enum : int
    {
        eAlarmNone = -1,
        eAlarmTick = 0,
        eAlarmSound = 1,
        eAlarmLast = 2,
    };

    // The services the alarms use (sound may be null: no sound device) and how many alarms the screen
    // wants (1 to 3).
    void Attach(TimerControl* pTimer, SoundService* pSound, SoundEffectsService* pSfx, int count);
    // Asks the timer for the alarms, each from a fresh reading of the answer time.
    void Arm();
    // Handles the timer's notification of value; returns which alarm it was, or eAlarmNone.
    int Fire(uint32_t value);
    // Gives the voice channel back its own mute if the alarm changed it.
    void RestoreVoiceMute();
    // Forgets a saved voice mute without restoring it (a new round).
    void ForgetVoiceMute() { m_voiceMuteSaved = false; }

    uint32_t Get(int index) const { return m_alarms[index]; }

private:
    TimerControl* m_pTimer = nullptr;
    SoundService* m_pSound = nullptr;
    SoundEffectsService* m_pSfx = nullptr;
    int m_count = 0;
    uint32_t m_alarms[cMaxAlarms] = {};
    bool m_voiceMuteSaved = false;
    int16_t m_voiceMute = 0;
};
