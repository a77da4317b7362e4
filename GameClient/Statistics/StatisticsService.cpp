// Game statistics: collected from the game's events, reported as fixed-width text lines.
#include "GameClient/Statistics/StatisticsService.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Game/QuorListKind.h"
#include "GameClient/PlayerDB/PlayerDBService.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xTrace.h"
#include <cstdarg>
#include <cstdio>
#include <map>

namespace
{
// The phases of the game as the master sees them; they decide how list items are read, and list
// items are ignored while idle.
enum
{
    eIdle = 0,
    eVoting = 1,
    eScores = 2,
    eVotedForList = 3,
    eFaceoffSummary = 4,
    eFaceoffVoting = 5,
};

// Face-off rounds are numbered 1 to 3 in events and stored at index round - 1.
constexpr int cFaceoffRounds = 3;

// One face-off between players 0 and 1: answers and votes per round, running totals, each round's
// acronym, and the winner, which is set at the end of the face-off summary list and left empty for
// a tie.
struct FaceoffRecord
{
    std::string name[2];
    std::string answer[2][cFaceoffRounds];
    int32_t votes[2][cFaceoffRounds] = {};
    int32_t total[2] = {};
    std::string acronym[cFaceoffRounds];
    std::string winner;
};

// The data shared by the master and every slave through sData. The five win vectors run in
// parallel, one entry per scored round. votedFor counts, per voter, the votes given to each name,
// and answers maps a display name to its answer in the current voting round.
struct Statistics : public xObject
{
    int state = eIdle;
    int previousState = eIdle;
    int32_t round = 0;
    std::vector<int32_t> winRounds;
    std::vector<std::string> winNames, winAcronyms, winAnswers, winCategories;
    std::map<std::string, std::map<std::string, int32_t>> votedFor;
    std::map<std::string, std::string> answers;
    FaceoffRecord faceoff;
    std::vector<std::string> storedReport;
};

// Created by the master's constructor and deleted by its destructor; it is null while no master
// exists, so readers check it first.
Statistics* sData = nullptr;
StatisticsService* sMaster = nullptr;

// The display name of a nickname, or empty (and a trace) when the player database does not know it.
std::string Resolve(const std::string& nickname)
{
    // The buffer starts empty, so if the lookup writes nothing its first character stays 0 and the
    // name counts as unknown.
    char name[256] = "";
    PlayerDBService::GetPlayerName(nickname.c_str(), name, sizeof name);
    if (!name[0])
        xTrace("StatisticsService: Can't resolve nickname '%s'", nickname.c_str());
    return name;
}

// Report lines are cut at 511 characters: answers, names and categories come from the network.
void AddLine(std::vector<std::string>& lines, const char* format, ...) X_PRINTF(2, 3);
void AddLine(std::vector<std::string>& lines, const char* format, ...)
{
    // A null format adds no line.
    xAssert(format);
    if (!format)
        return;
    char buf[512];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the full text would have had, so 512 or more means the line was
    // cut to 511 characters; a 600-character answer gives count 600 and a trace.
    int count = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    if (count >= static_cast<int>(sizeof buf))
        xTrace("Attention: StatisticsService cut a report line to %d characters.",
               static_cast<int>(sizeof buf) - 1);
    lines.push_back(buf);
}

// True only for players 0 and 1 and rounds 1 to cFaceoffRounds, the ranges of FaceoffRecord's
// arrays.
bool FaceoffIndexes(int player, int round)
{
    return player >= 0 && player < 2 && round >= 1 && round <= cFaceoffRounds;
}
} // namespace

// Only the first master owns the shared data; a later one asking to be master is traced and made a
// slave, so it never touches sMaster or sData.
StatisticsService::StatisticsService(EventHandler* pParent, bool bMaster)
    : EventHandler(pParent), m_bMaster(bMaster)
{
    SetName(bMaster ? "StatisticsServiceMASTER" : "StatisticsService");
    if (!bMaster)
        return;
    if (sMaster)
    {
        xTrace("StatisticsService: Can't have more than one Master");
        m_bMaster = false;
        return;
    }
    sMaster = this;
    sData = xNew Statistics;
}

// Slaves own nothing. The master frees the shared data and the game service it made in Init, and
// clears sMaster so that a new master can be made.
StatisticsService::~StatisticsService()
{
    if (!m_bMaster)
        return;
    xTrace("StatisticsService: Deleting master service");
    Reset();
    delete sData;
    sData = nullptr;
    delete m_pGameService;
    m_pGameService = nullptr;
    sMaster = nullptr;
}

