// The instructions before play: the host explains the game while pictures follow the speech; once the
// game client allows it, the space bar skips to the closing words.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <cstdint>

class AnimateService;
class HostVoiceService;
class KeyboardService;

class InstructionsUI : public EventHandler
{
public:
    static constexpr int32_t cArt = 1210;
    static constexpr int16_t cVoiceChannel = 2;
    static constexpr double cVoiceBoost = 2.5;
    // The screen's phrases: the explanation in three parts, its end, the closing words, the skip notice.
    enum Phrase : int32_t
    {
        ePhraseIntro = 0,
        ePhraseRules = 1,
        ePhraseExample = 2,
        ePhraseEnd = 3,
        ePhraseClosing = 4,
        ePhraseSkip = 5,
    };

    explicit InstructionsUI(EventHandler* pParent);
    ~InstructionsUI() override;
    int16_t Handle(Event& event) override;

    bool IsSkipAllowed() const { return m_skipAllowed; }
    bool IsSkipping() const { return m_skipping; }
    bool IsSkipPending() const { return m_skipPending; }

private:
    void Startup();
    void OnSoundStart(int32_t sound);
    void OnPhraseDone(int32_t phrase);
    void OnAllowSkip();
    void OnKey(int16_t key);
    void Shutdown();
    void Play(int16_t channel, int16_t scene);
    void Stop(int16_t first, int16_t last);

    AnimateService* m_pAnim = nullptr;
    KeyboardService* m_pKeys = nullptr;
    HostVoiceService* m_pVoice = nullptr;
    bool m_started = false;
    bool m_startupDone = false;
    bool m_skipAllowed = false;
    bool m_skipping = false;
    bool m_skipPending = false;
    double m_savedVolume = -1.0;
};
