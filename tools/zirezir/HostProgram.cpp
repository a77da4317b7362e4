// The host's poll loop.
#include "HostProgram.h"
#include "AdFile.h"
#include "HostStatus.h"
#include "NetworkSecrets.h"
#include "PrivateFile.h"
#include "RoomAnnouncement.h"
#include "StateFolder.h"
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <poll.h>
#include <sstream>
#include <sys/random.h>
#include <unistd.h>

namespace
{
// Draws 12 random bytes and maps each onto the alphabet by modulo; the alphabet leaves out
// look-alike letters and digits. Returns "" when fewer bytes arrive, and LoadAccounts treats that
// as failure.
std::string RandomPassword()
{
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    unsigned char bytes[12] = {};
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        return "";
    std::string out;
    for (unsigned char b : bytes)
        out += alphabet[b % (sizeof alphabet - 1)];
    return out;
}

// The local address of the host's index-th connection to server: one of its own in 127.1.0.0/16 when
// server is on IPv4 loopback, else empty (the system's choice).
std::string LoopbackSource(const std::string& server, size_t index)
{
    // rfind with position 0 is a prefix test: "localhost" or any "127." address counts as
    // loopback.
    if (server != "localhost" && server.rfind("127.", 0) != 0)
        return "";
    return "127.1." + std::to_string(index / 250 % 256) + "." + std::to_string(index % 250 + 1);
}

std::vector<std::string> RoomNames(const std::vector<RoomOption>& rooms)
{
    std::vector<std::string> names;
    for (const RoomOption& room : rooms)
        names.push_back(room.name);
    return names;
}
} // namespace

// m_remote is given this host's own room names.
HostProgram::HostProgram(HostOptions options, HostLog& log)
    : m_options(std::move(options)), m_log(log), m_remote(RoomNames(m_options.rooms))
{
}

HostProgram::~HostProgram() = default;

// Uses the steady clock, so wall-clock changes never move deadlines; only differences between
// values matter.
long HostProgram::NowMs()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void HostProgram::MakeRoom(size_t index)
{
    const RoomOption& o = m_options.rooms[index];
    RoomGame::Settings s;
    s.roomName = o.name;
    s.channel = o.channel;
    s.botNick = o.bot;
    s.clean = o.clean;
    s.rounds = m_options.rounds;
    s.timing = m_timing;
    s.ads = m_ads;
    // Each room's seed is offset by index times 7919, so rooms play differently while one --seed
    // still reproduces them all.
    s.seed = m_seed + static_cast<uint32_t>(index) * 7919u;
    if (o.computers > 0)
        s.computerPrefix = "cp";
    auto room = std::make_unique<RoomGame>(s);
    int roomIndex = static_cast<int>(index);
    // The callback keeps its own copy of the channel name, so it does not depend on o after
    // MakeRoom returns.
    room->usageRecord = [this, channel = "#" + o.channel](const HostChannel::Member& m,
                                                          const std::string& record) {
        m_usage.Record(channel, m.user, record);
    };
    // The password callback is set only with an account server; without one, checkPassword stays
    // unset.
    if (m_options.webPort)
        room->checkPassword = [this, roomIndex](const HostChannel::Member& m, const std::string& password) {
            StartCheck(roomIndex, m, password);
        };
    // When a room is rebuilt, the games of the old one are added to m_gamesBefore, so the status
    // total survives a lost connection.
    m_gamesBefore.resize(m_options.rooms.size());
    // An index past the end appends, so Start must build rooms in order 0, 1, 2 and so on.
    if (index < m_rooms.size())
    {
        m_gamesBefore[index] += m_rooms[index]->GamesPlayed();
        m_rooms[index] = std::move(room);
    }
    else
        m_rooms.push_back(std::move(room));
}

void HostProgram::MakeList()
{
    // XOR with a constant gives the list a seed unlike any room's.
    m_list = std::make_unique<GameList>(m_options.listChannel, m_options.listBot, m_seed ^ 0x5bd1e995u);
    m_list->usageRecord = [this](const HostChannel::Member& m, const std::string& record) {
        m_usage.Record("#" + m_options.listChannel, m.user, record);
    };
    if (m_options.webPort)
        m_list->checkPassword = [this](const HostChannel::Member& m, const std::string& password) {
            // -1 marks the list as the check's channel; StartCheck and FinishChecks both read it
            // that way.
            StartCheck(-1, m, password);
        };
}

