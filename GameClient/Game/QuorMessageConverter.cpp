// ZireZir message -> game event, word by word, with the session state each message changes.
#include "GameClient/Game/QuorMessageConverter.h"
#include "GameClient/Game/GameRoomInfo.h"
#include "GameClient/Game/QuorListKind.h"
#include "GameClient/Game/QuorSessionHooks.h"
#include "GameClient/Game/QuorSessionState.h"
#include "GameClient/Game/QuorWords.h"
#include "GameClient/Game/UsageLogRecord.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xTrace.h"
#include <cstring>
#include <string>

namespace
{
struct StateName
{
    const char* name;
    int32_t code;
};

// These are the same codes the state column of cPlayingMessages sets; code 20 is absent here
// because only StartRules enters it, for a face-off voter.
const StateName cStateNames[] = {
    {"prestart_game", 11},
    {"start_game", 12},
    {"start_comp_round", 13},
    {"start_voting_round", 14},
    {"start_scores", 15},
    {"start_categories", 16},
    {"start_ad", 17},
    {"start_faceoff", 18},
    {"start_rules", 19},
    {"start_faceoff_comp_round", 21},
    {"start_faceoff_voting_round", 22},
    {"start_face_scores", 23},
    {"start_final_scores", 24},
};

// For this code CurrentState sends no join record and leaves gameInProgress unchanged, since no
// game is running yet.
constexpr int32_t cPrestartGame = 11;

// Keeps the low 16 bits as a signed value: 40000 becomes -25536.
int16_t Short(int32_t v) { return static_cast<int16_t>(v); }

// Keeps the low 16 bits as an unsigned value: -1 becomes 65535 and 70000 becomes 4464.
uint16_t UShort(int32_t v) { return static_cast<uint16_t>(v); }

// Before playing begins only player lists, the room (bot) list and download-ad lists pass;
// ConvertNotPlaying traces and drops every other known kind.
bool ListKindReadWhileNotPlaying(int32_t kind)
{
    return kind == eListTypePlayer || kind == eListTypeBot || kind == eListTypeDownloadAd;
}

// Chat is data, not vocabulary: the text after the keyword and its space, as it was sent, less the quotes
// that wrap it (a line cut short has lost its closing one).
std::string ChatText(const char* message)
{
    // strnlen bounds the copy by MAX_STRING_LENGTH, so the text is cut there even when no
    // terminator comes first.
    std::string text(message, strnlen(message, MAX_STRING_LENGTH));
    // Skips leading spaces, then the keyword up to its next space, and erases through that space.
    // For `chat "hi there"` the space is at 4, five characters go and `"hi there"` remains. A bare
    // keyword with no space after it erases everything, giving empty text.
    size_t start = text.find_first_not_of(' ');
    start = start == std::string::npos ? text.size() : text.find(' ', start);
    text.erase(0, start == std::string::npos ? text.size() : start + 1);
    if (!text.empty() && text.front() == '"')
    {
        text.erase(0, 1);
        // The closing quote is dropped only after an opening one: `"hi"` and `"hi` both give hi, a
        // lone `"` gives empty text, and text without an opening quote is kept as it is.
        if (!text.empty() && text.back() == '"')
            text.pop_back();
    }
    return text;
}

// The trace shared by the bot messages that are dropped only because the session has not entered
// playing yet.
void TraceNotPlaying(const char* text, const char* sender)
{
    xTrace("QuorrGameService: Ignoring Quor Message \"%s\" from nickname %s while not playing.", text,
           sender);
}
} // namespace

// Only references are kept: the state and hooks must outlive the converter, and every change made
// here lands in the shared session state.
QuorMessageConverter::QuorMessageConverter(QuorSessionState& state, QuorSessionHooks& hooks)
    : m_state(state), m_hooks(hooks)
{
}

// Null text or sender count as empty. The branch follows m_state.playing, which CurrentState sets,
// so keywords such as player or command are read by different rules before and after the
// current_state message.
bool QuorMessageConverter::Convert(const char* text, const char* sender, bool isPrivate, Event& out)
{
    if (!text)
        text = "";
    if (!sender)
        sender = "";
    QuorWords words(text);
    // Every path starts from a cleared event, so a false return never carries a type left over
    // from an earlier message.
    out.Reset();
    if (m_state.playing)
        return ConvertPlaying(words, text, sender, isPrivate, out);
    return ConvertNotPlaying(words, text, sender, out);
}

