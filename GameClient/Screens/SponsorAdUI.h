// The sponsor's advertisement before play: played at once when skipping is already allowed, otherwise
// after a stand-by notice until the game client allows it. A refused or missing ad ends the screen.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <string>

class AdPlayService;
class AnimateService;

class SponsorAdUI : public EventHandler
{
public:
    static constexpr int32_t cArt = 1100;
    static constexpr int16_t cAdDepthOffset = 30;

    explicit SponsorAdUI(EventHandler* pParent);
    ~SponsorAdUI() override;
    void Init(int16_t depth);
    int16_t Handle(Event& event) override;

    bool IsStandingBy() const { return m_standingBy; }
    bool HasPlayed() const { return m_played; }

private:
    void Startup(const Event& event);
    void PlayAd();
    void StopChannels();

    AnimateService* m_pAnim = nullptr;
    AdPlayService* m_pAdPlayer = nullptr;
    int16_t m_depth = 0;
    std::string m_file;
    std::string m_secondName;
    bool m_playNow = false;
    bool m_standingBy = false;
    bool m_played = false;
    bool m_closing = false;
};
