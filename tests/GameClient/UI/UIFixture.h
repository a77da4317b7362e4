// A UI manager over screen doubles, below a recording game client, with the real room session (its IRC
// client detached, so ZireZir messages go in as text), the silent sound engine and the background master.
// The memory tracker runs for the whole test and must find nothing left at its end.
#pragma once
#include "FakeClock.h"
#include "RecordingUser.h"
#include "RoomSessionDriver.h"
#include "ScreenDoubles.h"
#include "TraceCapture.h"
#include <gtest/gtest.h>
#include <string>

class BackgroundService;
class SoundService;

class UIFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes and initialises the UI manager (the factory's settings apply from here).
    void MakeUI();
    // Starts it through its start-up chain; true when the game client heard ET_StartupDone.
    bool StartUI();
    // Made, started and playing: the session's current state puts the waiting screen up.
    void Playing();
    // ZireZir messages, each followed by passes.
    void Say(std::initializer_list<std::string> lines, int passes = 6);
    // Delivery passes, each a frame later; returns the code raised (0 normally).
    int16_t Pass(int passes = 6);
    // An event to the UI manager from the game client.
    void Post(Event event);
    void Post(uint32_t type) { Post(Event(type)); }
    std::string CurrentName() const;
    int Lines(const std::string& fragment) const;
    // The trace lines holding the fragment, one per line (for failure messages).
    std::string Matching(const std::string& fragment) const;

    FakeClock clock;
    TraceCapture trace;
    RecordingUser* client = nullptr;
    RoomSessionDriver* session = nullptr;
    SoundService* sound = nullptr;
    BackgroundService* background = nullptr;
    ScreenDoubleFactory screens;
    UIManager* ui = nullptr;
};