bool HostProgram::LoadAccounts(std::string& error)
{
    // Accounts matter only when passwords are checked; without an account server each computer
    // keeps the password set in Start.
    if (m_computers.empty() || !m_options.webPort)
        return true;
    std::string folder = m_options.stateFolder;
    // A given state folder is used as is; otherwise one is located. Either way it is prepared
    // before use.
    if ((folder.empty() && !StateFolder::Locate("zirezir", folder, error)) ||
        !StateFolder::Prepare(folder, error))
        return false;
    std::string path = folder + "/computer-players.txt";
    std::string saved;
    // Only eRefused fails. Any other outcome, such as a missing file, leaves saved empty and gives
    // every computer a new password.
    if (PrivateFile::Read(path, saved, error) == PrivateFile::eRefused)
        return false;
    std::istringstream in(saved);
    std::string user, password;
    std::vector<std::pair<std::string, std::string>> known;
    // Reads whitespace-separated "user password" pairs, at most 1000 of them.
    while (in >> user >> password && known.size() < 1000)
        known.emplace_back(user, password);
    bool added = false;
    for (Computer& c : m_computers)
    {
        // The first saved entry for a user wins.
        auto it = std::find_if(known.begin(), known.end(), [&](const auto& k) { return k.first == c.user; });
        if (it != known.end())
            c.password = it->second;
        else
        {
            c.password = RandomPassword();
            if (c.password.empty())
                return error = "no random bytes for a computer player's password", false;
            known.emplace_back(c.user, c.password);
            added = true;
        }
    }
    // The file is rewritten with mode 0600 only when a password was added. Saved entries for users
    // no longer configured are kept.
    if (added)
    {
        std::string text;
        for (const auto& [u, p] : known)
            text += u + " " + p + "\n";
        if (!PrivateFile::Write(path, text, 0600, error))
            return false;
    }
    return true;
}

