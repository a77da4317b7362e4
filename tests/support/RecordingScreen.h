// A stand-in for the chat box or the player list in screen tests: it starts and stops at once and keeps
// the lines the screens show in the chat and the score transfers they send the player list.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <string>
#include <vector>

class RecordingScreen : public EventHandler
{
public:
    explicit RecordingScreen(EventHandler* pParent);
    int16_t Handle(Event& event) override;

    // Screens' own chat lines, and the UI manager's gate answers shown as lines from the ZireZir.
    std::vector<std::string> lines;
    // "freeze 1", "freeze 0" and "<nickname> <points still to transfer>", in order.
    std::vector<std::string> playerList;
};
