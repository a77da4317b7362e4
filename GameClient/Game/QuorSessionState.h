// The game room session's shared facts (one per process): the room, the phase of the show, the round,
// acronym and category, the face-off, and the phase timing that screens read.
#pragma once
#include "GameClient/Game/GameRoomInfo.h"
#include <cstdint>

struct QuorSessionState
{
    static constexpr int cTextSize = 64;

    QuorSessionState();
    // The values of a newly initialised master.
    void Reset();

    // Sets the phase time D and the answer time A (milliseconds) and takes now as the phase tick.
    void SetPhase(uint32_t phaseTime, uint32_t answerTime, uint32_t now);
    // Remaining phase time; never below 1000.
    uint32_t RoundTimeLeft(bool extra, uint32_t now) const;
    // Remaining input time within the phase; never below 1000 once the slack is used up.
    uint32_t AnswerTime(bool longAllowance, uint32_t now) const;

    void SetAcronym(const char* text);
    void SetCategory(const char* text);
    void SetFaceoffName(int index, const char* text);

    int32_t state;
    int16_t loggedOn;
    int16_t playing;
    int16_t shutdownPending;
    int16_t gameInProgress;
    int16_t answeredThisRound;
    int16_t faceoffPlayer;
    uint16_t faceoffNumber;
    char faceoffNames[2][cTextSize];
    int32_t roundNumber;
    uint32_t phaseTime;
    uint32_t answerTime;
    uint32_t phaseTick;
    char acronym[cTextSize];
    char category[cTextSize];
    int32_t gameSerial;
    int32_t lastReportedScore;
    GameRoomInfo room;
};