bool HostProgram::Start(std::string& error)
{
    // Every check that can fail runs before any connection opens, so a bad option stops the host
    // before it joins anything.
    if (!TimingProfile::ByName(m_options.timing, m_timing))
        return error = "unknown timing " + m_options.timing, false;
    if (!m_options.adsFile.empty() && !AdFile::Read(m_options.adsFile, m_ads, error))
        return false;
    if (!m_options.secretsFile.empty())
    {
        NetworkSecrets secrets;
        if (!secrets.Load(m_options.secretsFile, error))
            return false;
        m_operatorPassword = secrets.operatorPassword;
        // The key file takes precedence: ReadHostsKey below overwrites this key when
        // --hosts-key-file is given.
        if (m_options.hostsKeyFile.empty())
            m_hostsKey = secrets.hostsKey;
    }
    if (!m_options.hostsChannel.empty() && !m_options.ReadHostsKey(m_hostsKey, error))
        return false;
    // The key must be a plain word of up to 64 chars.
    if (!m_options.hostsChannel.empty() && !HostWords::PlainWord(m_hostsKey, 64))
        return error = "--hosts-channel needs --hosts-key-file or --secrets-file with the channel's key",
               false;
    std::string usagePath = m_options.UsageLogPath();
    if (!usagePath.empty() && !m_usage.Open(usagePath))
        return error = "cannot open the usage log " + usagePath, false;
    m_started = std::time(nullptr);
    // A seed of 0 takes the steady clock's milliseconds instead.
    m_seed = m_options.seed ? m_options.seed : static_cast<uint32_t>(NowMs());
    long now = NowMs();
    for (size_t i = 0; i < m_options.rooms.size(); ++i)
    {
        MakeRoom(i);
        Bot bot;
        bot.room = static_cast<int>(i);
        bot.irc = std::make_unique<IrcConnection>(m_options.rooms[i].bot, "zirezir", "Quorumatic game host");
        bot.irc->SetKeepNick(true);
        m_bots.push_back(std::move(bot));
        // Computers are named "cp", then the 1-based room number, then a letter: room 0's third
        // computer is "cp1c", and 13 computers run from 'a' to 'm'.
        for (int k = 0; k < m_options.rooms[i].computers; ++k)
        {
            Computer c;
            // Room i's bot was just pushed as m_bots[i], because the list bot is added only after
            // every room's.
            c.bot = m_bots.size() - 1;
            std::string nick = "cp" + std::to_string(i + 1) + static_cast<char>('a' + k);
            c.user = nick;
            // Kept as is unless LoadAccounts gives a saved or new password.
            c.password = "unchecked";
            c.player = std::make_unique<ComputerPlayer>(
                nick, c.user, "", m_options.rooms[i].bot,
                m_seed + 104729u * static_cast<uint32_t>(i * 16 + k + 1), m_options.computersVoteForPeople);
            c.irc = std::make_unique<IrcConnection>(nick, "computer", "Quorumatic computer player");
            m_computers.push_back(std::move(c));
        }
    }
    if (!m_options.noList)
    {
        // The list bot comes last in m_bots; UpdateList relies on this when it uses m_bots.back().
        MakeList();
        Bot bot;
        bot.irc = std::make_unique<IrcConnection>(m_options.listBot, "zirezir", "Quorumatic game list");
        bot.irc->SetKeepNick(true);
        m_bots.push_back(std::move(bot));
        UpdateList();
    }
    if (!LoadAccounts(error))
        return false;
    for (Computer& c : m_computers)
    {
        // Each player is rebuilt now that its password is known, seeded by its position in
        // m_computers.
        c.player = std::make_unique<ComputerPlayer>(
            c.player->Nick(), c.user, c.password, m_options.rooms[m_bots[c.bot].room].bot,
            m_seed + 104729u * static_cast<uint32_t>(&c - &m_computers[0] + 1),
            m_options.computersVoteForPeople);
        if (m_options.webPort)
        {
            c.registration = std::make_unique<AccountRequest>();
            // Registrations run through the poll loop. A computer's IRC connection waits until its
            // registration is gone. A request that fails to start is dropped, and the computer
            // goes on without it.
            if (!c.registration->Start(
                    m_options.webPort, m_options.registerPath,
                    {{"Name", c.user}, {"Password", c.password}, {"Email", c.user + "@quor.local"}}))
                c.registration.reset();
        }
    }
    // One counter spans bots and then computers, so no two connections share a source address.
    size_t connection = 0;
    for (Bot& bot : m_bots)
        bot.irc->SetLocalAddress(LoopbackSource(m_options.ircServer, connection++));
    for (Computer& c : m_computers)
        c.irc->SetLocalAddress(LoopbackSource(m_options.ircServer, connection++));
    if (!m_options.webPort)
        m_log.Line("zirezir: no account server given: passwords are not checked");
    // Only bots connect here; Step connects each computer once its room's bot has joined.
    for (Bot& bot : m_bots)
        OpenBot(bot, now);
    m_log.Line("zirezir: " + std::to_string(m_rooms.size()) + " rooms, " +
               std::to_string(m_computers.size()) + " computer players, list " +
               (m_list ? "#" + m_options.listChannel : std::string("off")) + ", IRC " + m_options.ircServer +
               ":" + std::to_string(m_options.ircPort));
    return true;
}

HostChannel* HostProgram::ChannelOf(const Bot& bot)
{
    // A room index of 0 or more picks that room; -1 picks the list.
    return bot.room >= 0 ? static_cast<HostChannel*>(m_rooms[static_cast<size_t>(bot.room)].get())
                         : m_list.get();
}

std::string HostProgram::ChannelName(const Bot& bot) const
{
    return "#" +
           (bot.room >= 0 ? m_options.rooms[static_cast<size_t>(bot.room)].channel : m_options.listChannel);
}

void HostProgram::OpenBot(Bot& bot, long now)
{
    bot.joined = false;
    bot.joinSent = false;
    // live records that the bot was open, and DropLostBots acts only on a bot that was live.
    bot.live = bot.irc->Open(m_options.ircServer, m_options.ircPort);
    if (!bot.live)
    {
        m_log.Line("ERROR: " + ChannelName(bot) + ": " + bot.irc->Error());
        bot.retryAt = now + bot.retryMs;
        // The retry delay doubles up to cRetryMaxMs; a 001 welcome sets it back to cRetryFirstMs.
        bot.retryMs = std::min(bot.retryMs * 2, cRetryMaxMs);
    }
}

