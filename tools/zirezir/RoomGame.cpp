// The game room's show, phase by phase.
#include "RoomGame.h"
#include "AnswerRule.h"
#include "GameWords.h"
#include <algorithm>
#include <climits>

namespace
{
std::string N(long value) { return std::to_string(value); }

std::string Quoted(const std::string& text) { return "\"" + HostWords::Echo(text) + "\""; }
} // namespace

RoomGame::RoomGame(Settings settings)
    : HostChannel(settings.channel, settings.botNick, cMaxPlayers, settings.seed),
      m_settings(std::move(settings))
{
    // No phase end is due until StartGame calls Enter.
    m_phaseEnd = LONG_MAX;
    // A category exists from the start, so current_state sent to an early player names one.
    m_category = GameWords::RandomCategory(Random());
}

std::string RoomGame::Status() const { return m_gameRunning ? "Playing" : "Wait for players"; }

std::string RoomGame::PhaseName() const
{
    // Indexed by m_phase, so each entry must sit at its phase's value; the player and voter rules
    // phases share one name.
    static const char* const names[] = {"waiting",
                                        "game start",
                                        "composition",
                                        "voting",
                                        "scores",
                                        "categories",
                                        "face-off segue",
                                        "face-off rules",
                                        "face-off composition",
                                        "face-off rules",
                                        "face-off voting",
                                        "face-off scores",
                                        "final scores",
                                        "ads"};
    return names[m_phase];
}

std::vector<std::pair<std::string, int>> RoomGame::Scores() const
{
    std::vector<std::pair<std::string, int>> out;
    // Members() is not const, hence the cast; logged-on members who have not sent start_play are
    // listed with 0.
    for (const Member& m : const_cast<RoomGame*>(this)->Members())
        if (m.stage == eLoggedOn || m.stage == ePlaying)
            out.emplace_back(m.user, m.stage == ePlaying ? m.total : 0);
    return out;
}

int RoomGame::PlayerCount() const { return static_cast<int>(UserNames().size()); }

int RoomGame::HighScore() const
{
    int best = 0;
    for (const Member& m : const_cast<RoomGame*>(this)->Members())
        if (m.stage == ePlaying)
            best = std::max(best, m.total);
    return best;
}

std::vector<HostChannel::Member*> RoomGame::Playing()
{
    std::vector<Member*> out;
    for (Member& m : Members())
        if (m.stage == ePlaying)
            out.push_back(&m);
    return out;
}

bool RoomGame::CanStart()
{
    std::vector<Member*> playing = Playing();
    const std::string& prefix = m_settings.computerPrefix;
    // Two playing members are needed and, when a computer prefix is set, one whose nick does not
    // start with it: with prefix "cpu", cpu1 and cpu2 alone never start a game.
    return playing.size() >= 2 &&
           (prefix.empty() || std::any_of(playing.begin(), playing.end(),
                                          [&](const Member* m) { return m->nick.rfind(prefix, 0) != 0; }));
}

int RoomGame::FinalistIndex(const std::string& nick) const
{
    // Gives the finalist's place, matched ignoring case, and -1 for anyone else.
    for (size_t i = 0; i < m_finalists.size(); ++i)
        if (HostWords::SameIgnoringCase(m_finalists[i], nick))
            return static_cast<int>(i);
    return -1;
}

std::string RoomGame::StateName() const
{
    switch (m_phase)
    {
    case ePrestart:
        return "prestart_game";
    case eStartGame:
        return "start_game";
    case eComposition:
        return "start_comp_round";
    case eVoting:
        return "start_voting_round";
    case eScores:
        return "start_scores";
    case eCategories:
        return "start_categories";
    case eSegue:
        return "start_faceoff";
    case ePlayerRules:
    case eVoterRules:
        // The voter rules have no state name of their own.
        return "start_rules";
    case eFaceComposition:
        return "start_faceoff_comp_round";
    case eFaceVoting:
        return "start_faceoff_voting_round";
    case eFaceScores:
        return "start_face_scores";
    case eFinalScores:
        return "start_final_scores";
    case eAds:
        return "start_ad";
    }
    // Only reached for a value outside the listed phases.
    return "prestart_game";
}