void QuorMessageConverter::CannotConvert(const QuorWords& words)
{
    // Only the first two words are traced, enough to tell the keyword and its sub-word.
    xTrace("ERROR: Can't convert the Quor Message \"%s %s\" to an event.", words.Text(0), words.Text(1));
}

void QuorMessageConverter::StoreRound(int32_t round) { m_state.roundNumber = round; }

// The phase is stamped with the current tick count; d is the phase's length and a the answering
// time within it, the values the table rows' phaseWord and answerWord point at.
void QuorMessageConverter::SetPhase(uint32_t d, uint32_t a) { m_state.SetPhase(d, a, xTickCount()); }

// Reads thirteen words from s on, in the bot's order: texts, the port at s + 3, cCleanLanguage at
// s + 8, player count and high score at s + 10 and s + 11, cChoosing at s + 12. player_found
// passes s = 2 because word 1 is the nickname; a bot list item passes 3 because words 1 and 2 are
// the kind and item number.
void QuorMessageConverter::FillRoomBlock(const QuorWords& words, int s, uint8_t* pBlock)
{
    constexpr size_t n = GameRoomInfo::cBlockSize;
    // Every byte defined, the two unwritten ones included.
    std::memset(pBlock, 0, n);
    GameRoomInfo::SetText(pBlock, n, GameRoomInfo::cRoomName, words.Text(s));
    GameRoomInfo::SetText(pBlock, n, GameRoomInfo::cRoomPassword, words.Text(s + 1));
    GameRoomInfo::SetText(pBlock, n, GameRoomInfo::cServerName, words.Text(s + 2));
    GameRoomInfo::SetNumber16(pBlock, n, GameRoomInfo::cServerPort, UShort(words.Long(s + 3)));
    GameRoomInfo::SetText(pBlock, n, GameRoomInfo::cServerPassword, words.Text(s + 4));
    GameRoomInfo::SetText(pBlock, n, GameRoomInfo::cChannelName, words.Text(s + 5));
    GameRoomInfo::SetText(pBlock, n, GameRoomInfo::cChannelPassword, words.Text(s + 6));
    GameRoomInfo::SetText(pBlock, n, GameRoomInfo::cBotNickname, words.Text(s + 7));
    GameRoomInfo::SetNumber16(pBlock, n, GameRoomInfo::cCleanLanguage, UShort(words.Long(s + 8)));
    GameRoomInfo::SetText(pBlock, n, GameRoomInfo::cStatusText, words.Text(s + 9));
    GameRoomInfo::SetNumber32(pBlock, n, GameRoomInfo::cPlayerCount, words.Long(s + 10));
    GameRoomInfo::SetNumber32(pBlock, n, GameRoomInfo::cHighScore, words.Long(s + 11));
    GameRoomInfo::SetNumber16(pBlock, n, GameRoomInfo::cChoosing, UShort(words.Long(s + 12)));
    // The fields keep 63 characters; a longer word is cut, which one line tells.
    static const struct
    {
        int word;
        const char* field;
    } cTexts[] = {{0, "room name"},    {1, "room password"},    {2, "server name"},  {4, "server password"},
                  {5, "channel name"}, {6, "channel password"}, {7, "bot nickname"}, {9, "status"}};
    // Only the eight text words are checked against cTextSize; the break keeps it to one trace per
    // block however many words are too long.
    for (const auto& t : cTexts)
        if (std::strlen(words.Text(s + t.word)) >= GameRoomInfo::cTextSize)
        {
            xTrace("Attention: QuorMessageConverter: The room's %s is longer than %zu characters and is cut.",
                   t.field, GameRoomInfo::cTextSize - 1);
            break;
        }
}