void HostProgram::StartCheck(int room, const HostChannel::Member& member, const std::string& password)
{
    Check check;
    check.request = std::make_unique<AccountRequest>();
    check.room = room;
    check.token = member.token;
    check.nick = member.nick;
    // If the request is not done by this deadline, FinishChecks answers the check as failed.
    check.deadline = NowMs() + HostChannel::cPasswordWatchdogMs;
    // The account server budgets failures per name and player, so one player cannot lock out another.
    if (!check.request->Start(m_options.webPort, m_options.validatePath,
                              {{"Name", member.user}, {"Password", password}, {"Player", member.host}}))
        check.deadline = 0; // answered as failed on the next pass
    m_log.Line(
        (room >= 0 ? "#" + m_options.rooms[static_cast<size_t>(room)].channel : "#" + m_options.listChannel) +
        ": checking the password of " + HostWords::Echo(member.user));
    m_checks.push_back(std::move(check));
}

void HostProgram::FinishChecks(long now)
{
    for (auto it = m_checks.begin(); it != m_checks.end();)
    {
        // Looks the channel up again each pass, because DropLostBots may have replaced the room or
        // the list.
        HostChannel* channel = it->room >= 0
                                   ? static_cast<HostChannel*>(m_rooms[static_cast<size_t>(it->room)].get())
                                   : m_list.get();
        // The member left (PART, QUIT, KICK, NICK) or its channel started afresh: nobody waits any more.
        if (!channel || !channel->CheckPending(it->token))
        {
            it = m_checks.erase(it);
            continue;
        }
        // Compares by difference, in the same way as the rest of the loop's deadlines.
        bool done = it->request->Done() || now - it->deadline >= 0;
        if (!done)
        {
            ++it;
            continue;
        }
        // A check that timed out or never started reports -1.
        int result = it->request->Done() ? it->request->Result() : -1;
        m_log.Line("#" + channel->Channel() + ": password check of " + it->nick + ": result " +
                   std::to_string(result));
        channel->PasswordResult(it->token, result, now);
        it = m_checks.erase(it);
    }
}

