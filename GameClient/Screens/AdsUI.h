// The advertisement break: the host's announcement, then the ads of the ZireZir's "play_ad" list one
// after another over the hidden show (a stand-by notice for an ad not downloaded yet), then the host's
// welcome back. It closes once the UI manager asked and the break is over, in either order.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <cstdint>
#include <string>
#include <vector>

class AdPlayService;
class AnimateService;
class HostVoiceService;
class QuorGameService;
class TimerControl;

class AdsUI : public EventHandler
{
public:
    static constexpr int32_t cArt = 1100;
    static constexpr int16_t cAdDepthOffset = 30;
    static constexpr int32_t cPhraseAnnounce = 1206;
    static constexpr int32_t cPhraseBack = 1207;
    static constexpr uint32_t cLateMs = 3000;
    // A missing ad holds the break at most this long, whatever duration the list gave.
    static constexpr int32_t cMaxStandByMs = 120000;
    static constexpr int cNoticeSlot = 7;
    static constexpr int cTextSlot = 8;

    struct Entry
    {
        std::string path; // empty: the name was refused; the ad counts as missing
        std::string secondName;
        int32_t duration = 0;
    };

    explicit AdsUI(EventHandler* pParent);
    ~AdsUI() override;
    void Init(int16_t depth);
    int16_t Handle(Event& event) override;

    const std::vector<Entry>& GetEntries() const { return m_entries; }
    bool IsPhraseDone() const { return m_phraseDone; }
    bool IsStandingBy() const { return m_standingBy; }
    bool IsPlayingAd() const { return m_playingAd; }
    int32_t GetStandByMs() const { return m_standByMs; }
    AdPlayService* GetAdPlayer() const { return m_pAdPlayer; }
    static int32_t ClampDuration(int32_t ms);

private:
    void Startup();
    void OnPhraseDone(int32_t phrase);
    void OnListItem(const Event& event);
    void NextAd();
    void EndOfAds();
    void TryShutdown();
    void Play(int16_t channel, int16_t scene);
    void StopChannels();
    // The UI manager's cursor rule, asked again after an ad starts or ends.
    void UpdateCursor();

    AnimateService* m_pAnim = nullptr;
    AdPlayService* m_pAdPlayer = nullptr;
    HostVoiceService* m_pVoice = nullptr;
    TimerControl* m_pTimer = nullptr;
    QuorGameService* m_pGame = nullptr;
    int16_t m_depth = 0;
    std::vector<Entry> m_entries;
    size_t m_next = 0;
    bool m_phraseDone = false;
    bool m_listDone = false;
    bool m_readyToShutdown = false;
    bool m_shutdownRequested = false;
    bool m_receivingList = false;
    bool m_standingBy = false;
    bool m_playingAd = false;
    bool m_ending = false;
    bool m_closing = false;
    bool m_timerUp = false;
    int32_t m_standByMs = 0;
};
