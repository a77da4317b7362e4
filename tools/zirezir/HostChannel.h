// One channel the host serves, as lines in and lines out with the time given by the caller: the members,
// the logon handshake (challenge, response, user name, room capacity, password check) and leaving. A game
// room and the game list build on it.
#pragma once
#include "HostLine.h"
#include "HostWords.h"
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

class HostChannel
{
public:
    static constexpr long cPasswordWatchdogMs = 10000;
    static constexpr int cFailureLimit = 5;
    static constexpr long cFailureWindowMs = 60000;
    // Distinct (user name, address) pairs with recent failures kept at most.
    static constexpr size_t cMaxFailureKeys = 10000;
    static constexpr size_t cMaxUserName = 32;
    static constexpr const char* cVersion = "1.0.0";
    // A logged-on member gets at most one "not understood" answer in this time, so no one can make the bot
    // flood.
    static constexpr long cReplyGapMs = 2000;

    enum Stage
    {
        eChallenged, // sent logon_now
        eChecking,   // password with the account server
        eLoggedOn,   // logon_accepted sent
        ePlaying,    // current_state sent
        eRejected,   // told to leave
    };
    struct Member
    {
        std::string nick;
        // The connection's host as the IRC server reports it; failed logons are counted per name and host.
        std::string host;
        std::string user;
        // Unique per join in this process: a password check's answer is for this joined connection only.
        uint64_t token = 0;
        Stage stage = eChallenged;
        uint32_t code = 0;
        long checkDeadline = 0;
        int total = 0;
        uint32_t time = 0;
        // When the member was last told that a line was not understood; 0 with replied false: never.
        long repliedAt = 0;
        bool replied = false;
    };

    HostChannel(std::string channel, std::string botNick, size_t capacity, uint32_t seed);
    virtual ~HostChannel() = default;

    // IRC events. Messages are private ones to the bot; channel texts are not commands. PART, QUIT, KICK and
    // a nickname change are each a Leave, which ends that join's password check.
    void Join(const std::string& nick, long now, const std::string& host = "");
    void Leave(const std::string& nick, long now);
    void Message(const std::string& nick, const std::string& text, long now);
    virtual void Tick(long now);
    // The account server's answer for the check of the join with token: 0 accepted, above 0 refused (a
    // failure), below 0 no answer (try again later, not a failure). Late or unknown answers are ignored.
    void PasswordResult(uint64_t token, int result, long now);
    // Whether the check of the join with token still waits for its answer.
    bool CheckPending(uint64_t token) const;

    // Asked for each logon whose response and name are right (the member's user is set); without it every
    // password is taken.
    std::function<void(const Member& member, const std::string& password)> checkPassword;
    // A logged-on member's usage record ("command log_string").
    std::function<void(const Member& member, const std::string& record)> usageRecord;

    std::vector<HostLine> TakeLines();
    const std::string& Channel() const { return m_channel; }
    const std::string& BotNick() const { return m_botNick; }
    size_t LoggedOnCount() const;
    std::vector<std::string> UserNames() const;
    const Member* Find(const std::string& nick) const;
    // (User name, host) pairs with failures still remembered.
    size_t FailureRecords() const { return m_failures.size(); }
    // Whether something the game list shows changed since the last call.
    bool TakeChanged();

protected:
    virtual void Accepted(Member& member, long now) = 0;
    // A line from a logged-on member other than logon, logoff and a usage record; false when the channel
    // does not understand it.
    virtual bool Command(Member& member, const HostWords& words, long now) = 0;
    // The answer to a line Command did not understand: what was wrong and what the bot understands.
    virtual std::string NotUnderstood(const HostWords& words) const = 0;
    // The first word of text, as it may be echoed in an answer (at most 24 characters; "that" for none).
    static std::string FirstWord(const std::string& text);
    // A member has gone (logoff, PART or QUIT), after the player lists were told.
    virtual void Left(const Member& member, long now) = 0;

    void Say(const std::string& target, const std::string& text);
    void SayChannel(const std::string& text);
    Member* FindMember(const std::string& nick);
    std::vector<Member>& Members() { return m_members; }
    void MarkChanged() { m_changed = true; }
    std::mt19937& Random() { return m_random; }

private:
    void Logon(Member& member, const HostWords& words, long now);
    void Reject(Member& member, const std::string& why, long now);
    void Accept(Member& member, long now);
    void RecordFailure(const Member& member, long now);
    bool TooManyFailures(const std::string& user, const std::string& host, long now);
    void PruneFailures(long now);
    void Remove(const std::string& nick, bool byLogoff, long now);
    // A private chat line with the answer, unless the member was answered less than cReplyGapMs ago.
    void TellNotUnderstood(Member& member, const HostWords& words, long now);

    std::string m_channel;
    std::string m_botNick;
    size_t m_capacity;
    std::mt19937 m_random;
    std::vector<Member> m_members;
    std::vector<HostLine> m_lines;
    // Failure times per (lower-case user name, host).
    std::map<std::pair<std::string, std::string>, std::deque<long>> m_failures;
    long m_prunedAt = 0;
    bool m_changed = true;
    static inline uint64_t sm_nextToken = 0;
};
