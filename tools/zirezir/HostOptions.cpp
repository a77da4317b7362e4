// The host's options.
#include "HostOptions.h"
#include "HostDefaults.h"
#include "HostWords.h"
#include "PrivateFile.h"
#include "XPlat/X/xTrim.h"
#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace
{
// Accepts only a whole base-10 number within [low, high] and leaves value untouched otherwise.
// "8080x" fails on *end, "" fails, and "70000" with high 65535 fails.
bool Number(const std::string& text, long low, long high, long& value)
{
    char* end = nullptr;
    // strtol sets errno only on overflow, so it is cleared first; otherwise an earlier error would
    // reject a good number.
    errno = 0;
    long n = std::strtol(text.c_str(), &end, 10);
    // The empty check is needed because strtol on "" returns 0 with end already at the terminator.
    if (errno || text.empty() || *end || n < low || n > high)
        return false;
    value = n;
    return true;
}

} // namespace

const char* HostOptions::Help()
{
    return "Usage: zirezir [options]\n"
           "Runs game rooms and the game list on an IRC server.\n"
           "  --irc-server ADDRESS   IRC server's numeric address (127.0.0.1)\n"
           "  --irc-port N           IRC server's port (6667)\n"
           "  --public-server NAME   server name given to players in the list (the address)\n"
           "  --public-port N        server port given to players in the list (the IRC port)\n"
           "  --web-port N           account server on 127.0.0.1 checking passwords (none: not checked)\n"
           "  --validate-path PATH   its validate form (/cgi/validate)\n"
           "  --register-path PATH   its register form, for computer players (/cgi/register)\n"
           "  --room NAME,CHANNEL,BOT,clean|adult[,COMPUTERS]   a game room (repeatable)\n"
           "  --list-channel NAME    game list channel (quorlist)\n"
           "  --list-bot NICK        game list bot (QuorList)\n"
           "  --no-list              no game list bot\n"
           "  --hosts-channel NAME   the network's hosts channel: rooms announce themselves there and the\n"
           "                         list bot lists the rooms of every host\n"
           "  --hosts-key-file FILE  the file holding that channel's key (its owner's only, mode 600)\n"
           "  --secrets-file FILE    the network's secrets: bots and computer players OPER with its\n"
           "                         password and set mode +F; the hosts channel's key when no key file\n"
           "  --ads FILE             ads.txt: one ad a line, \"file,name,duration-ms\"\n"
           "  --rounds N             regular rounds a game (3)\n"
           "  --timing normal|fast   phase times (normal)\n"
           "  --seed N               random seed (0: from the clock)\n"
           "  --computers-vote-for-people   computer players vote for people's answers\n"
           "  --log FILE             log file (standard error)\n"
           "  --log-chat             log chat text too\n"
           "  --usage-log FILE       the players' usage records, one CSV line each: time, channel, user,\n"
           "                         record (zirezir-usage.csv beside --log, else in --state-dir)\n"
           "  --status-file FILE     rooms, players, phases and games played, rewritten every 2 s for\n"
           "                         quorweb's /status page (none)\n"
           "  --state-dir DIR        where computer players keep their accounts\n"
           "                         ($XDG_STATE_HOME/quorumatic/zirezir, else under $HOME/.local/state)\n"
           "  --config FILE          read options from FILE, one \"name = value\" a line\n"
           "  --help                 this text\n";
}

bool HostOptions::ParseRoom(const std::string& text, RoomOption& room, std::string& error)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // Splits at each comma and trims each part, so "a, b,,c" gives "a", "b", "" and "c", and a
    // trailing comma gives an empty last part.
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(xTrimSpaces(text.substr(start, comma - start)));
    parts.push_back(xTrimSpaces(text.substr(start)));
    // The channel may be named with its '#' or without.
    if (parts.size() > 1 && !parts[1].empty() && parts[1][0] == '#')
        parts[1].erase(0, 1);
    long computers = 0;
    // Checks four things in turn. There must be four or five parts and a non-empty name whose Echo
    // form is at most 63 chars. The channel must be a plain word of up to 50 that does not start
    // with a second '#', so "##x" fails after one was stripped. The bot must be a plain word of up
    // to 16, and the optional computer count must be 0 to 13.
    if (parts.size() < 4 || parts.size() > 5 || parts[0].empty() || HostWords::Echo(parts[0]).size() > 63 ||
        !HostWords::PlainWord(parts[1], 50) || parts[1][0] == '#' || !HostWords::PlainWord(parts[2], 16) ||
        (parts[3] != "clean" && parts[3] != "adult") ||
        (parts.size() == 5 && !Number(parts[4], 0, 13, computers)))
    {
        error = "--room takes NAME,CHANNEL,BOT,clean|adult[,COMPUTERS 0-13]: " + text;
        return false;
    }
    // The room is filled only after every check passes; on failure it is left as it was.
    room.name = parts[0];
    room.channel = parts[1];
    room.bot = parts[2];
    room.clean = parts[3] == "clean";
    // With only four parts, computers stays 0.
    room.computers = static_cast<int>(computers);
    return true;
}