void StatisticsService::Init()
{
    // Only a master makes the game service, and calling Init again keeps the existing one.
    if (!xVerify(IsMaster()))
        return;
    if (!m_pGameService)
        m_pGameService = xNew QuorGameService(this, false);
}

int StatisticsService::GetStatisticsState() const
{
    // Slaves read the master's state; with no master this is idle.
    return sData ? sData->state : eIdle;
}

// Any state other than idle records the game's current round number, and idle sets round to 0.
// This is reached only from the master's handlers, where sData exists.
void StatisticsService::SetStatisticsState(int state)
{
    sData->previousState = sData->state;
    sData->state = state;
    sData->round = state != eIdle ? QuorGameService::GetRoundNumber() : 0;
}

// Empties everything collected, including the report stored at the final scores; state and round
// stay as they are.
void StatisticsService::Reset()
{
    if (!sData)
        return;
    sData->winRounds.clear();
    sData->winNames.clear();
    sData->winAcronyms.clear();
    sData->winAnswers.clear();
    sData->winCategories.clear();
    sData->votedFor.clear();
    sData->answers.clear();
    sData->storedReport.clear();
    sData->faceoff = FaceoffRecord();
}

int16_t StatisticsService::Handle(Event& event)
{
    // Slaves, and a master without data, collect nothing and only pass the event on.
    if (!m_bMaster || !sData)
        return EventHandler::Handle(event);
    switch (event.GetType())
    {
    case ET_Startup:
    case ET_Shutdown:
        // Startup and shutdown are forwarded so the game service slave follows the master.
        if (m_pGameService)
            PostTo(m_pGameService, event.GetType());
        break;
    case ET_QuorStartGame:
        xTrace("StatisticsService: ET_QuorStartGame");
        Reset();
        break;
    case ET_QuorStartVoting:
        xTrace("StatisticsService: ET_QuorStartVoting");
        SetStatisticsState(eVoting);
        // Each voting round starts with no answers, so an answer from an earlier round cannot be
        // credited to this round's winner.
        sData->answers.clear();
        break;
    case ET_QuorStartScores:
        OnStartScores(event);
        break;
    case ET_QuorStartFaceoffSegue:
        xTrace("StatisticsService: ET_QuorStartFaceoffSegue");
        // These names are the fallback OnListItem uses when a summary item's nickname cannot be
        // resolved.
        sData->faceoff.name[0] = QuorGameService::GetFaceoffPlayerName(0);
        sData->faceoff.name[1] = QuorGameService::GetFaceoffPlayerName(1);
        break;
    case ET_QuorStartFaceoffVote:
        SetStatisticsState(eFaceoffVoting);
        break;
    case ET_QuorStartFaceoffSummary:
    {
        std::string acronym = event.GetText(1);
        xTrace("StatisticsService: ET_QuorStartFaceoffSummary, winner nickname = %s",
               event.GetText(2).c_str());
        SetStatisticsState(eFaceoffSummary);
        // The event's round replaces the game's round stored by SetStatisticsState; param 2 stores
        // the acronym in acronym[1].
        sData->round = static_cast<int32_t>(event.GetParam(0));
        if (sData->round >= 1 && sData->round <= cFaceoffRounds)
            sData->faceoff.acronym[sData->round - 1] = acronym;
        else
            xTrace("Attention: StatisticsService ignores face-off round %d.", static_cast<int>(sData->round));
        break;
    }
    case ET_QuorStartFinalScores:
        xTrace("StatisticsService: ET_QuorStartFinalScores");
        // The report is built once here and kept, so GetReport with current false returns this
        // snapshot even after later events change the data.
        sData->storedReport.clear();
        MakeReport(sData->storedReport);
        break;
    case ET_QuorListStart:
        if (static_cast<int32_t>(event.GetParam(0)) == eListTypeVotedFor)
            SetStatisticsState(eVotedForList);
        break;
    case ET_QuorListItem:
        if (sData->state != eIdle)
            OnListItem(event);
        break;
    case ET_QuorListEnd:
        if (sData->state != eIdle && static_cast<int32_t>(event.GetParam(0)) == eListTypeFaceoffSummary)
        {
            FaceoffRecord& f = sData->faceoff;
            // The higher total wins; equal totals leave winner empty, which the report shows as a
            // tie. Totals 7 and 5 make name[0] the winner.
            f.winner = f.total[0] > f.total[1] ? f.name[0] : f.total[1] > f.total[0] ? f.name[1] : "";
        }
        // Every list end returns to idle, so later list items are ignored until a new state is
        // set.
        SetStatisticsState(eIdle);
        break;
    default:
        break;
    }
    // Events handled here still reach the base handler.
    return EventHandler::Handle(event);
}