void RoomGame::Accepted(Member& m, long)
{
    // Without ads the client still gets an empty sponsor ad; otherwise the first ad doubles as the
    // sponsor ad and is also item 0 of the download list.
    const std::vector<AdInfo>& ads = m_settings.ads;
    // A client that came from the room chooser waits for the sponsor ad before it goes on.
    if (ads.empty())
        Say(m.nick, "sponsor_ad \"\" \"\" 0");
    else
        Say(m.nick, "sponsor_ad " + ads[0].file + " " + Quoted(ads[0].second) + " " + N(ads[0].ms));
    Say(m.nick, "start_list download_ad " + N(static_cast<long>(ads.size())));
    for (size_t i = 0; i < ads.size(); ++i)
        Say(m.nick, "list_item download_ad " + N(static_cast<long>(i)) + " " + ads[i].file + " " +
                        Quoted(ads[i].second) + " " + N(ads[i].ms));
    Say(m.nick, "end_list download_ad");
}

void RoomGame::SendPlayerList(const std::string& to)
{
    std::vector<Member*> playing = Playing();
    Say(to, "start_list player " + N(static_cast<long>(playing.size())));
    for (size_t i = 0; i < playing.size(); ++i)
        Say(to, "list_item player " + N(static_cast<long>(i)) + " " + playing[i]->nick + " " +
                    N(playing[i]->total) + " " + Quoted(playing[i]->user));
    Say(to, "end_list player");
}

void RoomGame::StartPlay(Member& m, long now)
{
    // The stage changes first, so the player list sent next already includes the newcomer itself.
    m.stage = ePlaying;
    m.total = 0;
    m.time = 0;
    MarkChanged();
    SendPlayerList(m.nick);
    // Remaining milliseconds, including any input grace; prestart reports 0 rather than the
    // distance to LONG_MAX.
    long left = m_phase == ePrestart ? 0 : std::max(0L, m_phaseEnd - now);
    // Phases from eSegue to eFaceScores by their enum values report the face-off round, all others
    // the main round.
    int round = (m_phase >= eSegue && m_phase <= eFaceScores) ? m_faceRound : m_round;
    Say(m.nick, "current_state " + StateName() + " " + N(round) + " " + N(left) + " " + Quoted(m_category) +
                    " " + N(m_settings.rounds) + " " + N(m_serial));
    // Other players learn of the newcomer with a score of 0.
    for (Member* other : Playing())
        if (other != &m)
            Say(other->nick, "player add " + m.nick + " 0 " + Quoted(m.user));
    // A second player's start_play can start the game right here rather than on the next Tick.
    if (m_phase == ePrestart && CanStart())
        StartGame(now);
}

bool RoomGame::Command(Member& m, const HostWords& words, long now)
{
    if (words.Is(0, "start_play"))
    {
        // A repeated start_play from a playing member is understood but changes nothing.
        if (m.stage == eLoggedOn)
            StartPlay(m, now);
        return true;
    }
    // The client acknowledges list sync requests; nothing follows from it here.
    if (words.Is(0, "list_sync_acknowledge"))
        return true;
    if (!words.Is(0, "response"))
        return false;
    bool answer = words.Is(1, "answer"), vote = words.Is(1, "vote"), category = words.Is(1, "category");
    // Late or out-of-turn input is understood and dropped without an answer: the show tells the player.
    if (m.stage != ePlaying)
        return answer || vote || category;
    if (answer)
        Answer(m, words, now);
    else if (vote)
        Vote(m, words, now);
    else if (category)
        ChooseCategory(m, words, now);
    return answer || vote || category;
}

std::string RoomGame::NotUnderstood(const HostWords& words) const
{
    // The chat box sends a command it does not know itself as a private chat line to the bot.
    const char* takes = "I take answers, votes (/vote N) and category choices (/category N); the chat box "
                        "also knows /msg, /me, /ignore, /log, /save and /stats.";
    // Non-chat lines get the list of host commands; chat lines are told apart by a leading slash.
    if (!words.Is(0, "chat"))
        return "Sorry, I don't understand " + FirstWord(words.Word(0)) +
               ". I understand start_play, response answer|vote|category, command log_string, "
               "list_sync_acknowledge and logoff.";
    std::string text = words.Word(1);
    size_t start = text.find_first_not_of(' ');
    // Leading spaces are skipped before the slash test, so "  /foo" is named as an unknown
    // command.
    if (start != std::string::npos && text[start] == '/')
        return "Sorry, I don't know the command " + FirstWord(text) + ". " + takes;
    return std::string("Sorry, I run the game and don't chat. ") + takes;
}

