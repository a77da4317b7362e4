// Members and the logon handshake.
#include "HostChannel.h"
#include "LogonChallenge.h"
#include <algorithm>

namespace
{
// ASCII-only lower-casing, so "Bob" and "BOB" from one host share one failure record.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

const char* cTryLater = "The account server did not answer. Please try again later.";

// A user name has 1 to cMaxUserName characters with no control character, DEL or double quote.
bool GoodUserName(const std::string& name)
{
    if (name.empty() || name.size() > HostChannel::cMaxUserName)
        return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '"')
            return false;
    return true;
}
} // namespace

HostChannel::HostChannel(std::string channel, std::string botNick, size_t capacity, uint32_t seed)
    : m_channel(std::move(channel)), m_botNick(std::move(botNick)), m_capacity(capacity), m_random(seed)
{
}

void HostChannel::Say(const std::string& target, const std::string& text)
{
    m_lines.push_back({target, text});
}

void HostChannel::SayChannel(const std::string& text) { m_lines.push_back({"#" + m_channel, text}); }

std::vector<HostLine> HostChannel::TakeLines()
{
    std::vector<HostLine> out;
    out.swap(m_lines);
    return out;
}

// Reads and clears the flag. It starts true, so the first call always reports a change.
bool HostChannel::TakeChanged()
{
    bool changed = m_changed;
    m_changed = false;
    return changed;
}

HostChannel::Member* HostChannel::FindMember(const std::string& nick)
{
    for (Member& m : m_members)
        if (HostWords::SameIgnoringCase(m.nick, nick))
            return &m;
    return nullptr;
}

const HostChannel::Member* HostChannel::Find(const std::string& nick) const
{
    return const_cast<HostChannel*>(this)->FindMember(nick);
}

// Members waiting for their password check count too, so logons running at the same time cannot
// push the room past capacity.
size_t HostChannel::LoggedOnCount() const
{
    return static_cast<size_t>(std::count_if(m_members.begin(), m_members.end(), [](const Member& m) {
        return m.stage == eLoggedOn || m.stage == ePlaying || m.stage == eChecking;
    }));
}

// Members still in their password check are not listed.
std::vector<std::string> HostChannel::UserNames() const
{
    std::vector<std::string> out;
    for (const Member& m : m_members)
        if (m.stage == eLoggedOn || m.stage == ePlaying)
            out.push_back(m.user);
    return out;
}

// Joins of the bot, of a nick already present or of a nick that is not a plain word of at most 64
// characters are ignored. Each join gets a fresh token, so a late password answer for an earlier
// join of the same nick matches nobody.
void HostChannel::Join(const std::string& nick, long, const std::string& host)
{
    if (HostWords::SameIgnoringCase(nick, m_botNick) || FindMember(nick) || !HostWords::PlainWord(nick, 64))
        return;
    Member m;
    m.nick = nick;
    m.host = host.substr(0, 128);
    m.token = ++sm_nextToken;
    m.code = LogonChallenge::NewCode(m_random);
    m_members.push_back(m);
    Say(nick, "logon_now " + std::to_string(m.code) + " \"Welcome to Quorumatic\"");
}

void HostChannel::Leave(const std::string& nick, long now) { Remove(nick, false, now); }

void HostChannel::Remove(const std::string& nick, bool byLogoff, long now)
{
    auto it = std::find_if(m_members.begin(), m_members.end(),
                           [&](const Member& m) { return HostWords::SameIgnoringCase(m.nick, nick); });
    if (it == m_members.end())
        return;
    // The member is copied before erasing, because Left is called with it afterwards.
    Member gone = *it;
    m_members.erase(it);
    // Only players that were announced to the others are taken off their lists. A playing player's own
    // logoff is answered by the one channel line, which also completes its log-off.
    if (gone.stage == ePlaying)
        SayChannel("player remove " + gone.nick + (byLogoff ? " \"logged off\"" : " \"left the room\""));
    // Members that never got past the challenge, or were rejected, never counted towards the list,
    // so their going changes nothing shown.
    if (gone.stage != eChallenged && gone.stage != eRejected)
        MarkChanged();
    Left(gone, now);
}

// A logon is only taken in eChallenged, and a logoff only with the sender's own nick. Everything
// else needs eLoggedOn or ePlaying.
void HostChannel::Message(const std::string& nick, const std::string& text, long now)
{
    Member* m = FindMember(nick);
    if (!m)
        return;
    HostWords words(text);
    if (words.Is(0, "logon"))
    {
        if (m->stage == eChallenged)
            Logon(*m, words, now);
        return;
    }
    if (words.Is(0, "logoff"))
    {
        // The nickname inside must be the sender's own.
        if (words.Word(1) == m->nick && m->stage != eRejected)
            Remove(m->nick, true, now);
        return;
    }
    if (m->stage != eLoggedOn && m->stage != ePlaying)
        return;
    if (words.Is(0, "command") && words.Is(1, "log_string"))
    {
        if (usageRecord)
            usageRecord(*m, words.Word(2));
        return;
    }
    if (!Command(*m, words, now))
        TellNotUnderstood(*m, words, now);
}

void HostChannel::TellNotUnderstood(Member& m, const HostWords& words, long now)
{
    // The gap is measured from the last answer. One at 1000 means a line at 2500 gets nothing,
    // while one at 3000 is answered.
    if (m.replied && now - m.repliedAt < cReplyGapMs)
        return;
    m.replied = true;
    m.repliedAt = now;
    // The client shows a private chat line from its bot in the chat box.
    Say(m.nick, "chat \"" + HostWords::Echo(NotUnderstood(words)) + "\"");
}

