// The host as one process with one thread: a poll() loop over every IRC connection (room bots, the list bot,
// computer players) and every pending account request, with monotonic timers. The rules live in RoomGame,
// GameList and ComputerPlayer; this class only carries lines between them and the sockets. On a loopback
// server every connection comes from a loopback address of its own, so that the server's per-address limit
// for players never holds the host back; a bot whose nickname is taken takes it back and joins only then.
#pragma once
#include "AccountRequest.h"
#include "ComputerPlayer.h"
#include "GameList.h"
#include "HostLog.h"
#include "HostOptions.h"
#include "IrcConnection.h"
#include "MessageTally.h"
#include "RemoteRooms.h"
#include "RoomGame.h"
#include "UsageLog.h"
#include <ctime>
#include <memory>
#include <string>
#include <vector>

class HostProgram
{
public:
    static constexpr long cRetryFirstMs = 1000;
    static constexpr long cRetryMaxMs = 30000;
    static constexpr int cMaxWaitMs = 200;
    static constexpr long cStatusPeriodMs = 2000;

    HostProgram(HostOptions options, HostLog& log);
    ~HostProgram();

    // Reads the ads and the computer players' accounts, builds the rooms and opens the connections.
    bool Start(std::string& error);
    // One pass of the loop: waits at most maxWaitMs for a socket or a timer.
    void Step(int maxWaitMs = cMaxWaitMs);
    // Says goodbye on every connection (bounded wait).
    void Stop();

    static long NowMs();

private:
    struct Bot
    {
        std::unique_ptr<IrcConnection> irc;
        int room = -1; // index in m_rooms; -1 for the list bot
        bool joined = false;
        bool wasJoined = false;
        // Opened and not yet reported lost.
        bool live = false;
        bool hostsJoined = false;
        // JOIN sent for the bot's channels on this connection (again after a KICK).
        bool joinSent = false;
        // Tell the hosts channel about this room on the next pass.
        bool announce = false;
        long retryAt = 0;
        long retryMs = cRetryFirstMs;
    };
    struct Computer
    {
        std::unique_ptr<IrcConnection> irc;
        std::unique_ptr<ComputerPlayer> player;
        std::unique_ptr<AccountRequest> registration;
        size_t bot = 0;
        std::string user, password;
        bool joined = false;
        long retryAt = 0;
    };
    struct Check
    {
        std::unique_ptr<AccountRequest> request;
        int room;
        // The join it is for; the check ends once that join no longer waits for it.
        uint64_t token;
        std::string nick;
        long deadline;
    };

    HostChannel* ChannelOf(const Bot& bot);
    std::string ChannelName(const Bot& bot) const;
    void MakeRoom(size_t index);
    void MakeList();
    void OpenBot(Bot& bot, long now);
    void HandleBot(Bot& bot, long now);
    void SendLines(Bot& bot);
    void HandleComputer(Computer& c, long now);
    void StartCheck(int room, const HostChannel::Member& member, const std::string& password);
    void FinishChecks(long now);
    void UpdateList();
    // Logs each bot whose connection was lost this pass, starts its room or list afresh and sets its retry.
    void DropLostBots(long now);
    void HandleHostsChannel(Bot& bot, const IrcConnection::Message& m);
    // What only the list bot reads there: the members and their rooms.
    void ReadHostsChannel(const IrcConnection::Message& m);
    // A host left the hosts channel: its rooms are gone from the network.
    void HostGone(const std::string& nick);
    bool LoadAccounts(std::string& error);
    // Right after registration: OPER and user mode +F when the network's secrets are known.
    void BecomeOperator(IrcConnection& irc);
    // Rewrites the status file (when one is given) with every room as it is now.
    void WriteStatus(bool running);

    HostOptions m_options;
    HostLog& m_log;
    TimingProfile m_timing;
    std::vector<AdInfo> m_ads;
    std::vector<std::unique_ptr<RoomGame>> m_rooms;
    std::unique_ptr<GameList> m_list;
    std::vector<Bot> m_bots;
    std::vector<Computer> m_computers;
    std::vector<Check> m_checks;
    uint32_t m_seed = 1;
    std::string m_hostsKey;
    std::string m_operatorPassword;
    // Rooms other processes announced on the hosts channel.
    RemoteRooms m_remote;
    MessageTally m_strangers{"private messages from non-members"};
    UsageLog m_usage;
    std::time_t m_started = 0;
    long m_statusAt = 0;
    bool m_statusFailed = false;
    // Games each room played before it last started afresh (after its bot's connection was lost).
    std::vector<int> m_gamesBefore;
};
