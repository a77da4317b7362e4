// Plays one advertisement from an SRF file in the ad folder: its animation (art 30000, scenes 1, 200 and
// 100) over its sound on channel 3 at full volume. A file that is missing, refused or damaged never ends
// the program: the load is traced as an error and the ad reports its end at once.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <cstdint>
#include <string>

class AnimateService;
class SoundService;
class xSrf;

class AdPlayService : public EventHandler
{
public:
    static constexpr int32_t cArt = 30000;
    static constexpr int32_t cSound = 1;
    static constexpr int16_t cChannel = 3;
    static constexpr int16_t cSceneIntro = 1;
    static constexpr int16_t cSceneOutro = 100;
    static constexpr int16_t cSceneOverlay = 200;

    explicit AdPlayService(EventHandler* pParent);
    ~AdPlayService() override;
    // The folder relative ad names are looked up in, and the depth the ad's scenes are drawn at.
    void Init(const char* adFolder, int16_t depth);
    int16_t Handle(Event& event) override;

    bool IsLoaded() const { return m_loaded; }
    bool IsPlaying() const { return m_playing; }
    int32_t GetSoundSlot() const { return m_slot; }
    AnimateService* GetAnimate() const { return m_pAnim; }
    const std::string& GetSecondName() const { return m_secondName; }
    // The path a name is read from: an absolute path as given, a plain name in the ad folder; empty for a
    // name that would leave the ad folder.
    std::string PathOf(const std::string& name) const;
    // A plain file name in a folder.
    static std::string JoinFolder(const std::string& folder, const std::string& name);

private:
    void Load(const std::string& name, const std::string& secondName);
    void Unload();
    void Play();
    void Fail(const char* why, const std::string& name);
    void PlayScene(int16_t channel, int16_t scene, uint16_t flags, uint16_t rate);
    void StopScenes();

    AnimateService* m_pAnim = nullptr;
    SoundService* m_pSound = nullptr;
    xSrf* m_pReader = nullptr;
    std::string m_folder;
    int16_t m_depth = 0;
    int32_t m_slot = -1;
    double m_savedVolume = 1.0;
    bool m_volumeSaved = false;
    bool m_loaded = false;
    bool m_playing = false;
    bool m_failed = false; // the last load failed and has reported the ad's end
    std::string m_secondName = "-undefined-";
};