void HostProgram::HandleBot(Bot& bot, long now)
{
    HostChannel* channel = ChannelOf(bot);
    std::string where = ChannelName(bot);
    const std::string hosts = "#" + m_options.hostsChannel;
    // Messages are drained once a pass and handled in arrival order.
    for (const IrcConnection::Message& m : bot.irc->TakeMessages())
    {
        const std::string& own = bot.irc->Nick();
        // QUIT and NICK name no channel: the hosts channel and the bot's own both hear them.
        if (!m_options.hostsChannel.empty() &&
            (HostWords::SameIgnoringCase(m.Param(0), hosts) || m.command == "QUIT" || m.command == "NICK" ||
             (m.command == "353" && HostWords::SameIgnoringCase(m.Param(2), hosts))))
        {
            // QUIT and NICK go on to the bot's own channel as well; everything else about the
            // hosts channel stops here.
            HandleHostsChannel(bot, m);
            if (m.command != "QUIT" && m.command != "NICK")
                continue;
        }
        if (m.command == "001")
        {
            m_log.Line(
                where + ": connected as " + own +
                (bot.irc->HoldsNick() ? "" : "; " + bot.irc->WantedNick() + " is taken: taking it back"));
            // A successful welcome resets the retry delay and asks for operator status.
            bot.retryMs = cRetryFirstMs;
            BecomeOperator(*bot.irc);
        }
        else if (m.command == "381")
            m_log.Line(where + ": " + own + " is an IRC operator");
        else if (m.command == "JOIN")
        {
            std::string target = m.Param(0);
            // JOINs to any other channel are ignored here.
            if (!HostWords::SameIgnoringCase(target, where))
                continue;
            if (HostWords::SameIgnoringCase(m.from, own))
            {
                bot.joined = true;
                m_log.Line(where + ": joined");
                // The channel's operator status is the bot's alone: it takes it as an IRC operator.
                if (bot.irc->IsOperator())
                    bot.irc->Send("MODE " + where + " +o " + own);
            }
            else
            {
                m_log.Line(where + ": " + m.from + " joined");
                // The member's host is passed along; StartCheck later sends it to the account
                // server as "Player".
                channel->Join(m.from, now, m.host);
            }
        }
        else if ((m.command == "PART" && HostWords::SameIgnoringCase(m.Param(0), where)) ||
                 m.command == "QUIT" || m.command == "NICK")
        {
            m_log.Line(where + ": " + m.from + " left (" + m.command + ")");
            // A rename counts as leaving under the old nick.
            channel->Leave(m.from, now);
        }
        else if (m.command == "KICK" && HostWords::SameIgnoringCase(m.Param(0), where) &&
                 HostWords::SameIgnoringCase(m.Param(1), own))
        {
            m_log.Line("ERROR: " + where + ": kicked by " + m.from + "; joining again");
            // Clearing joinSent makes the bot join again at the end of this pass once it holds its
            // nick.
            bot.joined = false;
            bot.joinSent = false;
        }
        else if (m.command == "KICK" && HostWords::SameIgnoringCase(m.Param(0), where))
            channel->Leave(m.Param(1), now);
        else if (m.command == "353" && HostWords::SameIgnoringCase(m.Param(2), where) &&
                 bot.irc->IsOperator())
        {
            // Whoever held operator status before the bot came loses it.
            std::istringstream names(m.Text());
            for (std::string name; names >> name;)
                if (name.size() > 1 && name[0] == '@' && !HostWords::SameIgnoringCase(name.substr(1), own))
                    bot.irc->Send("MODE " + where + " -o " + name.substr(1));
        }
        else if (m.command == "PRIVMSG" && HostWords::SameIgnoringCase(m.Param(0), own))
        {
            // Anyone on the network may write to a bot: only its channel's members get a line each.
            if (channel->Find(m.from))
                m_log.In(where, m.from, m.Text());
            else
                m_strangers.Count(now);
            // Every private message reaches the channel, strangers' too; strangers are only
            // counted, not logged line by line.
            channel->Message(m.from, m.Text(), now);
        }
        else if (m.command == "PRIVMSG")
        {
            // Channel chat is logged only with --log-chat and is otherwise ignored.
            if (m_options.logChat)
                m_log.In(where, m.from, m.Text());
        }
        else if (m.command == "ERROR" ||
                 (m.command.size() == 3 && m.command[0] >= '4' && m.command[0] <= '5'))
            m_log.Line("ERROR: " + where + ": " + m.command + " " + HostWords::Echo(m.Text()));
    }
    // The channels are joined under the bot's own nickname only: players trust it by that name.
    bot.irc->KeepNick(now);
    // Joins once a connection: the room or list channel, and the hosts channel with its key unless
    // already there.
    if (bot.irc->HoldsNick() && !bot.joinSent)
    {
        bot.joinSent = true;
        bot.irc->Join(where.substr(1));
        if (!m_options.hostsChannel.empty() && !bot.hostsJoined)
            bot.irc->Join(m_options.hostsChannel, m_hostsKey);
    }
    // Lines the channel queued while handling these messages go out in the same pass.
    SendLines(bot);
}

void HostProgram::HandleHostsChannel(Bot& bot, const IrcConnection::Message& m)
{
    const std::string& own = bot.irc->Nick();
    const std::string hosts = "#" + m_options.hostsChannel;
    if (m.command == "JOIN")
    {
        if (HostWords::SameIgnoringCase(m.from, own))
        {
            // hostsJoined gates the announcements in UpdateList.
            bot.hostsJoined = true;
            m_log.Line(hosts + ": " + own + " joined");
        }
        // A newcomer (a list bot, say) hears every room again.
        for (Bot& b : m_bots)
            b.announce = b.room >= 0;
    }
    // The bot that made the channel is its operator and closes it: members only (+n), with the key (+k).
    if (m.command == "353")
    {
        // The NAMES reply shows the bot with '@' only when it holds operator status there.
        HostWords names(m.Text());
        for (size_t i = 0; i < names.Count(); ++i)
            if (HostWords::SameIgnoringCase(names.Word(i), "@" + own))
                bot.irc->Send("MODE " + hosts + " +nk " + m_hostsKey);
    }
    // Only the list bot reads the channel.
    if (bot.room < 0)
        ReadHostsChannel(m);
}