// Input counts only in the named phase and before m_phaseEnd, which for input phases includes the
// grace Enter adds.
bool RoomGame::InputOpen(Phase phase, long now) const { return m_phase == phase && now - m_phaseEnd < 0; }

void RoomGame::Answer(Member& m, const HostWords& words, long now)
{
    // response answer <ms> <own nick> <round> "<text>"
    long ms = 0, round = 0;
    bool face = m_phase == eFaceComposition;
    // The line must name the sender's own nick and the current round, so a line from an earlier
    // round is dropped.
    if (!InputOpen(face ? eFaceComposition : eComposition, now) || words.Word(3) != m.nick ||
        !words.Number(2, ms) || !words.Number(4, round) || round != (face ? m_faceRound : m_round))
        return;
    // In the face-off only the finalists may answer.
    if (face && FinalistIndex(m.nick) < 0)
        return;
    const std::string& text = words.Word(5);
    std::string echo = HostWords::Echo(text);
    // Accepted only when the echoed text is exactly two characters longer per double quote (five
    // characters with one quote must echo as seven), not empty, and fits the acronym by
    // AnswerRule.
    if (echo.size() != text.size() + 2 * static_cast<size_t>(std::count(text.begin(), text.end(), '"')) ||
        echo.empty() || !AnswerRule::Fits(m_acronym, text))
        return;
    auto it =
        std::find_if(m_answers.begin(), m_answers.end(), [&](const Entry& e) { return e.nick == m.nick; });
    if (it != m_answers.end())
    {
        // The last answer counts; the time and place of the first stay.
        it->text = echo;
        return;
    }
    // order numbers answers across the show and ms is the time since the phase began; both are
    // handed to RoundScoring at scores.
    m_answers.push_back({m.nick, echo, m_order++, static_cast<uint32_t>(now - m_phaseStart)});
    // Only the count of answers goes to the channel; their texts wait for the voting list.
    SayChannel("answer_received " + N(static_cast<long>(m_answers.size())));
}

void RoomGame::Vote(Member& m, const HostWords& words, long now)
{
    // response vote <author> <round>
    long round = 0;
    bool face = m_phase == eFaceVoting;
    if (!InputOpen(face ? eFaceVoting : eVoting, now) || !words.Number(3, round) ||
        round != (face ? m_faceRound : m_round))
        return;
    const std::string& author = words.Word(2);
    // Votes for one's own answer are dropped; the author is matched ignoring case here but exactly
    // against the answers.
    if (HostWords::SameIgnoringCase(author, m.nick))
        return;
    auto answer =
        std::find_if(m_answers.begin(), m_answers.end(), [&](const Entry& e) { return e.nick == author; });
    if (answer == m_answers.end())
        return;
    // Face-off finalists cannot vote; everyone else votes on their answers.
    if (face && FinalistIndex(m.nick) >= 0)
        return;
    auto it = std::find_if(m_votes.begin(), m_votes.end(), [&](const auto& v) { return v.first == m.nick; });
    // A new vote replaces the member's earlier one, so each member holds at most one.
    if (it != m_votes.end())
        it->second = answer->nick;
    else
        m_votes.emplace_back(m.nick, answer->nick);
}

void RoomGame::ChooseCategory(Member& m, const HostWords& words, long now)
{
    // response category <row> <round>, from the chooser only.
    long row = -1, round = 0;
    // Only the chooser may choose; row must index the offered list and round must be the current
    // one.
    if (!InputOpen(eCategories, now) || m.nick != m_chooser || !words.Number(2, row) || row < 0 ||
        row >= static_cast<long>(m_offered.size()) || !words.Number(3, round) || round != m_round)
        return;
    // A later choice overrides an earlier one until the phase ends.
    m_chosen = static_cast<int>(row);
}

