// Turns one ZireZir message into its game event, by the reading mode of the session (not playing: the
// logon, room list and state messages; playing: the show's messages), and applies the message's effects
// on the shared session state.
#pragma once
#include "GameClient/Event/Event.h"
#include <cstdint>

struct QuorSessionState;
class QuorSessionHooks;
class QuorWords;

class QuorMessageConverter
{
public:
    // Code raised for a state name the client does not know.
    static constexpr int16_t cFailureCode = 25;

    QuorMessageConverter(QuorSessionState& state, QuorSessionHooks& hooks);

    // text: the message text; sender: the sender's nickname; isPrivate: it came as a private message
    // (else through the channel). Returns true when out holds the event to post.
    bool Convert(const char* text, const char* sender, bool isPrivate, Event& out);

    // The unfilled room block's size and the room block builder (words from index first on).
    static void FillRoomBlock(const QuorWords& words, int first, uint8_t* pBlock);

private:
    bool ConvertNotPlaying(const QuorWords& words, const char* text, const char* sender, Event& out);
    bool ConvertPlaying(const QuorWords& words, const char* text, const char* sender, bool isPrivate,
                        Event& out);
    bool ListMessage(const QuorWords& words, int32_t kind, Event& out);
    bool CurrentState(const QuorWords& words, const char* text, Event& out);
    void CannotConvert(const QuorWords& words);
    void StoreRound(int32_t round);
    void SetPhase(uint32_t d, uint32_t a);

    // A playing message's row: its keyword, event, session state, phase words and parameter shapes, and
    // what else it reads or changes.
    struct PlayingMessage;
    static const PlayingMessage cPlayingMessages[];
    // The steps beyond a row's own; false refuses the message.
    bool StartGame(const QuorWords& words, Event& out);
    bool StartComposition(const QuorWords& words, Event& out);
    bool StartFaceoff(const QuorWords& words, Event& out);
    bool StartRules(const QuorWords& words, Event& out);
    bool FaceoffComp(const QuorWords& words, Event& out);
    bool FaceoffVote(const QuorWords& words, Event& out);
    bool List(const QuorWords& words, Event& out);
    bool Player(const QuorWords& words, Event& out);
    bool Command(const QuorWords& words, Event& out);

    QuorSessionState& m_state;
    QuorSessionHooks& m_hooks;
};