void StatisticsService::OnStartScores(const Event& event)
{
    xTrace("StatisticsService: ET_QuorStartScores");
    // The state is set first, so round already holds the game's round number for the duplicate
    // check.
    SetStatisticsState(eScores);
    std::string name = Resolve(event.GetText(1));
    // A round already recorded is not added again, so a repeated scores event leaves the lists
    // unchanged.
    for (int32_t r : sData->winRounds)
        if (r == sData->round)
            return;
    std::string answer;
    // The winner's answer is looked up by display name among the answers collected while voting;
    // an unknown winner gets an empty answer and is listed as "none".
    if (!name.empty())
    {
        auto it = sData->answers.find(name);
        if (it != sData->answers.end())
            answer = it->second;
    }
    std::string winner = name.empty() ? "none" : name;
    // The five vectors are pushed together so they keep the same length and index i describes one
    // round in each.
    sData->winRounds.push_back(sData->round);
    sData->winNames.push_back(winner);
    sData->winAcronyms.push_back(QuorGameService::GetAcronym());
    sData->winAnswers.push_back(answer);
    sData->winCategories.push_back(QuorGameService::GetCategory());
    xTrace("StatisticsService: round = %d, winner = %s, quor = %s, category = %s, answer = %s",
           static_cast<int>(sData->round), winner.c_str(), QuorGameService::GetAcronym(),
           QuorGameService::GetCategory(), answer.c_str());
}

void StatisticsService::OnListItem(const Event& event)
{
    Statistics& d = *sData;
    xTrace("StatisticsService: ET_QuorListItem, state = %d", d.state);
    int32_t kind = static_cast<int32_t>(event.GetParam(0));
    // The cast keeps only the low 16 bits, so index is never negative and at most 65535.
    int index = static_cast<uint16_t>(event.GetParam(1));
    bool faceoffState = d.state == eFaceoffSummary || d.state == eFaceoffVoting;
    // The face-off record has two players and three rounds; other indexes from the ZireZir are ignored.
    if (faceoffState && (kind == eListTypeAnswer || kind == eListTypeFaceoffSummary) &&
        !FaceoffIndexes(index, d.round))
    {
        xTrace("Attention: StatisticsService ignores face-off item %d of round %d.", index,
               static_cast<int>(d.round));
        return;
    }
    std::string name = Resolve(event.GetText(2));
    // A summary item for player 0 or 1 whose nickname cannot be resolved takes the name stored at
    // the face-off segue.
    if (d.state == eFaceoffSummary && name.empty() && index < 2)
        name = d.faceoff.name[index];
    // An item whose player stays unknown is dropped.
    if (name.empty())
    {
        if (d.state == eFaceoffSummary)
            xTrace("StatisticsService: Unknown faceoff player");
        return;
    }
    switch (kind)
    {
    case eListTypeAnswer:
    {
        std::string answer = event.GetText(3);
        xTrace("StatisticsService: eListTypeAnswer %s = '%s'", name.c_str(), answer.c_str());
        // Answers are kept only in ordinary voting, by name, or in face-off voting, by player and
        // round, whose indexes were checked above; in other states they are only traced.
        if (d.state == eVoting)
        {
            d.answers[name] = answer;
            xTrace("StatisticsService: '%s' = '%s'", name.c_str(), answer.c_str());
        }
        else if (d.state == eFaceoffVoting)
            d.faceoff.answer[index][d.round - 1] = answer;
        break;
    }
    case eListTypeFaceoffSummary:
    {
        xTrace("StatisticsService: eListTypeFaceoffSummary");
        if (d.state != eFaceoffSummary && d.state != eFaceoffVoting)
            break;
        FaceoffRecord& f = d.faceoff;
        // Player and round were checked above, because this case runs only in face-off states.
        f.name[index] = name;
        std::string answer = event.GetText(3);
        if (!answer.empty())
            f.answer[index][d.round - 1] = answer;
        // Votes and totals are narrowed to 16 bits before they are stored.
        f.votes[index][d.round - 1] = static_cast<int16_t>(event.GetParam(4));
        f.total[index] = static_cast<int16_t>(event.GetParam(5));
        break;
    }
    case eListTypeVotedFor:
    {
        // The target is resolved like the voter, and a vote for an unknown target is not counted.
        std::string votedFor = Resolve(event.GetText(3));
        if (votedFor.empty())
            break;
        xTrace("StatisticsService: eListTypeVotedFor %s = '%s'", name.c_str(), votedFor.c_str());
        // operator[] creates entries at zero on first use, so two items from A for B give
        // votedFor[A][B] == 2.
        d.votedFor[name][votedFor] += 1;
        break;
    }
    default:
        break;
    }
}