bool QuorMessageConverter::ConvertNotPlaying(const QuorWords& words, const char* text, const char* sender,
                                             Event& out)
{
    // Before playing, any sender whose nickname does not match the room's bot nickname under
    // SameText is dropped.
    if (!QuorWords::SameText(sender, m_state.room.GetText(GameRoomInfo::cBotNickname)))
    {
        xTrace("QuorGameService: Ignoring Quor Message \"%s\" from nickname %s while not playing.", text,
               sender);
        return false;
    }
    if (words.Is(0, "logon_now"))
    {
        out.SetType(ET_QuorLogonNow);
        // The code is unsigned; it travels as the bits of a signed parameter.
        out.SetParam(0, static_cast<int32_t>(words.ULong(1)));
        out.SetParam(1, words.Text(2));
        return true;
    }
    // logon_accepted passes words 1 and 2 on unchanged as two texts.
    if (words.Is(0, "logon_accepted"))
    {
        out.SetType(ET_QuorLogonAccepted);
        out.SetParam(0, words.Text(1));
        out.SetParam(1, words.Text(2));
        return true;
    }
    // Before playing, the only command understood is leave_game_room, and it means the logon was
    // refused: it becomes ET_QuorLogonRejected with word 2 as its text.
    if (words.Is(0, "command"))
    {
        if (!words.Is(1, "leave_game_room"))
        {
            TraceNotPlaying(text, sender);
            return false;
        }
        out.SetType(ET_QuorLogonRejected);
        out.SetParam(0, words.Text(2));
        return true;
    }
    if (words.Is(0, "player"))
    {
        // Only the removal of the own player, which completes a log-off; the nickname must match exactly.
        if (!words.Is(1, "remove") || std::strcmp(words.Text(2), m_hooks.OwnNickname()) != 0)
        {
            TraceNotPlaying(text, sender);
            return false;
        }
        out.SetType(ET_LogOffOfGameRoomDone);
        return true;
    }
    // sponsor_ad is read only before playing; no playing row matches it, so later it is traced as
    // unknown.
    if (words.Is(0, "sponsor_ad"))
    {
        out.SetType(ET_QuorSponsorAd);
        out.SetParam(0, words.Text(1));
        out.SetParam(1, words.Text(2));
        out.SetParam(2, words.Long(3));
        return true;
    }
    // The kind is checked before the playing rule, so an unknown kind gets the error trace while a
    // known kind that must wait for playing gets the not-playing trace.
    if (words.Is(0, "start_list") || words.Is(0, "end_list") || words.Is(0, "list_item"))
    {
        int32_t kind = QuorListKindFromWord(words.Text(1));
        if (kind == eListTypeUnknown)
        {
            CannotConvert(words);
            return false;
        }
        if (!ListKindReadWhileNotPlaying(kind))
        {
            TraceNotPlaying(text, sender);
            return false;
        }
        return ListMessage(words, kind, out);
    }
    // Word 1 is the found nickname and words 2 to 14 the room; the block travels as raw bytes of
    // cBlockSize, zeroed first by FillRoomBlock.
    if (words.Is(0, "player_found"))
    {
        uint8_t block[GameRoomInfo::cBlockSize];
        FillRoomBlock(words, 2, block);
        out.SetType(ET_QuorPlayerFound);
        out.SetParam(0, words.Text(1));
        out.SetParam(1, block, static_cast<uint16_t>(sizeof block));
        return true;
    }
    if (words.Is(0, "player_not_found"))
    {
        out.SetType(ET_QuorPlayerNotFound);
        out.SetParam(0, words.Text(1));
        return true;
    }
    // The hooks hear of the request while it is converted, before this function returns the event.
    if (words.Is(0, "list_sync_request"))
    {
        out.SetType(ET_QuorListSyncRequest);
        m_hooks.ListSyncRequested();
        return true;
    }
    if (words.Is(0, "current_state"))
        return CurrentState(words, text, out);
    TraceNotPlaying(text, sender);
    return false;
}