void RoomGame::Left(const Member& m, long now)
{
    // The leaving member's answer and every vote by or for it go, so scoring and the lists name no
    // absent player.
    m_answers.erase(
        std::remove_if(m_answers.begin(), m_answers.end(), [&](const Entry& e) { return e.nick == m.nick; }),
        m_answers.end());
    m_votes.erase(std::remove_if(m_votes.begin(), m_votes.end(),
                                 [&](const auto& v) { return v.first == m.nick || v.second == m.nick; }),
                  m_votes.end());
    (void)now;
}

void RoomGame::Tick(long now)
{
    HostChannel::Tick(now);
    if (m_phase == ePrestart)
    {
        // Checked on each tick as well as in StartPlay.
        if (CanStart())
            StartGame(now);
        return;
    }
    // Each phase starts when the last one was due to end, so late ticks do not stretch the show. Bounded:
    // each step starts a phase of positive length or reaches the prestart.
    for (int guard = 0; guard < 32 && m_phase != ePrestart && now - m_phaseEnd >= 0; ++guard)
        Advance(m_phaseEnd);
}

void RoomGame::Enter(Phase phase, long now, uint32_t d)
{
    m_phase = phase;
    m_phaseStart = now;
    m_phaseD = d;
    bool input = phase == eComposition || phase == eVoting || phase == eCategories ||
                 phase == eFaceComposition || phase == eFaceVoting;
    // Input phases get inputGrace on top of their length so lines sent near the end still count; a
    // phase of length 0 is pushed to end 1 ms later so Tick's loop moves forward: d 0, no grace,
    // now 5000 gives an end of 5001.
    m_phaseEnd = now + static_cast<long>(d) + (input ? static_cast<long>(m_settings.timing.inputGrace) : 0);
    if (m_phaseEnd == now)
        ++m_phaseEnd;
}

void RoomGame::Advance(long now)
{
    // Checked at each transition: with fewer than two playing, several phases go straight to final
    // scores.
    bool tooFew = Playing().size() < 2;
    switch (m_phase)
    {
    case ePrestart:
        return;
    case eStartGame:
        return tooFew ? StartFinal(now) : StartComposition(now);
    case eComposition:
        return tooFew ? StartFinal(now) : StartVoting(now);
    case eVoting:
        // Voting always goes to scores, so the round is scored even if players left.
        return StartScores(now);
    case eScores:
        if (tooFew)
            return StartFinal(now);
        // m_round counts rounds begun: with 3 rounds set, the scores after round 3 lead to the
        // face-off segue instead of categories.
        return m_round < m_settings.rounds ? StartCategories(now) : StartSegue(now);
    case eCategories:
        // With no choice made, one of the offered categories is drawn at random.
        if (m_chosen < 0 && !m_offered.empty())
            m_chosen =
                std::uniform_int_distribution<int>(0, static_cast<int>(m_offered.size()) - 1)(Random());
        if (m_chosen >= 0)
            m_category = m_offered[static_cast<size_t>(m_chosen)];
        // The round is counted up here, after the category is set, so the next composition uses
        // the new round's letters.
        ++m_round;
        return tooFew ? StartFinal(now) : StartComposition(now);
    case eSegue:
        // The segue leads to the player rules, whose length and line come from the rules timing.
        Enter(ePlayerRules, now, m_settings.timing.rules.d);
        SayChannel("start_rules faceoff_player " + N(m_settings.timing.rules.d));
        return;
    case ePlayerRules:
        m_faceRound = 1;
        return StartFaceComposition(now);
    case eFaceComposition:
        // The voter rules show only once, after the first face-off composition; later rounds go
        // straight to voting.
        if (m_faceRound == 1)
        {
            Enter(eVoterRules, now, m_settings.timing.rules.d);
            SayChannel("start_rules faceoff_voter " + N(m_settings.timing.rules.d));
            return;
        }
        return StartFaceVoting(now);
    case eVoterRules:
        return StartFaceVoting(now);
    case eFaceVoting:
        return StartFaceScores(now);
    case eFaceScores:
        // Three face-off rounds are played, then final scores.
        if (m_faceRound < 3)
        {
            ++m_faceRound;
            return StartFaceComposition(now);
        }
        return StartFinal(now);
    case eFinalScores:
        return StartAds(now);
    case eAds:
        m_gameRunning = false;
        MarkChanged();
        // After the ads a new game starts at once when CanStart holds; otherwise the room waits
        // with no phase end.
        if (CanStart())
            return StartGame(now);
        m_phase = ePrestart;
        m_phaseEnd = LONG_MAX;
        return;
    }
}