void StatisticsService::GetReport(std::vector<std::string>& lines, bool current) const
{
    if (!sData)
        return;
    // With current set, a fresh report is appended; otherwise the stored one is, which is empty
    // before the first final scores or after Reset.
    if (current)
        MakeReport(lines);
    else
        lines.insert(lines.end(), sData->storedReport.begin(), sData->storedReport.end());
}

// Appends a framed report. A section with no data is left out and only traced, and fixed-width
// fields line the columns up.
void StatisticsService::MakeReport(std::vector<std::string>& lines) const
{
    const Statistics& d = *sData;
    AddLine(lines, "%s", "==================== Statistics ====================");

    xTrace("StatisticsService: Round winners");
    if (d.winRounds.empty())
        xTrace("StatisticsService: No round winners to report");
    else
    {
        AddLine(lines, "%s", "Round winners");
        // Index i reads the same round from each parallel vector, and OnStartScores keeps them the
        // same length.
        for (size_t i = 0; i < d.winRounds.size(); ++i)
            AddLine(lines, "%2d  %-12s  %-7s  %-20s  %s", static_cast<int>(d.winRounds[i]),
                    d.winNames[i].c_str(), d.winAcronyms[i].c_str(), d.winCategories[i].c_str(),
                    d.winAnswers[i].c_str());
    }

    xTrace("StatisticsService: Who voted for whom");
    if (d.votedFor.empty())
        xTrace("StatisticsService: No voting results to report");
    else
    {
        AddLine(lines, "%s", "Who voted for whom");
        // std::map iterates in key order, so voters and the names they voted for come out sorted.
        for (const auto& [voter, counts] : d.votedFor)
        {
            AddLine(lines, "  %s voted for:", voter.c_str());
            for (const auto& [name, count] : counts)
                AddLine(lines, "    %-13s  %2d", name.c_str(), static_cast<int>(count));
        }
    }

    xTrace("StatisticsService: Face-off results");
    const FaceoffRecord& f = d.faceoff;
    // The face-off section appears once any round has an acronym; all three rounds are then
    // printed, with empty fields for rounds not reached.
    if (f.acronym[0].empty() && f.acronym[1].empty() && f.acronym[2].empty())
        xTrace("StatisticsService: No face-off results to report");
    else
    {
        AddLine(lines, "%s", "Face-off results");
        for (int r = 0; r < cFaceoffRounds; ++r)
        {
            AddLine(lines, "%2d  %s", r + 1, f.acronym[r].c_str());
            for (int p = 0; p < 2; ++p)
                AddLine(lines, "  %-13s  %2d  %s", f.name[p].c_str(), static_cast<int>(f.votes[p][r]),
                        f.answer[p][r].c_str());
        }
        // An empty winner is printed as "<tie>".
        AddLine(lines, " Total (winner = %s)", f.winner.empty() ? "<tie>" : f.winner.c_str());
        for (int p = 0; p < 2; ++p)
            AddLine(lines, "  %-13s  %2d", f.name[p].c_str(), static_cast<int>(f.total[p]));
    }
    AddLine(lines, "%s", "====================================================");
}

std::string StatisticsService::GetFaceoffPlayerName(int player) const
{
    // Outside players 0 and 1, or with no master, the result is empty.
    return sData && player >= 0 && player < 2 ? sData->faceoff.name[player] : "";
}

std::string StatisticsService::GetFaceoffAnswer(int player, int round) const
{
    // Rounds start at 1, so round 1 reads index 0.
    return sData && FaceoffIndexes(player, round) ? sData->faceoff.answer[player][round - 1] : "";
}

int32_t StatisticsService::GetFaceoffVotes(int player, int round) const
{
    return sData && FaceoffIndexes(player, round) ? sData->faceoff.votes[player][round - 1] : 0;
}

int32_t StatisticsService::GetFaceoffTotal(int player) const
{
    return sData && player >= 0 && player < 2 ? sData->faceoff.total[player] : 0;
}

std::string StatisticsService::GetFaceoffAcronym(int round) const
{
    return sData && round >= 1 && round <= cFaceoffRounds ? sData->faceoff.acronym[round - 1] : "";
}

std::string StatisticsService::GetFaceoffWinner() const
{
    return sData ? sData->faceoff.winner : "";
}
