// The control rig.
#include "ControlRig.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Input/KeyboardService.h"
#include "GameClient/Input/MouseService.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Sound/SoundEffectsService.h"
#include "GameClient/Sound/SoundService.h"
#include "GoldenImage.h"
#include "SkeletonArt.h"
#include "SoundBlocks.h"
#include "SrfTestFolder.h"
#include "SrfWriter.h"
#include "XPlat/Linux/xShowLayout.h"
#include "XPlat/X/Graphics/WinScreenCanvas.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xSrf.h"
#include <algorithm>
#include <cstdlib>

namespace
{
// Length of every packed effect sound; the sample count below is derived from it.
constexpr uint32_t cEffectMs = 200;

// Reads the silent engine's slots: which sound was queued last, on which channel, how many times.
class SoundSlotPeek : public SoundService
{
public:
    // Picks the slot whose play order is highest and strictly above since, so a mark taken with
    // Count excludes everything queued before it. loops is the playing span over one sound's
    // length: start 1000, end 1600, duration 200 gives 3, and 0 when duration is 0. Returns false
    // with index -1, channel and loops untouched, when nothing newer exists.
    static bool Latest(uint64_t since, int32_t& index, int16_t& channel, uint32_t& loops)
    {
        uint64_t best = since;
        index = -1;
        for (int32_t i = 0; i < csMaxSounds; ++i)
        {
            const SoundSlot* s = Slot(i);
            if (s && s->m_playOrder > best)
            {
                best = s->m_playOrder;
                index = i;
                channel = static_cast<int16_t>(s->m_channel);
                loops = s->m_duration ? static_cast<uint32_t>((s->m_endTime - s->m_startTime) / s->m_duration)
                                      : 0;
            }
        }
        return index >= 0;
    }
    static uint64_t Count() { return sm_playCount; }
};
} // namespace

// The text is the type name plus parameter 0 only when that parameter is numeric, so a key 'a'
// gives "ET_Key 97"; string, data and absent parameters add nothing.
int16_t EventRecorder::Handle(Event& event)
{
    std::string text = event.GetTypeName(event.GetType());
    const int32_t type = event.GetParamType(0);
    if (type != ePTNone && type != ePTString && type != ePTData)
        text += " " + std::to_string(static_cast<long>(event.GetParam(0)));
    m_events.push_back(text);
    return 0;
}

bool EventRecorder::Has(const std::string& text) const { return Count(text) > 0; }

// Counts whole-text matches only, so "ET_Key" does not match "ET_Key 97".
int EventRecorder::Count(const std::string& text) const
{
    return static_cast<int>(std::count(m_events.begin(), m_events.end(), text));
}

void ControlRig::Start(int width, int height)
{
    // Set before the animate master starts, so the show opens on SDL's dummy video driver.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    m_clock = std::make_unique<FakeClock>(1000);
    m_folder = std::make_unique<SrfTestFolder>();
    // Widths of 1024 and above get the 1024 art, 800 to 1023 the 800 art, anything smaller the 640
    // art; a width of 900 gives 800.
    SkeletonArt::Put(*m_folder, width >= 1024 ? 1024 : width >= 800 ? 800 : 640);
    // Effects 1-21 are sounds 2000-2020, each 200 ms.
    SrfWriter sfx(2);
    sfx.AddVersionText("1.0.0.1");
    for (int32_t id = 2000; id <= 2020; ++id)
        sfx.Add(xSrfMakeType("Mn01"), id, SoundBlocks::ConstantWave(100, cEffectMs * 441 / 20));
    m_folder->Put("Sfx/Sfx.srf", sfx.Build());
    m_resources = std::make_unique<ResourceService>(nullptr);

    // Set before the sound service is made, and set back to 0 in Stop.
    SoundService::SetNoSoundSetting(1);
    m_pSound = CreateSoundService(&m_root, 1);
    m_pSound->Init();
    m_pEffects = xNew SoundEffectsService(&m_root, 1);
    m_pEffects->Init();
    m_pEffects->LoadAllEffects();

    xShowSetLayoutOptions(width, height, 1);
    // It has no parent, so m_root.HandleEvents does not reach it; Step runs it separately after
    // the tree.
    m_pAnim = xNew AnimateService(nullptr, 1);
    m_pAnim->Startup(-1, cScreenRect, false);
    m_pKeys = xNew KeyboardService(&m_root, true);
    m_pMouse = xNew MouseService(&m_root, true);
    m_pOwner = xNew EventRecorder(&m_root);
    // Marks after start-up, so effects queued while the services loaded are never reported by
    // LastEffect.
    MarkEffects();
}

void ControlRig::Stop()
{
    // Goes first so the controls are deleted while the input, sound and animate masters still
    // exist.
    delete m_pOwner; // the controls are its children
    m_pOwner = nullptr;
    delete m_pMouse;
    delete m_pKeys;
    m_pMouse = nullptr;
    m_pKeys = nullptr;
    // Effects are unloaded before their service is deleted; the check covers a Stop with no
    // effects service.
    if (m_pEffects)
        m_pEffects->UnloadAllEffects();
    delete m_pEffects;
    m_pEffects = nullptr;
    delete m_pAnim;
    m_pAnim = nullptr;
    delete m_pSound;
    m_pSound = nullptr;
    SoundService::SetNoSoundSetting(0);
    m_resources.reset();
    m_folder.reset();
    xCloseShowWindow();
    xShowSetLayoutOptions(0, 0, 0);
    // Every pointer is nulled and the clock reset last, so Start can rebuild the rig for another
    // size.
    m_clock.reset();
}

void ControlRig::TearDown() { Stop(); }

void ControlRig::Step(int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        // Each frame advances the fake clock 20 ms before the tree runs, so timed controls see
        // time pass even on frames with no events.
        m_clock->Advance(csFrameMs);
        m_root.HandleEvents();
        if (m_pAnim)
            m_pAnim->HandleEvents();
    }
}

void ControlRig::MarkEffects() { m_effectMark = SoundSlotPeek::Count(); }

// Maps the slot back to an effect by asking each effect from 1 to csMaxEffect for its slot; when
// several share it, the highest number wins, and effect stays 0 when nothing newer than the mark
// was queued.
EffectPlay ControlRig::LastEffect() const
{
    EffectPlay play;
    int32_t index = -1;
    if (!SoundSlotPeek::Latest(m_effectMark, index, play.channel, play.loops))
        return play;
    for (int32_t effect = 1; effect <= SoundEffectsService::csMaxEffect; ++effect)
        if (SoundEffectsService::GetEffectSlot(effect) == index)
            play.effect = effect;
    return play;
}

std::string ControlRig::Snapshot(const char* name, int left, int top, int right, int bottom) const
{
    WinScreenCanvas* screen = AnimateService::GetScreenCanvas();
    if (!screen)
        return "no screen";
    const xBlitTarget t = screen->GetTarget();
    // Only right and bottom are clamped to the canvas; left and top are used as given, and each
    // row pointer starts at left, so the compared width is right minus left. An empty result means
    // a match.
    right = std::min<int>(right, t.bounds.right);
    bottom = std::min<int>(bottom, t.bounds.bottom);
    std::vector<uint8_t*> rows;
    for (int y = top; y < bottom; ++y)
        rows.push_back(t.rows[y] + left);
    return CompareWithGolden(name, rows.data(), right - left, bottom - top,
                             screen->GetPaletteTable().Platform());
}