void RoomGame::StartGame(long now)
{
    // The serial tells each game apart in start_game and current_state.
    ++m_serial;
    m_round = 1;
    m_faceRound = 0;
    m_finalists.clear();
    // Face-off state from the previous game is cleared so StartFinal does not take old finalists.
    m_faceTotals[0] = m_faceTotals[1] = 0;
    m_gameRunning = true;
    for (Member* p : Playing())
    {
        p->total = 0;
        p->time = 0;
    }
    m_category = GameWords::RandomCategory(Random());
    MarkChanged();
    Enter(eStartGame, now, m_settings.timing.start.d);
    // The start_game line carries the start length, the new serial and the number of rounds.
    SayChannel("start_game " + N(m_settings.timing.start.d) + " " + N(m_serial) + " " + N(m_settings.rounds));
    // Every list starts the new game at 0.
    SayScores();
}

void RoomGame::StartComposition(long now)
{
    // Answers and votes belong to one round, so both are emptied before the new acronym.
    m_answers.clear();
    m_votes.clear();
    m_acronym = GameWords::Acronym(Random(), GameWords::LettersForRound(m_round));
    const PhaseTime& t = m_settings.timing.composition;
    Enter(eComposition, now, t.d);
    SayChannel("start_comp_round " + N(t.d) + " " + N(t.a) + " " + N(m_round) + " " + m_acronym + " " +
               Quoted(m_category));
}

void RoomGame::StartVoting(long now)
{
    const PhaseTime& t = m_settings.timing.voting;
    Enter(eVoting, now, t.d);
    // The list follows the start: the client routes it to the voting screen only once that is current.
    SayChannel("start_voting_round " + N(t.d) + " " + N(t.a) + " " + N(m_round));
    // Items follow the order the answers arrived, each with its author's nick.
    SayChannel("start_list answer " + N(static_cast<long>(m_answers.size())));
    for (size_t i = 0; i < m_answers.size(); ++i)
        SayChannel("list_item answer " + N(static_cast<long>(i)) + " " + m_answers[i].nick + " \"" +
                   m_answers[i].text + "\"");
    SayChannel("end_list answer");
}

void RoomGame::StartScores(long now)
{
    std::vector<RoundScoring::Answer> answers;
    for (const Entry& e : m_answers)
        answers.push_back({e.nick, e.order, e.ms});
    std::vector<RoundScoring::Vote> votes;
    for (const auto& v : m_votes)
        votes.push_back({v.first, v.second});
    RoundScoring::Result r = RoundScoring::Score(answers, votes);
    // r.points[i] is paired with m_answers[i] by position to add the answer's time, and only for
    // authors still present.
    for (size_t i = 0; i < r.points.size(); ++i)
        if (Member* m = FindMember(r.points[i].nick))
        {
            m->total += r.points[i].round;
            m->time += m_answers[i].ms;
        }
    // The round's winner chooses the next category; StartCategories draws another if it left.
    m_chooser = r.winner;
    const uint32_t d = m_settings.timing.scores.d;
    Enter(eScores, now, d);
    SayChannel("start_scores " + N(d) + " " + r.winner + " " + N(r.winnerBonus) + " " + r.speed + " " +
               N(r.speedBonus));
    SayChannel("start_list vote_count " + N(static_cast<long>(r.points.size())));
    for (size_t i = 0; i < r.points.size(); ++i)
        SayChannel("list_item vote_count " + N(static_cast<long>(i)) + " " + r.points[i].nick + " " +
                   N(r.points[i].votes) + " " + (r.points[i].voted ? "1" : "0"));
    SayChannel("end_list vote_count");
    // Each voter and the author it chose, in the order the votes first came.
    SayChannel("start_list voted_for " + N(static_cast<long>(m_votes.size())));
    for (size_t i = 0; i < m_votes.size(); ++i)
        SayChannel("list_item voted_for " + N(static_cast<long>(i)) + " " + m_votes[i].first + " " +
                   m_votes[i].second);
    SayChannel("end_list voted_for");
    // The score list goes out after the round's totals were added.
    SayScores();
    MarkChanged();
}