std::string HostChannel::FirstWord(const std::string& text)
{
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return "that";
    // When no space follows, find returns npos and the min caps the length at 24. So "  hello
    // world" gives "hello".
    return text.substr(start, std::min(text.find(' ', start) - start, size_t{24}));
}

void HostChannel::Logon(Member& m, const HostWords& words, long now)
{
    long response = -1;
    const std::string& user = words.Word(1);
    // The checks run in order: challenge response, then name, capacity, same user already on, and
    // recent failures. None of these rejections is recorded as a failure; only a refused password
    // in PasswordResult is.
    if (!words.Number(3, response) || response < 0 ||
        static_cast<uint32_t>(response) != LogonChallenge::Response(m.code) || !GoodUserName(user))
        return Reject(m, "Bad logon.", now);
    if (LoggedOnCount() >= m_capacity)
        return Reject(m, "Sorry, this game room is full.", now);
    for (const Member& other : m_members)
        if (&other != &m &&
            (other.stage == eChecking || other.stage == eLoggedOn || other.stage == ePlaying) &&
            HostWords::SameIgnoringCase(other.user, user))
            return Reject(m, "User " + user + " is already logged on.", now);
    if (TooManyFailures(user, m.host, now))
        return Reject(m, "Bad logon.", now);
    m.user = user;
    if (!checkPassword)
        return Accept(m, now);
    // The stage is set before the callback, so a checkPassword that calls PasswordResult at once
    // still finds the member in eChecking.
    m.stage = eChecking;
    m.checkDeadline = now + cPasswordWatchdogMs;
    checkPassword(m, words.Word(2));
}

bool HostChannel::CheckPending(uint64_t token) const
{
    return std::any_of(m_members.begin(), m_members.end(),
                       [&](const Member& m) { return m.token == token && m.stage == eChecking; });
}

void HostChannel::PasswordResult(uint64_t token, int result, long now)
{
    auto m = std::find_if(m_members.begin(), m_members.end(),
                          [&](const Member& member) { return member.token == token; });
    if (m == m_members.end() || m->stage != eChecking)
        return;
    // 0 accepts the logon. A negative result rejects it with "try again later" and records
    // nothing. A positive result is recorded as a failure and rejected.
    if (result == 0)
        return Accept(*m, now);
    // No answer says nothing about the password: it must not lock the name out.
    if (result < 0)
        return Reject(*m, cTryLater, now);
    RecordFailure(*m, now);
    Reject(*m, "Bad logon.", now);
}

void HostChannel::Tick(long now)
{
    // A check still unanswered after cPasswordWatchdogMs is rejected as no answer, not as a
    // failure. A later answer then finds eRejected and is ignored.
    for (Member& m : m_members)
        if (m.stage == eChecking && now - m.checkDeadline >= 0)
            Reject(m, cTryLater, now);
}

void HostChannel::Reject(Member& m, const std::string& why, long)
{
    // The member stays listed in eRejected until it leaves. With its user cleared, the name no
    // longer blocks another logon.
    m.stage = eRejected;
    m.user.clear();
    Say(m.nick, "command leave_game_room \"" + HostWords::Echo(why) + "\"");
}

void HostChannel::Accept(Member& m, long now)
{
    m.stage = eLoggedOn;
    MarkChanged();
    // logon_accepted carries cVersion and the echoed user name, and then the subclass's Accepted
    // sends what it needs.
    Say(m.nick, std::string("logon_accepted ") + cVersion + " \"Welcome, " + HostWords::Echo(m.user) + "\"");
    Accepted(m, now);
}

void HostChannel::RecordFailure(const Member& m, long now)
{
    // Pruning runs first, so the map stays below cMaxFailureKeys before a new pair is added.
    PruneFailures(now);
    std::deque<long>& times = m_failures[{Lower(m.user), m.host}];
    times.push_back(now);
    // Only the last cFailureLimit times are kept, which is all TooManyFailures needs.
    if (times.size() > static_cast<size_t>(cFailureLimit))
        times.pop_front();
}

void HostChannel::PruneFailures(long now)
{
    // Pruning runs at most once per cFailureWindowMs unless the map is full. A pair goes once its
    // newest failure is a whole window old.
    if (now - m_prunedAt < cFailureWindowMs && m_failures.size() < cMaxFailureKeys)
        return;
    m_prunedAt = now;
    for (auto it = m_failures.begin(); it != m_failures.end();)
        it = now - it->second.back() >= cFailureWindowMs ? m_failures.erase(it) : std::next(it);
    // Still full within one window: the pair that failed longest ago goes.
    while (m_failures.size() >= cMaxFailureKeys)
        m_failures.erase(
            std::min_element(m_failures.begin(), m_failures.end(),
                             [](const auto& a, const auto& b) { return a.second.back() < b.second.back(); }));
}

bool HostChannel::TooManyFailures(const std::string& user, const std::string& host, long now)
{
    auto it = m_failures.find({Lower(user), host});
    if (it == m_failures.end())
        return false;
    std::deque<long>& times = it->second;
    // Old failures drop off first. With five failures at 0..4000 ms, a logon at 30000 is refused.
    // At 60000 the first has expired, four remain, and the logon may go on.
    while (!times.empty() && now - times.front() >= cFailureWindowMs)
        times.pop_front();
    if (times.empty())
    {
        m_failures.erase(it);
        return false;
    }
    return static_cast<int>(times.size()) >= cFailureLimit;
}
