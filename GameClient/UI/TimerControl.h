// The countdown of the timed screens: for its first second the digits count up to the round's seconds
// (the filling phase), then they count down to "00"; the owner hears of the reset, of the times it asked
// to be notified about and of the end. Style 1 adds a bar that can carry a mark with a caption. The
// player can drag the whole control.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <cstdint>
#include <vector>

class AnimateService;
class SoundEffectsService;
class TrackingService;

class TimerControl : public EventHandler
{
public:
    static constexpr int32_t cArt = 24200;
    static constexpr uint32_t cFillMs = 1000;
    // Box ids of the digits and of the mark's caption.
    static constexpr int16_t cDigitsBox = 300;
    static constexpr int16_t cCaptionBox = 310;
    // Scenes of the art.
    static constexpr int16_t cSceneDigits = 1;
    static constexpr int16_t cSceneBar = 3;
    static constexpr int16_t cSceneMark = 21;
    enum : int16_t
    {
        eStyleDigits = 0,
        eStyleBar = 1,
    };
    enum : int16_t
    {
        eChannelDigits = 0,
        eChannelBar = 1,
        eChannelMark = 2,
    };

    explicit TimerControl(EventHandler* pParent);
    ~TimerControl() override;
    int16_t Handle(Event& event) override;
    // The clock runs in the idle pass, after the events.
    void HandleEvents() override;
    // While it fills or counts, the next pass is due at the loop's usual pace.
    bool GetOwnDueTime(uint32_t& due) const override;

    // The scenes play at ownerDepth + base.
    void Init(int16_t base, int16_t style, int16_t ownerDepth, int32_t art = cArt);
    // Starts the filling phase of a countdown of duration milliseconds.
    void Set(uint32_t duration);
    // Milliseconds since the start tick (reset when counting begins); 0 when not set.
    uint32_t Elapsed() const;
    void Mark(const char* text);
    // repeat 0: one notification at elapsed = time; 1: one every time up to the duration.
    void Notify(uint32_t time, int16_t repeat);
    void ArmTick(bool armed) { m_tickArmed = armed; }
    void SetDigitColour(int index);

    bool IsFilling() const { return m_filling; }
    bool IsCounting() const { return m_counting; }
    int GetShown() const { return m_shown; }
    size_t GetNotificationCount() const { return m_notify.size(); }
    AnimateService* GetAnimate() const { return m_pAnim; }
    TrackingService* GetTracking() const { return m_pTracking; }

private:
    void Run();
    void Show(int value);
    void Play(int16_t channel, int16_t scene, int16_t dx);
    bool BarShown() const;

    AnimateService* m_pAnim = nullptr;
    SoundEffectsService* m_pSfx = nullptr;
    TrackingService* m_pTracking = nullptr;
    int m_digitsSlot = -1;
    int m_captionSlot = -1;
    int16_t m_style = eStyleDigits;
    int16_t m_depth = 0;
    uint32_t m_start = 0;
    uint32_t m_duration = 0;
    bool m_filling = false;
    bool m_counting = false;
    bool m_tickArmed = false;
    bool m_started = false;
    int16_t m_waitingFor = 0; // scenes still opening
    int m_shown = -1;
    std::vector<uint32_t> m_notify;
};