void HostProgram::ReadHostsChannel(const IrcConnection::Message& m)
{
    if (m.command == "JOIN")
        m_remote.Joined(m.from);
    else if (m.command == "353")
        m_remote.Named(m.Text());
    else if (m.command == "NICK")
        m_remote.Renamed(m.from, m.Param(0));
    else if (m.command == "PRIVMSG")
    {
        // Message returns a room when the line describes one and null otherwise.
        const GameList::Room* room = m_remote.Message(m.from, m.Text());
        if (room && m_list)
            m_list->UpdateRoom(*room);
    }
    else if (m.command == "PART" || m.command == "QUIT")
        HostGone(m.from);
    else if (m.command == "KICK")
        HostGone(m.Param(1));
}

void HostProgram::HostGone(const std::string& nick)
{
    // Each room announced under that nick is logged and passed to the list with the status
    // m_remote gave it.
    for (const GameList::Room& room : m_remote.Left(nick))
    {
        m_log.Line("#" + m_options.hostsChannel + ": " + nick + " left; " + room.name + " is DEAD");
        if (m_list)
            m_list->UpdateRoom(room);
    }
}

void HostProgram::BecomeOperator(IrcConnection& irc)
{
    // A throttled bot would need seconds for a burst of game lines, far past the players' countdowns.
    if (m_operatorPassword.empty())
        return;
    // Asks for mode +F right away, without waiting for the 381 reply.
    irc.Oper(NetworkSecrets::cOperatorName, m_operatorPassword);
    irc.Send("MODE " + irc.Nick() + " +F");
}

void HostProgram::SendLines(Bot& bot)
{
    HostChannel* channel = ChannelOf(bot);
    std::string where = ChannelName(bot);
    // Each queued line is logged, then sent, in order.
    for (const HostLine& line : channel->TakeLines())
    {
        m_log.Out(where, line.target, line.text);
        bot.irc->Privmsg(line.target, line.text);
    }
}

void HostProgram::HandleComputer(Computer& c, long now)
{
    for (const IrcConnection::Message& m : c.irc->TakeMessages())
    {
        if (m.command == "001")
        {
            BecomeOperator(*c.irc);
            // A computer joins its room's channel as soon as it is welcomed.
            c.irc->Join(m_options.rooms[static_cast<size_t>(m_bots[c.bot].room)].channel);
        }
        else if (m.command == "464" || m.command == "491" || m.command == "481")
            m_log.Line("ERROR: " + c.irc->Nick() + ": " + m.command + " " + HostWords::Echo(m.Text()));
        else if (m.command == "JOIN" && HostWords::SameIgnoringCase(m.from, c.irc->Nick()))
            c.joined = true;
        else if (m.command == "PRIVMSG")
            c.player->Message(m.from, m.Text(), now);
    }
    // Tick runs after the messages, so a reply to them can go out in the same pass.
    c.player->Tick(now);
    for (const HostLine& line : c.player->TakeLines())
        c.irc->Privmsg(line.target, line.text);
}

void HostProgram::UpdateList()
{
    for (size_t i = 0; i < m_rooms.size(); ++i)
    {
        RoomGame& room = *m_rooms[i];
        Bot& bot = m_bots[i];
        // A room changed if its game says so or if its bot's joined state flipped since the last
        // call.
        bool changed = room.TakeChanged() || bot.joined != bot.wasJoined;
        bot.wasJoined = bot.joined;
        // A room not yet among the list's rooms is sent even when unchanged.
        bool listed = m_list && m_list->Rooms().size() > i;
        bool announce = bot.hostsJoined && (changed || bot.announce);
        if (!changed && listed && !announce)
            continue;
        GameList::Room r;
        r.name = m_options.rooms[i].name;
        r.server = m_options.publicServer.empty() ? m_options.ircServer : m_options.publicServer;
        r.port = m_options.publicPort ? m_options.publicPort : m_options.ircPort;
        r.channel = m_options.rooms[i].channel;
        r.botNick = m_options.rooms[i].bot;
        r.clean = m_options.rooms[i].clean;
        // A room whose bot is out of its channel shows as DEAD with no players.
        r.status = bot.joined ? room.Status() : "DEAD";
        r.players = bot.joined ? room.PlayerCount() : 0;
        r.highScore = room.HighScore();
        r.users = room.UserNames();
        if (m_list)
            m_list->UpdateRoom(r);
        // announce is cleared only when lines actually go out; otherwise the next pass tries
        // again.
        if (announce && bot.irc->IsOpen())
        {
            bot.announce = false;
            for (const std::string& line : RoomAnnouncement::Lines(r))
            {
                m_log.Out("#" + m_options.hostsChannel, "#" + m_options.hostsChannel, line);
                bot.irc->Privmsg("#" + m_options.hostsChannel, line);
            }
        }
    }
    // Sends the list bot's lines, the last bot, right after the updates.
    if (m_list)
        SendLines(m_bots.back());
}