void RoomGame::SayScores()
{
    std::vector<Member*> playing = Playing();
    SayChannel("start_list score " + N(static_cast<long>(playing.size())));
    for (size_t i = 0; i < playing.size(); ++i)
        SayChannel("list_item score " + N(static_cast<long>(i)) + " " + playing[i]->nick + " " +
                   N(playing[i]->total) + " " + N(playing[i]->time));
    SayChannel("end_list score");
}

void RoomGame::StartCategories(long now)
{
    std::vector<Member*> playing = Playing();
    // A chooser who is gone or not playing is replaced at random; playing is not empty here, since
    // Advance reaches this only with at least two playing.
    if (!FindMember(m_chooser) || Find(m_chooser)->stage != ePlaying)
        m_chooser = playing[std::uniform_int_distribution<size_t>(0, playing.size() - 1)(Random())]->nick;
    m_offered = GameWords::FourCategories(Random());
    m_chosen = -1;
    const PhaseTime& t = m_settings.timing.categories;
    Enter(eCategories, now, t.d);
    SayChannel("start_categories " + N(t.d) + " " + N(t.a) + " " + N(m_round) + " " + m_chooser);
    SayChannel("start_list category 4");
    for (size_t i = 0; i < m_offered.size(); ++i)
        SayChannel("list_item category " + N(static_cast<long>(i)) + " " + Quoted(m_offered[i]));
    SayChannel("end_list category");
}

void RoomGame::StartSegue(long now)
{
    std::vector<RoundScoring::Standing> standings;
    for (Member* p : Playing())
        standings.push_back({p->nick, p->total, p->time});
    // Fewer than two finalists skip the face-off and go straight to final scores.
    m_finalists = RoundScoring::Finalists(standings);
    if (m_finalists.size() < 2)
        return StartFinal(now);
    m_faceTotals[0] = m_faceTotals[1] = 0;
    const uint32_t d = m_settings.timing.segue.d;
    Enter(eSegue, now, d);
    // One random selector, the same for every player, goes in each start_faceoff line.
    int selector = std::uniform_int_distribution<int>(0, 1)(Random());
    // Only this message is private: each player learns its own role.
    for (Member* p : Playing())
        Say(p->nick, std::string("start_faceoff ") +
                         (FinalistIndex(p->nick) >= 0 ? "faceoff_player" : "faceoff_voter") + " " + N(d) +
                         " " + N(selector) + " " + m_finalists[0] + " " + m_finalists[1]);
}

void RoomGame::StartFaceComposition(long now)
{
    m_answers.clear();
    m_votes.clear();
    // Face-off acronyms take their letter count from LettersForRound of the face-off round.
    m_acronym = GameWords::Acronym(Random(), GameWords::LettersForRound(m_faceRound));
    const PhaseTime& t = m_settings.timing.faceoffComposition;
    Enter(eFaceComposition, now, t.d);
    SayChannel("start_faceoff_comp_round " + N(t.d) + " " + N(t.a) + " " + N(m_faceRound) + " " + m_acronym);
}

void RoomGame::StartFaceVoting(long now)
{
    const PhaseTime& t = m_settings.timing.faceoffVoting;
    Enter(eFaceVoting, now, t.d);
    SayChannel("start_faceoff_voting_round " + N(t.d) + " " + N(t.a) + " " + N(m_faceRound) + " " +
               m_acronym);
    // The item index is the finalist's place; only submitted answers are listed.
    std::vector<std::pair<int, const Entry*>> listed;
    // Answers come only from finalists here, so indices are 0 or 1; a finalist who did not answer
    // leaves its place out, and a lone answer may be item 1.
    for (const Entry& e : m_answers)
        listed.emplace_back(FinalistIndex(e.nick), &e);
    std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    SayChannel("start_list answer " + N(static_cast<long>(listed.size())));
    for (const auto& [index, e] : listed)
        SayChannel("list_item answer " + N(index) + " " + e->nick + " \"" + e->text + "\"");
    SayChannel("end_list answer");
}