// Enters playing: word 1 names the state, word 2 the round, word 3 the phase's length (with no
// answering time), word 4 the category, word 5 goes out as the fifth parameter and word 6 is the
// game serial. An unknown state word is traced and raised with cFailureCode.
bool QuorMessageConverter::CurrentState(const QuorWords& words, const char* /*text*/, Event& out)
{
    int32_t code = 0;
    // The loop has no break; the names are distinct, so at most one matches.
    for (const StateName& s : cStateNames)
        if (words.Is(1, s.name))
            code = s.code;
    if (code == 0)
    {
        xTrace("ERROR: Don't recognize Quor Message \"%s %s\".", words.Text(0), words.Text(1));
        xThrow(cFailureCode);
        return false;
    }
    StoreRound(words.Long(2));
    SetPhase(words.ULong(3), 0);
    m_state.SetCategory(words.Text(4));
    m_state.gameSerial = static_cast<int32_t>(words.ULong(6));
    m_state.state = code;
    // Any state past prestart means the game was joined while running: record 4 ends in 2 here,
    // where StartGame sends 1 for a game seen from its start.
    if (code != cPrestartGame)
    {
        m_hooks.SendLogRecord(4, UsageLogRecord::Join({m_state.gameSerial, m_hooks.LogRecord4Number(), 2}));
        m_state.gameInProgress = 1;
    }
    xTrace("QuorGameService: Start Playing.");
    // playing is set only after the state is stored; from here on Convert sends every message
    // through ConvertPlaying, and EnteredPlaying follows at once.
    m_state.playing = 1;
    m_hooks.EnteredPlaying();
    out.SetType(ET_QuorCurrentState);
    out.SetParam(0, code);
    // Word 2 is stored in full as the round but sent cut to 16 bits.
    out.SetParam(1, UShort(words.Long(2)));
    out.SetParam(2, words.ULong(3));
    out.SetParam(3, m_state.category);
    out.SetParam(4, words.Long(5));
    return true;
}

// Parameter 0 is always the kind and parameter 1 is word 2 as unsigned 16 bits, for starts and
// items alike.
bool QuorMessageConverter::ListMessage(const QuorWords& words, int32_t kind, Event& out)
{
    // A list's start and end carry only its kind (and the start its length); items carry their fields.
    if (words.Is(0, "start_list"))
    {
        out.SetType(ET_QuorListStart);
        out.SetParam(0, kind);
        out.SetParam(1, UShort(words.Long(2)));
        return true;
    }
    if (words.Is(0, "end_list"))
    {
        out.SetType(ET_QuorListEnd);
        out.SetParam(0, kind);
        return true;
    }
    out.SetType(ET_QuorListItem);
    out.SetParam(0, kind);
    out.SetParam(1, UShort(words.Long(2)));
    switch (kind)
    {
    case eListTypeAnswer:
    case eListTypeVotedFor:
        out.SetParam(2, words.Text(3));
        out.SetParam(3, words.Text(4));
        break;
    case eListTypeScore: {
        int16_t score = Short(words.Long(4));
        out.SetParam(2, words.Text(3));
        out.SetParam(3, score);
        out.SetParam(4, words.ULong(5));
        // Only the own nickname's rising scores are logged: record 7 carries the gain, so with 10
        // already reported a score of 25 sends 15 and stores 25; an equal or lower score sends
        // nothing.
        if (std::strcmp(words.Text(3), m_hooks.OwnNickname()) == 0 && score > m_state.lastReportedScore)
        {
            m_hooks.SendLogRecord(
                7, UsageLogRecord::Join({m_state.gameSerial, score - m_state.lastReportedScore}));
            m_state.lastReportedScore = score;
        }
        break;
    }
    case eListTypeCategory:
        out.SetParam(2, words.Text(3));
        break;
    case eListTypePlayer:
        out.SetParam(2, words.Text(3));
        out.SetParam(3, Short(words.Long(4)));
        out.SetParam(4, words.Text(5));
        break;
    case eListTypeVoteCount:
        out.SetParam(2, words.Text(3));
        out.SetParam(3, Short(words.Long(4)));
        out.SetParam(4, Short(words.Long(5)));
        break;
    case eListTypeFaceoffScore:
        out.SetParam(2, words.Text(3));
        out.SetParam(3, Short(words.Long(4)));
        break;
    case eListTypeFaceoffSummary:
        out.SetParam(2, words.Text(3));
        out.SetParam(3, words.Text(4));
        out.SetParam(4, Short(words.Long(5)));
        out.SetParam(5, Short(words.Long(6)));
        break;
    // Room fields start at word 3 here, after the kind and the item number.
    case eListTypeBot: {
        uint8_t block[GameRoomInfo::cBlockSize];
        FillRoomBlock(words, 3, block);
        out.SetParam(2, block, static_cast<uint16_t>(sizeof block));
        break;
    }
    case eListTypePlayAd:
    case eListTypeDownloadAd:
        out.SetParam(2, words.Text(3));
        out.SetParam(3, words.Text(4));
        out.SetParam(4, words.Long(5));
        break;
    default:
        CannotConvert(words);
        out.Reset();
        return false;
    }
    return true;
}