void HostProgram::Step(int maxWaitMs)
{
    long now = NowMs();
    // The poll waits no longer than the earliest deadline of any room, computer or check. A failed
    // check's deadline of 0 makes the wait 0.
    long next = now + maxWaitMs;
    for (const auto& room : m_rooms)
        next = std::min(next, room->NextDeadline());
    for (const Computer& c : m_computers)
        next = std::min(next, c.player->NextDeadline());
    for (const Check& check : m_checks)
        next = std::min(next, check.deadline);

    // Entries are built in a fixed order: bots, then computers' IRC, then registrations, then
    // checks. The reading below walks f in the same order. A -1 fd is ignored by poll.
    std::vector<pollfd> fds;
    for (const Bot& bot : m_bots)
        fds.push_back({bot.irc->Fd(), bot.irc->PollEvents(), 0});
    for (const Computer& c : m_computers)
        fds.push_back({c.irc->Fd(), c.irc->PollEvents(), 0});
    for (const Computer& c : m_computers)
        fds.push_back({c.registration ? c.registration->Fd() : -1,
                       c.registration ? c.registration->PollEvents() : short(0), 0});
    for (const Check& check : m_checks)
        fds.push_back({check.request->Fd(), check.request->PollEvents(), 0});
    // The count is saved first because HandleBot can start new checks during this pass.
    const size_t polledChecks = m_checks.size();
    // A deadline 30 ms away waits 30 ms, a past one waits 0, and anything beyond maxWaitMs is cut
    // to it.
    int wait = static_cast<int>(std::clamp(next - now, 0L, static_cast<long>(maxWaitMs)));
    ::poll(fds.data(), fds.size(), wait);
    now = NowMs();

    size_t f = 0;
    for (Bot& bot : m_bots)
    {
        short revents = fds[f++].revents;
        if (bot.irc->IsOpen())
        {
            // Lines read before a loss still count, in their order; the loss itself is handled at the
            // end of the pass, wherever it happened.
            bot.irc->Handle(revents);
            HandleBot(bot, now);
        }
        else if (now - bot.retryAt >= 0)
            OpenBot(bot, now);
    }
    for (Computer& c : m_computers)
    {
        short revents = fds[f++].revents;
        Bot& bot = m_bots[c.bot];
        if (c.irc->IsOpen())
        {
            c.irc->Handle(revents);
            HandleComputer(c, now);
        }
        else if (bot.joined && !c.registration && now - c.retryAt >= 0)
        {
            c.retryAt = now + cRetryMaxMs;
            c.player = std::make_unique<ComputerPlayer>(
                c.player->Nick(), c.user, c.password, m_options.rooms[static_cast<size_t>(bot.room)].bot,
                m_seed + static_cast<uint32_t>(now), m_options.computersVoteForPeople);
            c.irc->Open(m_options.ircServer, m_options.ircPort);
        }
    }
    for (Computer& c : m_computers)
    {
        short revents = fds[f++].revents;
        // Computers without a registration still used an entry above, so f stays in step.
        if (!c.registration)
            continue;
        c.registration->Handle(revents);
        if (c.registration->Done())
        {
            int result = c.registration->Result();
            // 0: registered now; 1: registered before with this password.
            m_log.Line("zirezir: computer player " + c.user + " account: result " + std::to_string(result));
            c.registration.reset();
        }
    }
    // Checks started during this pass have no poll entry yet.
    for (size_t i = 0; i < polledChecks; ++i)
        m_checks[i].request->Handle(fds[f++].revents);
    // Handled after every connection, so a member who left this pass is dropped instead of
    // answered.
    FinishChecks(now);

    // Rooms and the list tick after all input has been handled, then their lines go out.
    for (auto& room : m_rooms)
        room->Tick(now);
    if (m_list)
        m_list->Tick(now);
    for (Bot& bot : m_bots)
        if (bot.irc->IsOpen())
            SendLines(bot);
    UpdateList();
    // A bot lost this pass is marked not joined here, and the next UpdateList shows its room as
    // DEAD.
    DropLostBots(now);
    if (std::string summary = m_strangers.TakeSummary(now); !summary.empty())
        m_log.Line("zirezir: " + summary);
    // The status file is rewritten once every cStatusPeriodMs.
    if (now - m_statusAt >= cStatusPeriodMs)
    {
        m_statusAt = now;
        WriteStatus(true);
    }
}