void RoomGame::StartFaceScores(long now)
{
    int votes[2] = {0, 0};
    for (const auto& v : m_votes)
    {
        int index = FinalistIndex(v.second);
        // Votes for anyone but a finalist are not counted.
        if (index >= 0)
            ++votes[index];
    }
    m_faceTotals[0] += votes[0];
    m_faceTotals[1] += votes[1];
    // A tied round has no leader and names RoundScoring's nobody value.
    std::string leader =
        votes[0] == votes[1] ? RoundScoring::cNobody : m_finalists[votes[0] > votes[1] ? 0 : 1];
    const uint32_t d = m_settings.timing.faceoffScores.d;
    Enter(eFaceScores, now, d);
    SayChannel("start_face_scores " + N(d) + " " + leader);
    SayChannel("start_list vote_count 2");
    // Every face-off item carries voted flag 1.
    for (int i = 0; i < 2; ++i)
        SayChannel("list_item vote_count " + N(i) + " " + m_finalists[i] + " " + N(votes[i]) + " 1");
    SayChannel("end_list vote_count");
    SayChannel("start_list faceoff_score 2");
    for (int i = 0; i < 2; ++i)
        SayChannel("list_item faceoff_score " + N(i) + " " + m_finalists[i] + " " + N(m_faceTotals[i]));
    SayChannel("end_list faceoff_score");
    SayChannel("start_faceoff_summary " + N(m_faceRound) + " " + m_acronym + " " + leader);
    SayChannel("start_list faceoff_summary 2");
    for (int i = 0; i < 2; ++i)
    {
        std::string answer;
        // A finalist without an answer is listed with empty quotes.
        for (const Entry& e : m_answers)
            if (e.nick == m_finalists[i])
                answer = e.text;
        SayChannel("list_item faceoff_summary " + N(i) + " " + m_finalists[i] + " \"" + answer + "\" " +
                   N(votes[i]) + " " + N(m_faceTotals[i]));
    }
    SayChannel("end_list faceoff_summary");
}

void RoomGame::StartFinal(long now)
{
    std::string winner = RoundScoring::cNobody;
    // Once a face-off round began, the higher face-off total wins and a tie gives nobody; a game
    // cut short before then takes the top of the standings.
    if (m_finalists.size() == 2 && m_faceRound > 0)
    {
        if (m_faceTotals[0] != m_faceTotals[1])
            winner = m_finalists[m_faceTotals[0] > m_faceTotals[1] ? 0 : 1];
    }
    else
    {
        std::vector<RoundScoring::Standing> standings;
        for (Member* p : Playing())
            standings.push_back({p->nick, p->total, p->time});
        std::vector<std::string> top = RoundScoring::Finalists(standings);
        // An empty standings result leaves the winner as nobody.
        if (!top.empty())
            winner = top[0];
    }
    const uint32_t d = m_settings.timing.finalScores.d;
    // Counted at final scores, so games ended early by too few players count too.
    ++m_gamesPlayed;
    Enter(eFinalScores, now, d);
    SayChannel("start_final_scores " + N(d) + " " + winner);
}

void RoomGame::StartAds(long now)
{
    // The ads phase lasts adsExtra plus every ad's length: extra 2000 with ads of 5000 and 3000
    // gives 10000 ms.
    uint32_t d = m_settings.timing.adsExtra;
    for (const AdInfo& ad : m_settings.ads)
        d += ad.ms;
    Enter(eAds, now, d);
    SayChannel("start_ad " + N(d));
    SayChannel("start_list play_ad " + N(static_cast<long>(m_settings.ads.size())));
    for (size_t i = 0; i < m_settings.ads.size(); ++i)
        SayChannel("list_item play_ad " + N(static_cast<long>(i)) + " " + m_settings.ads[i].file + " " +
                   Quoted(m_settings.ads[i].second) + " " + N(m_settings.ads[i].ms));
    SayChannel("end_list play_ad");
}