// One row per keyword read while playing; ConvertPlaying applies a row's steps in the fixed order
// type, extra, state, phase, round, parameters.
struct QuorMessageConverter::PlayingMessage
{
    const char* keyword;
    uint32_t type;      // 0: the extra step sets it
    int32_t state;      // the session state entered; 0: unchanged
    int phaseWord;      // word of the phase's length; 0: no phase
    int answerWord;     // word of the answering time within the phase; 0: none
    int roundWord;      // word of the round number kept; 0: none
    // For example "1u2u3w" sends words 1 and 2 as unsigned 32-bit values and word 3 cut to 16
    // bits, as parameters 0, 1 and 2. Word numbers are one digit, so only words 0 to 9 can be
    // named.
    const char* shapes; // the event's parameters in order, a word number and a type letter each:
                        // u unsigned 32-bit, w unsigned 16-bit, t text, i int
    // Runs before the row's own steps: it may refuse the message, set the type and further state.
    bool (QuorMessageConverter::*extra)(const QuorWords&, Event&);
};

using Converter = QuorMessageConverter;

// Rows are tried in order and the first matching keyword wins. start_rules leaves type and state
// to StartRules; start_faceoff takes its phase from word 2 because word 1 names the role; rows
// with empty shapes set any parameters in their extra step.
const QuorMessageConverter::PlayingMessage QuorMessageConverter::cPlayingMessages[] = {
    {"start_game", ET_QuorStartGame, 12, 1, 0, 0, "", &Converter::StartGame},
    {"start_comp_round", ET_QuorStartComposition, 13, 1, 2, 3, "1u2u3w4t5t", &Converter::StartComposition},
    {"start_voting_round", ET_QuorStartVoting, 14, 1, 2, 3, "1u2u3w", nullptr},
    {"start_categories", ET_QuorStartCategories, 16, 1, 2, 3, "1u2u3w4t", nullptr},
    {"start_scores", ET_QuorStartScores, 15, 1, 0, 0, "1u2t3w4t5w", nullptr},
    {"start_ad", ET_QuorStartAds, 17, 1, 0, 0, "1u", nullptr},
    {"start_faceoff", ET_QuorStartFaceoffSegue, 18, 2, 0, 0, "2u", &Converter::StartFaceoff},
    {"start_rules", 0, 0, 2, 0, 0, "2u", &Converter::StartRules},
    {"start_faceoff_comp_round", ET_QuorStartFaceoffComp, 21, 1, 2, 3, "1u2u3w4t", &Converter::FaceoffComp},
    {"start_faceoff_voting_round", ET_QuorStartFaceoffVote, 22, 1, 2, 3, "1u2u3w4t", &Converter::FaceoffVote},
    {"start_face_scores", ET_QuorStartFaceoffScores, 23, 1, 0, 0, "1u2t", nullptr},
    {"start_final_scores", ET_QuorStartFinalScores, 24, 1, 0, 0, "1u2t", nullptr},
    {"start_faceoff_summary", ET_QuorStartFaceoffSummary, 0, 0, 0, 0, "1i2t3t", nullptr},
    {"answer_received", ET_QuorAnswerReceived, 0, 0, 0, 0, "1w", nullptr},
    {"start_list", 0, 0, 0, 0, 0, "", &Converter::List},
    {"end_list", 0, 0, 0, 0, 0, "", &Converter::List},
    {"list_item", 0, 0, 0, 0, 0, "", &Converter::List},
    {"player", 0, 0, 0, 0, 0, "", &Converter::Player},
    {"command", 0, 0, 0, 0, 0, "", &Converter::Command},
};