void HostProgram::WriteStatus(bool running)
{
    if (m_options.statusFile.empty())
        return;
    HostStatus status;
    status.server = m_options.ircServer + ":" + std::to_string(m_options.ircPort);
    status.started = m_started;
    status.written = std::time(nullptr);
    status.running = running;
    for (size_t i = 0; i < m_rooms.size(); ++i)
    {
        const RoomGame& room = *m_rooms[i];
        HostStatus::Room r;
        r.name = m_options.rooms[i].name;
        r.channel = "#" + m_options.rooms[i].channel;
        // When the host is stopping, every room shows DEAD.
        r.status = running && m_bots[i].joined ? room.Status() : "DEAD";
        r.phase = room.PhaseName();
        r.round = room.Round();
        // The count includes games of rooms replaced after lost connections.
        r.gamesPlayed = m_gamesBefore[i] + room.GamesPlayed();
        for (const auto& [user, score] : room.Scores())
            r.players.push_back({user, score});
        status.rooms.push_back(std::move(r));
    }
    std::string error;
    // Written every few seconds: a lost last copy after a crash costs nothing, a wait for the disk would.
    bool written = PrivateFile::Write(m_options.statusFile, status.Text(), 0600, error, false);
    // One line when writing starts to fail, not one every period.
    if (!written && !m_statusFailed)
        m_log.Line("ERROR: " + error);
    // Set after logging, so a failure logs again once a success has come between.
    m_statusFailed = !written;
}

void HostProgram::DropLostBots(long now)
{
    for (Bot& bot : m_bots)
    {
        if (!bot.live || bot.irc->IsOpen())
            continue;
        // Setting live false means each loss is handled once, until OpenBot succeeds again.
        bot.live = false;
        m_log.Line("ERROR: " + ChannelName(bot) + ": " + bot.irc->Error());
        bot.joined = false;
        bot.hostsJoined = false;
        bot.retryAt = now + bot.retryMs;
        bot.retryMs = std::min(bot.retryMs * 2, cRetryMaxMs);
        // The room starts again from the prestart once its bot is back.
        if (bot.room >= 0)
            MakeRoom(static_cast<size_t>(bot.room));
        else
        {
            // The list and m_remote start empty and are filled again once the bot rejoins the
            // hosts channel.
            MakeList();
            m_remote.Clear();
        }
    }
}

void HostProgram::Stop()
{
    for (Computer& c : m_computers)
        c.irc->Quit("Computer player stopping");
    for (Bot& bot : m_bots)
        bot.irc->Quit("Game host stopping");
    long end = NowMs() + 1000;
    while (NowMs() < end)
    {
        bool idle = true;
        for (Bot& bot : m_bots)
        {
            bot.irc->Flush();
            idle = idle && bot.irc->Idle();
        }
        for (Computer& c : m_computers)
        {
            c.irc->Flush();
            idle = idle && c.irc->Idle();
        }
        if (idle)
            break;
        ::usleep(10000);
    }
    // Passes true to TakeSummary for the strangers still counted at shutdown.
    if (std::string summary = m_strangers.TakeSummary(NowMs(), true); !summary.empty())
        m_log.Line("zirezir: " + summary);
    // With running false, the last status shows every room DEAD.
    WriteStatus(false);
    m_log.Line("zirezir: stopped");
}
