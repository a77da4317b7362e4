// The controls over real parts: the skeleton art of the art contract and sound effects packed into a test
// folder, the resource service, the animate master on the show window (800 x 600 unless a test picks
// another size), the silent sound engine with every effect loaded, keyboard and mouse masters and the fake
// clock. A step advances the clock one frame and runs one pass over the tree and the engine.
#pragma once
#include "FakeClock.h"
#include "GameClient/Event/EventHandler.h"
#include "GameClient/Resource/ResourceService.h"
#include "SrfTestFolder.h"
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class AnimateService;
class KeyboardService;
class MouseService;
class SoundEffectsService;
class SoundService;

// Keeps what reaches it as "ET_Name param0" texts.
class EventRecorder : public EventHandler
{
public:
    explicit EventRecorder(EventHandler* pParent) : EventHandler(pParent) { SetName("EventRecorder"); }
    // The controls under test are its children.
    ~EventRecorder() override
    {
        while (GetChildCount() > 0)
            delete GetChild(0);
    }
    int16_t Handle(Event& event) override;
    bool Has(const std::string& text) const;
    int Count(const std::string& text) const;
    std::vector<std::string> m_events;
};

// An effect as it was last queued on the silent engine.
struct EffectPlay
{
    int32_t effect = 0;
    int16_t channel = -1;
    uint32_t loops = 0;
};

class ControlRig : public ::testing::Test
{
protected:
    static constexpr uint32_t csFrameMs = 20;

    void SetUp() override { Start(800, 600); }
    void TearDown() override;
    // (Re)builds the rig for a client area.
    void Start(int width, int height);
    void Stop();

    void Step(int frames = 1);
    // Steps until done() holds; false when it never did within the frames.
    template <class F> bool StepUntil(F&& done, int frames = 500)
    {
        for (int i = 0; i < frames; ++i)
        {
            if (done())
                return true;
            Step();
        }
        return done();
    }
    // The effect queued last since the mark (effect 0 when none).
    EffectPlay LastEffect() const;
    void MarkEffects();
    // Compares the screen's area with a golden.
    std::string Snapshot(const char* name, int left, int top, int right, int bottom) const;

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<SrfTestFolder> m_folder;
    std::unique_ptr<ResourceService> m_resources;
    EventHandler m_root{nullptr};
    SoundService* m_pSound = nullptr;
    SoundEffectsService* m_pEffects = nullptr;
    AnimateService* m_pAnim = nullptr;
    KeyboardService* m_pKeys = nullptr;
    MouseService* m_pMouse = nullptr;
    EventRecorder* m_pOwner = nullptr;
    uint64_t m_effectMark = 0;
};