bool QuorMessageConverter::ConvertPlaying(const QuorWords& words, const char* text, const char* sender,
                                          bool isPrivate, Event& out)
{
    // Chat is accepted from any sender and handled before the bot check; its parameters are the
    // private flag, the own nickname, the sender and the unquoted text.
    if (words.Is(0, "chat"))
    {
        out.SetType(ET_ChatMessageIn);
        out.SetParam(0, int32_t{isPrivate ? 1 : 0});
        out.SetParam(1, m_hooks.OwnNickname());
        out.SetParam(2, sender);
        out.SetParam(3, ChatText(text));
        return true;
    }
    // Every other message while playing must come from the bot; anything else is traced as
    // possibly sent by another client.
    if (!QuorWords::SameText(sender, m_state.room.GetText(GameRoomInfo::cBotNickname)))
    {
        xTrace("**** Attention ****   The following message could have been sent by an unauthorized client!");
        xTrace("QuorGameService: Ignoring message \"%s\" from nickname %s.", text, sender);
        return false;
    }
    for (const PlayingMessage& m : cPlayingMessages)
    {
        if (!words.Is(0, m.keyword))
            continue;
        // A zero type leaves the choice to the row's extra step.
        if (m.type)
            out.SetType(m.type);
        // A refusal comes before the state, phase and round steps, so the session keeps its state
        // apart from what the extra step itself changed.
        if (m.extra && !(this->*m.extra)(words, out))
        {
            out.Reset();
            return false;
        }
        if (m.state)
            m_state.state = m.state;
        if (m.phaseWord)
            SetPhase(words.ULong(m.phaseWord), m.answerWord ? words.ULong(m.answerWord) : 0);
        if (m.roundWord)
            StoreRound(words.Long(m.roundWord));
        int16_t index = 0;
        // The loop stops at the terminator or at a trailing odd character; index counts the
        // parameters set.
        for (const char* shape = m.shapes; shape[0] && shape[1]; shape += 2, ++index)
        {
            int word = shape[0] - '0';
            switch (shape[1])
            {
            case 'u':
                out.SetParam(index, words.ULong(word));
                break;
            case 'w':
                out.SetParam(index, UShort(words.Long(word)));
                break;
            case 'i':
                out.SetParam(index, ParamInt{words.Long(word)});
                break;
            // Any letter other than u, w or i, in the table t, sends the word as text.
            default:
                out.SetParam(index, words.Text(word));
                break;
            }
        }
        return true;
    }
    // Bot messages that match no row, sponsor_ad among them, are traced and dropped.
    xTrace("QuorrGameService: Got an unknown Quor Message \"%s\" from nickname %s.", text, sender);
    return false;
}

// A start_game while a game is still marked in progress first sends record 10 for the old serial,
// then switches serial and sends record 4 ending in 1; faceoffPlayer is cleared for the new game.
// The row has no shapes, so the parameters come from here: word 1 unsigned, the serial, word 3 cut
// to 16 bits.
bool QuorMessageConverter::StartGame(const QuorWords& words, Event& out)
{
    int32_t serial = static_cast<int32_t>(words.ULong(2));
    if (m_state.gameInProgress)
        m_hooks.SendLogRecord(10, UsageLogRecord::Join({m_state.gameSerial, 1}));
    m_state.gameSerial = serial;
    m_state.gameInProgress = 1;
    m_state.faceoffPlayer = 0;
    m_hooks.SendLogRecord(4, UsageLogRecord::Join({serial, m_hooks.LogRecord4Number(), 1}));
    out.SetParam(0, words.ULong(1));
    out.SetParam(1, serial);
    out.SetParam(2, Short(words.Long(3)));
    return true;
}

// Keeps word 4 as the acronym and word 5 as the category and sets answeredThisRound to 1; the
// row's shapes then send words 1 to 5.
bool QuorMessageConverter::StartComposition(const QuorWords& words, Event&)
{
    m_state.SetAcronym(words.Text(4));
    m_state.SetCategory(words.Text(5));
    m_state.answeredThisRound = 1;
    m_hooks.SendLogRecord(5, UsageLogRecord::Join({m_state.gameSerial}));
    return true;
}