bool HostOptions::Parse(const std::vector<std::string>& args, std::string& error)
{
    // The defaults are filled only after every option and --config file has been read, so they
    // apply only when none named the list.
    if (!ParseOptions(args, error))
        return false;
    if (listChannel.empty())
        listChannel = HostDefaults::cListChannel;
    if (listBot.empty())
        listBot = HostDefaults::cListBot;
    // Runs last, so the list's defaulted names take part in the clash check.
    return Distinct(error);
}

bool HostOptions::ParseOptions(const std::vector<std::string>& args, std::string& error)
{
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& o = args[i];
        // Takes the next argument by advancing i, so the loop skips it. An option given last with
        // no value fails with "needs a value".
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size())
            {
                error = o + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        long n = 0;
        // The four flags take no value. Any other word consumes the next argument before its name
        // is matched, so "--x y" uses up y before reporting "unknown option --x".
        if (o == "--help" || o == "-h")
            help = true;
        else if (o == "--no-list")
            noList = true;
        else if (o == "--log-chat")
            logChat = true;
        else if (o == "--computers-vote-for-people")
            computersVoteForPeople = true;
        else if (!value(v))
            return false;
        else if (o == "--irc-server")
            ircServer = v;
        else if (o == "--public-server")
            publicServer = v;
        else if (o == "--public-port")
        {
            if (!Number(v, 1, 65535, n))
                return error = o + " takes a port", false;
            publicPort = static_cast<uint16_t>(n);
        }
        else if (o == "--irc-port" || o == "--web-port")
        {
            // The IRC port must be 1 to 65535; the web port also allows 0, which leaves passwords
            // unchecked.
            if (!Number(v, o == "--irc-port" ? 1 : 0, 65535, n))
                return error = o + " takes a port", false;
            (o == "--irc-port" ? ircPort : webPort) = static_cast<uint16_t>(n);
        }
        else if (o == "--validate-path")
            validatePath = v;
        else if (o == "--register-path")
            registerPath = v;
        else if (o == "--room")
        {
            RoomOption room;
            if (!ParseRoom(v, room, error))
                return false;
            rooms.push_back(room);
        }
        else if (o == "--list-channel" || o == "--list-bot")
        {
            // The list bot may have up to 16 chars and the list channel up to 50. A leading '#' is
            // refused here, while --room strips one.
            if (!HostWords::PlainWord(v, o == "--list-bot" ? 16 : 50) || v[0] == '#')
                return error = o + " takes a word without spaces, commas or quotes", false;
            (o == "--list-channel" ? listChannel : listBot) = v;
        }
        else if (o == "--ads")
            adsFile = v;
        else if (o == "--hosts-channel")
        {
            if (!HostWords::PlainWord(v, 50) || v[0] == '#')
                return error = o + " takes a word without spaces, commas or quotes", false;
            hostsChannel = v;
        }
        else if (o == "--hosts-key-file")
            hostsKeyFile = v;
        else if (o == "--secrets-file")
            secretsFile = v;
        else if (o == "--rounds")
        {
            if (!Number(v, 1, 10, n))
                return error = "--rounds takes 1 to 10", false;
            rounds = static_cast<int>(n);
        }
        else if (o == "--timing")
        {
            if (v != "normal" && v != "fast")
                return error = "--timing takes normal or fast", false;
            timing = v;
        }
        else if (o == "--seed")
        {
            // Accepts 0 to 0x7FFFFFFF, so the cast to uint32_t never wraps. 0 leaves seeding to
            // the clock in HostProgram::Start.
            if (!Number(v, 0, 0x7FFFFFFF, n))
                return error = "--seed takes a number", false;
            seed = static_cast<uint32_t>(n);
        }
        else if (o == "--log")
            logFile = v;
        else if (o == "--usage-log")
            usageLog = v;
        else if (o == "--status-file")
            statusFile = v;
        else if (o == "--state-dir")
            stateFolder = v;
        else if (o == "--config")
        {
            // The file's options land in these same fields at this point. Options before --config
            // are overridden by the file, and those after it override the file.
            if (!ReadIni(v, error))
                return false;
        }
        else
            return error = "unknown option " + o, false;
    }
    return true;
}

