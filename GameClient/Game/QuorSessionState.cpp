// Shared session state and the phase timing queries.
#include "GameClient/Game/QuorSessionState.h"
#include <cstring>

namespace
{
// Zero-fills the whole field and then copies at most cTextSize - 1 characters, so the field always
// ends in a zero byte; a null text leaves it empty.
void CopyText(char* field, const char* text)
{
    std::memset(field, 0, QuorSessionState::cTextSize);
    if (text)
        std::memcpy(field, text, strnlen(text, QuorSessionState::cTextSize - 1));
}
} // namespace

QuorSessionState::QuorSessionState()
{
    Reset();
}

void QuorSessionState::Reset()
{
    state = 1;
    loggedOn = playing = shutdownPending = gameInProgress = answeredThisRound = faceoffPlayer = 0;
    faceoffNumber = 0;
    CopyText(faceoffNames[0], "");
    CopyText(faceoffNames[1], "");
    roundNumber = 0;
    phaseTime = answerTime = phaseTick = 0;
    CopyText(acronym, "UNKNOWN");
    CopyText(category, "-Unknown-");
    gameSerial = -1;
    lastReportedScore = 0;
    room = GameRoomInfo();
}

void QuorSessionState::SetPhase(uint32_t d, uint32_t a, uint32_t now)
{
    phaseTime = d;
    answerTime = a;
    phaseTick = now;
}

// Time since the phase tick, plus 1000 ms when extra, is taken from D, and the unsigned
// subtraction keeps working across a tick wrap. For example, D 30000 with 10000 elapsed gives
// 20000, and anything that would leave less than 1000 returns 1000.
uint32_t QuorSessionState::RoundTimeLeft(bool extra, uint32_t now) const
{
    uint32_t t = now - phaseTick;
    if (extra)
        t += 1000;
    if (t + 1000 < phaseTime)
        return phaseTime - t;
    return 1000;
}

// The slack is the part of the phase before answering is pressed. With D 30000, A 20000 and the
// short allowance, slack is 8000: lapse 5000 gives 20000, lapse 12000 gives 20000 + 8000 - 12000 =
// 16000, and lapse 28000 gives 1000.
uint32_t QuorSessionState::AnswerTime(bool longAllowance, uint32_t now) const
{
    uint32_t lapse = now - phaseTick;
    uint32_t allowance = longAllowance ? 3000 : 2000;
    // Wraps when D - A is below the allowance, and then the whole answer time is left.
    uint32_t slack = phaseTime - answerTime - allowance;
    if (lapse <= slack)
        return answerTime;
    if (lapse - slack + 1000 < answerTime)
        return answerTime + slack - lapse;
    return 1000;
}

void QuorSessionState::SetAcronym(const char* text)
{
    CopyText(acronym, text);
}

void QuorSessionState::SetCategory(const char* text)
{
    CopyText(category, text);
}

void QuorSessionState::SetFaceoffName(int index, const char* text)
{
    // Any other index is ignored.
    if (index == 0 || index == 1)
        CopyText(faceoffNames[index], text);
}