// Word 1 tells whether this client plays in the face-off, word 3 is the face-off number and words
// 4 and 5 the two nicknames, each turned into a player name through the hooks. A name the lookup
// leaves untouched is stored empty.
bool QuorMessageConverter::StartFaceoff(const QuorWords& words, Event&)
{
    m_state.faceoffPlayer = words.Is(1, "faceoff_player") ? 1 : 0;
    m_state.faceoffNumber = UShort(words.Long(3));
    for (int i = 0; i < 2; ++i)
    {
        char name[QuorSessionState::cTextSize] = "";
        m_hooks.LookupPlayerName(words.Text(4 + i), name, sizeof name);
        m_state.SetFaceoffName(i, name);
    }
    return true;
}

// Word 1 chooses both the state (19 for a player, 20 for a voter) and the event type; the row's
// state is 0, so ConvertPlaying keeps what is set here.
bool QuorMessageConverter::StartRules(const QuorWords& words, Event& out)
{
    bool player = words.Is(1, "faceoff_player");
    if (!player && !words.Is(1, "faceoff_voter"))
    {
        CannotConvert(words);
        return false;
    }
    m_state.state = player ? 19 : 20;
    out.SetType(player ? ET_QuorStartFaceoffCompRules : ET_QuorStartFaceoffVoteRules);
    return true;
}

// Reuses FaceoffVote to keep word 4 as the acronym, then sets the fixed category, replacing any
// category from earlier rounds.
bool QuorMessageConverter::FaceoffComp(const QuorWords& words, Event& out)
{
    FaceoffVote(words, out);
    m_state.SetCategory("General Quorumatic");
    return true;
}

bool QuorMessageConverter::FaceoffVote(const QuorWords& words, Event&)
{
    // The face-off acronym is the one the answers are checked against.
    m_state.SetAcronym(words.Text(4));
    return true;
}

// While playing, starts and ends of the bot list still pass, but its items are refused.
bool QuorMessageConverter::List(const QuorWords& words, Event& out)
{
    int32_t kind = QuorListKindFromWord(words.Text(1));
    // The room list is read only while choosing a room.
    if (kind == eListTypeUnknown || (kind == eListTypeBot && words.Is(0, "list_item")))
    {
        CannotConvert(words);
        return false;
    }
    return ListMessage(words, kind, out);
}

// While playing, any player's removal becomes ET_QuorRemovePlayer; before playing only the own
// removal is read, and then as a finished log-off.
bool QuorMessageConverter::Player(const QuorWords& words, Event& out)
{
    if (words.Is(1, "add"))
    {
        out.SetType(ET_QuorAddPlayer);
        out.SetParam(0, words.Text(2));
        out.SetParam(1, Short(words.Long(3)));
        out.SetParam(2, words.Text(4));
        return true;
    }
    if (words.Is(1, "remove"))
    {
        out.SetType(ET_QuorRemovePlayer);
        out.SetParam(0, words.Text(2));
        out.SetParam(1, words.Text(3));
        return true;
    }
    CannotConvert(words);
    return false;
}

bool QuorMessageConverter::Command(const QuorWords& words, Event& out)
{
    // Action 0 is shutdown, 1 join and 2 leave; any other sub-word is refused.
    int32_t action = words.Is(1, "shutdown")          ? 0
                     : words.Is(1, "join_game_room")  ? 1
                     : words.Is(1, "leave_game_room") ? 2
                                                      : -1;
    if (action < 0)
    {
        CannotConvert(words);
        return false;
    }
    out.SetType(ET_QuorCommand);
    out.SetParam(0, action);
    if (action == 1)
    {
        // Server data: a trace line, never a box (a box would stop the delivery pass and its PINGs).
        xTrace("Attention: QuorGameService: Hey, I don't want to deal with this JoinGameRoom Command");
        // join_game_room gets no room data here: the event carries a default GameRoomInfo's bytes.
        GameRoomInfo unfilled;
        out.SetParam(1, unfilled.Bytes(), static_cast<uint16_t>(GameRoomInfo::cSize));
    }
    return true;
}
