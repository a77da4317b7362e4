// The frame shared by the face-off segue, rules and summary screens: their art played at one depth above
// the chat box and the player list, the countdown, the host's phrases, and the game-service, background
// and (for the summary) statistics slaves, made and deleted in one fixed order.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <cstdint>
#include <initializer_list>

class AnimateService;
class BackgroundService;
class HostVoiceService;
class QuorGameService;
class StatisticsService;
class TimerControl;

class FaceoffScreen : public EventHandler
{
public:
    TimerControl* GetTimer() const { return m_pTimer; }

protected:
    // Registers a screen's host-voice phrases (each left unloaded until it is spoken).
    using PhraseAdder = void (*)(HostVoiceService& voice);
    // Registers one-part phrases, each spoken from the part of its own number.
    static void AddOnePartPhrases(HostVoiceService& voice, std::initializer_list<int32_t> ids);

    // Named name and inactive, the screen creates in this order: the animation of art, the countdown
    // (digits, drawn at depth), the host voice with the phrases addPhrases registers, the game-service
    // slave, the statistics slave when withStatistics, and the background slave. Channels 0 to
    // lastChannel are the ones it plays on.
    FaceoffScreen(EventHandler* pParent, const char* name, int32_t art, int16_t depth, int16_t lastChannel,
                  PhraseAdder addPhrases, bool withStatistics);
    // Stops the channels, then deletes the background, statistics, game, voice, countdown and animation.
    ~FaceoffScreen() override;

    // Plays a scene once at the screen's depth; holds keeps it on its last frame.
    void Play(int16_t channel, int16_t scene, bool holds);
    void StopAll();
    // The opening: scene held on channel alone, the countdown started at the round's time left, and the
    // background music loaded and started.
    void OpenScene(int16_t channel, int16_t scene, int16_t music);
    // The closing: scene played once on channel alone, the countdown shut down and the host silenced.
    void CloseScene(int16_t channel, int16_t scene);
    // The closing scene has ended: tells the parent, stops the channels and goes inactive.
    void Closed();
    // Unloads the phrase whose end the event reports.
    void UnloadSpokenPhrase(const Event& event);

    AnimateService* m_pAnim = nullptr;
    TimerControl* m_pTimer = nullptr;
    HostVoiceService* m_pVoice = nullptr;
    QuorGameService* m_pGame = nullptr;
    StatisticsService* m_pStats = nullptr;
    BackgroundService* m_pBackground = nullptr;

private:
    int16_t m_depth;
    int16_t m_lastChannel;
};
