// A game client over recording child doubles in a private program folder, driven by events from those
// doubles and by its own idle passes.
#pragma once
#include "ChildDoubles.h"
#include "GameClient/Client/GameClient.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

class ClientFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Quor.ini of the run (written before the client is made); InvokeBrowser=0 unless given.
    void WriteConfig(const std::string& text);
    // Makes the client; fails the test when initialisation raised.
    void MakeClient();

    // Idle passes until nothing is pending; returns the code a pass raised (0 when none). A watchdog fails
    // the test when the client never settles.
    int16_t Run();
    // An event from a child (the source is the child), then Run.
    int16_t From(EventHandler* pChild, Event event);
    int16_t From(EventHandler* pChild, uint32_t type) { return From(pChild, Event(type)); }

    // The steps of a normal session.
    int16_t Dispatched();
    int16_t LoggedOn();
    // Game service, player database and UI manager report their start in turn.
    int16_t AnswerStartupChain();
    int16_t RoomChosenThenClosed(bool chosenFirst);
    int16_t IntroductionPlayed();
    // Brings the client to the state (1 to 5) along the normal sequence.
    void AdvanceTo(int32_t state);
    // Player database, then game service report their shutdown; returns the final code.
    int16_t AnswerShutdownChain();

    Event GameRoomEvent(const char* roomName) const;

    std::string m_folder;
    std::string m_config = "[Client]\nInvokeBrowser=0\n";
    ChildFactoryDouble m_factory;
    GameClient* m_client = nullptr;
    DispatchInfo m_dispatch;
    std::vector<std::vector<std::string>> m_launches;

private:
    std::string m_savedCwd;
    std::string m_savedConfigHome;
    bool m_hadConfigHome = false;
    std::string m_savedBrowser;
    bool m_hadBrowser = false;
};
