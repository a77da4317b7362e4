// The round's letters: each letter A-Z flies in from its run of 13 frames in the letter art, rests on
// the seventh, and plays the rest of its run when the display shuts down. The word is kerned by letter
// pairs, centred on the display's centre and set on its baseline.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include "XPlat/X/Graphics/xGraphicsTypes.h"
#include <cstdint>
#include <string>
#include <vector>

class AnimateService;
class SoundEffectsService;

class DisplayAcronym : public EventHandler
{
public:
    static constexpr int32_t cArt = 24300;
    // The longest acronym kept; letters beyond are not drawn.
    static constexpr int cMaxLetters = 63;
    static constexpr int cRunLength = 13;
    // The frame of a run where the letter rests (it carries the wait marker).
    static constexpr int cRestFrame = 7;

    struct Letter
    {
        char letter = 0;
        int16_t first = 0; // first frame of its run
        xPoint offset;     // where its run is played
        xRect rest;        // the rest frame as drawn (offset applied)
    };

    explicit DisplayAcronym(EventHandler* pParent);
    ~DisplayAcronym() override;
    int16_t Handle(Event& event) override;

    // centre.x centres the word; centre.y is the baseline the letters stand on.
    void Init(xPoint centre, int16_t depth, int32_t art = cArt);
    void SetAcronym(const char* text);

    // First frame of the letter's run, 0 for a character that is not drawn.
    static int16_t FirstFrame(char letter);
    const std::vector<Letter>& GetLetters() const { return m_letters; }
    const std::string& GetAcronym() const { return m_acronym; }
    AnimateService* GetAnimate() const { return m_pAnim; }

private:
    void Layout();
    void Startup();
    void Shutdown();
    void ShutdownQuick();
    void StopAll();
    // A letter's channel came to rest or ended.
    void LetterReported(int channel, bool done);

    AnimateService* m_pAnim = nullptr;
    SoundEffectsService* m_pSfx = nullptr;
    xPoint m_centre;
    int16_t m_depth = 0;
    std::string m_acronym;
    std::vector<Letter> m_letters;
    std::vector<uint8_t> m_state; // per letter: 0 playing, 1 resting, 2 done
    bool m_opening = false;
    bool m_closing = false;
    bool m_started = false;
};