bool HostOptions::Distinct(std::string& error) const
{
    // Two of the host's connections wanting one nickname would take it from each other without end.
    std::vector<std::string> bots, channels;
    // Gathers every bot and channel in use: each room's, then the list's unless --no-list, then
    // the hosts channel's, which has no bot.
    for (const RoomOption& room : rooms)
    {
        bots.push_back(room.bot);
        channels.push_back(room.channel);
    }
    if (!noList)
    {
        bots.push_back(listBot);
        channels.push_back(listChannel);
    }
    if (!hostsChannel.empty())
        channels.push_back(hostsChannel);
    // Compares every pair within each list, ignoring case, so "Quor" and "quor" clash. The error
    // names the first of the pair.
    for (const std::vector<std::string>* names : {&bots, &channels})
        for (size_t i = 0; i < names->size(); ++i)
            for (size_t j = i + 1; j < names->size(); ++j)
                if (HostWords::SameIgnoringCase((*names)[i], (*names)[j]))
                    return error = (names == &bots ? "two bots are named "
                                                   : "two rooms or lists use the channel ") +
                                   (*names)[i],
                           false;
    return true;
}

std::string HostOptions::UsageLogPath() const
{
    if (!usageLog.empty())
        return usageLog;
    // The state folder is used only when no log file is given; a log file's folder takes
    // precedence.
    std::string folder = stateFolder;
    if (!logFile.empty())
    {
        size_t slash = logFile.rfind('/');
        // The log file's folder: "logs/z.log" gives "logs", "/z.log" has its slash at 0 and keeps
        // "/", and "z.log" gives ".".
        folder = slash == std::string::npos ? "." : logFile.substr(0, slash == 0 ? 1 : slash);
    }
    if (folder.empty())
        return "";
    // Adds a slash only when missing: "/" gives "/zirezir-usage.csv" and "logs" gives
    // "logs/zirezir-usage.csv".
    return folder + (folder.back() == '/' ? "" : "/") + "zirezir-usage.csv";
}

bool HostOptions::ReadHostsKey(std::string& key, std::string& error) const
{
    // With no key file, the key keeps whatever the caller had, such as the one from the secrets
    // file.
    if (hostsKeyFile.empty())
        return true;
    std::string text;
    // Reads at most 1024 bytes; any result but eRead fails with the error PrivateFile set.
    if (PrivateFile::Read(hostsKeyFile, text, error, 1024) != PrivateFile::eRead)
        return false;
    // Only the first line counts, with trailing CR and spaces cut, so "abc \r\n" gives "abc".
    key = text.substr(0, text.find('\n'));
    while (!key.empty() && (key.back() == '\r' || key.back() == ' '))
        key.pop_back();
    return true;
}

bool HostOptions::ReadIni(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in)
        return error = "cannot read " + path, false;
    std::vector<std::string> args;
    std::string line;
    // At most 10000 lines are read; the rest of the file is ignored.
    for (int count = 0; std::getline(in, line) && count < 10000; ++count)
    {
        line = xTrimSpaces(line);
        // Blank lines, ';' and '#' comments and "[section]" headers are skipped.
        if (line.empty() || line[0] == ';' || line[0] == '#' || line[0] == '[')
            continue;
        size_t eq = line.find('=');
        // A line without '=' makes substr take it whole, so a line "log-chat" becomes the flag
        // "--log-chat".
        std::string name = xTrimSpaces(line.substr(0, eq));
        // Refusing config here keeps files from naming each other in a loop.
        if (name == "config")
            return error = path + ": config cannot name another file", false;
        args.push_back("--" + name);
        // An empty value after '=' adds no argument, so "log-chat =" gives the bare flag.
        if (eq != std::string::npos && !xTrimSpaces(line.substr(eq + 1)).empty())
            args.push_back(xTrimSpaces(line.substr(eq + 1)));
    }
    // Only ParseOptions runs here: the defaults and the clash check are left to the outer Parse.
    return ParseOptions(args, error);
}
