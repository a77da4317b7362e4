// The computer player.
#include "ComputerPlayer.h"
#include "HostWords.h"
#include "LogonChallenge.h"
#include <algorithm>
#include <climits>

namespace
{
// Four words for each letter A-Z.
const char* const cWords[26][4] = {
    {"amazing", "angry", "apples", "always"},  {"big", "bouncing", "bananas", "bravely"},
    {"crazy", "cats", "cook", "carefully"},    {"dancing", "dogs", "dream", "daily"},
    {"eager", "eagles", "eat", "everything"},  {"funny", "frogs", "fly", "fast"},
    {"giant", "goats", "giggle", "gently"},    {"happy", "hippos", "hum", "happily"},
    {"icy", "igloos", "imagine", "instantly"}, {"jolly", "jugglers", "jump", "joyfully"},
    {"kind", "kittens", "kick", "kindly"},     {"lazy", "lions", "laugh", "loudly"},
    {"mighty", "monkeys", "march", "merrily"}, {"noisy", "newts", "nap", "nightly"},
    {"odd", "owls", "order", "often"},         {"purple", "penguins", "paint", "proudly"},
    {"quiet", "queens", "quit", "quickly"},    {"red", "robots", "run", "rarely"},
    {"silly", "snakes", "sing", "slowly"},     {"tiny", "turtles", "talk", "together"},
    {"ugly", "unicorns", "undo", "usually"},   {"vast", "vultures", "visit", "vividly"},
    {"wild", "whales", "wander", "wisely"},    {"xenial", "xylophones", "x-ray", "xtra"},
    {"young", "yaks", "yell", "yearly"},       {"zany", "zebras", "zoom", "zealously"},
};
} // namespace

ComputerPlayer::ComputerPlayer(std::string nick, std::string user, std::string password, std::string botNick,
                               uint32_t seed, bool votesForPeople)
    : m_nick(std::move(nick)), m_user(std::move(user)), m_password(std::move(password)),
      m_botNick(std::move(botNick)), m_random(seed), m_votesForPeople(votesForPeople)
{
}

// Each acronym letter, in either case, becomes one of its four words, chosen at random. Any other
// character c becomes c followed by "x". Only the first word is capitalized, so "cd" may give
// "Crazy dogs" and "c3" may give "Cats 3x".
std::string ComputerPlayer::Phrase(const std::string& acronym, std::mt19937& random)
{
    std::string out;
    for (size_t i = 0; i < acronym.size(); ++i)
    {
        char c = acronym[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        std::string word = c >= 'A' && c <= 'Z' ? cWords[c - 'A'][random() % 4] : std::string(1, c) + "x";
        if (out.empty() && word[0] >= 'a' && word[0] <= 'z')
            word[0] = static_cast<char>(word[0] - 'a' + 'A');
        out += (out.empty() ? "" : " ") + word;
    }
    return out;
}

long ComputerPlayer::Delay(long window)
{
    // Somewhere in the middle half of the window, so that lines arrive in time.
    long low = window / 4, high = std::max(low, window * 3 / 4);
    return std::uniform_int_distribution<long>(low, high)(m_random);
}

void ComputerPlayer::Schedule(long now, long window, const std::string& text)
{
    m_pending.push_back({now + Delay(window), text});
}

// Lines from anyone but the bot nick, compared without case, are ignored. Until current_state
// arrives, only the logon lines are acted on.
void ComputerPlayer::Message(const std::string& from, const std::string& text, long now)
{
    if (!HostWords::SameIgnoringCase(from, m_botNick))
        return;
    HostWords w(text);
    long d = 0, a = 0, round = 0;
    if (w.Is(0, "logon_now"))
    {
        long code = 0;
        // The challenge code is answered with LogonChallenge::Response, sent after the quoted user
        // and password and before fixed trailing fields.
        if (w.Number(1, code))
            m_lines.push_back(
                {m_botNick, "logon \"" + m_user + "\" \"" + m_password + "\" " +
                                std::to_string(LogonChallenge::Response(static_cast<uint32_t>(code))) +
                                " 1 0 0 0 0 0"});
    }
    else if (w.Is(0, "logon_accepted"))
        m_lines.push_back({m_botNick, "start_play"});
    else if (w.Is(0, "current_state"))
        m_playing = true;
    else if (!m_playing)
        return;
    else if (w.Is(0, "start_game"))
        m_finalist = false;
    else if (w.Is(0, "start_faceoff"))
        m_finalist = w.Is(1, "faceoff_player");
    else if ((w.Is(0, "start_comp_round") || (w.Is(0, "start_faceoff_comp_round") && m_finalist)) &&
             w.Number(1, d) && w.Number(2, a) && w.Number(3, round))
    {
        // Only a plain composition round, or a faceoff round after start_faceoff named this
        // player, gets an answer. The delay itself is sent inside the answer line, and the round
        // number comes from the message.
        m_round = static_cast<int>(round);
        long delay = Delay(a);
        m_pending.push_back({now + delay, "response answer " + std::to_string(delay) + " " + m_nick + " " +
                                              std::to_string(round) + " \"" + Phrase(w.Word(4), m_random) +
                                              "\""});
    }
    else if ((w.Is(0, "start_voting_round") || (w.Is(0, "start_faceoff_voting_round") && !m_finalist)) &&
             w.Number(2, a) && w.Number(3, round))
    {
        // A voting round that this player may vote in opens the window and forgets earlier
        // authors. The list_item lines that follow collect the authors, leaving out this player's
        // own nick.
        m_round = static_cast<int>(round);
        m_answerWindow = a;
        m_authors.clear();
    }
    else if (w.Is(0, "start_voting_round") || w.Is(0, "start_faceoff_voting_round"))
        m_answerWindow = 0;
    else if (w.Is(0, "list_item") && w.Is(1, "answer") && w.Word(3) != m_nick)
        m_authors.push_back(w.Word(3));
    else if (w.Is(0, "end_list") && w.Is(1, "answer") && m_answerWindow > 0 && !m_authors.empty())
    {
        // One vote is cast per voting round. Zeroing m_answerWindow after scheduling it stops a
        // second end_list from voting again.
        std::vector<std::string> choice = m_authors;
        if (m_votesForPeople)
        {
            std::vector<std::string> people;
            // Nicks beginning with "cp" are left out when voting for people. If only such nicks
            // answered, the vote goes to any author.
            for (const std::string& nick : m_authors)
                if (nick.rfind("cp", 0) != 0)
                    people.push_back(nick);
            if (!people.empty())
                choice = people;
        }
        std::string author = choice[m_random() % choice.size()];
        // The vote is scheduled within the window given by the voting round.
        Schedule(now, m_answerWindow, "response vote " + author + " " + std::to_string(m_round));
        m_answerWindow = 0;
    }
    else if (w.Is(0, "start_categories") && w.Number(2, a) && w.Number(3, round) && w.Word(4) == m_nick)
        Schedule(now, a, "response category " + std::to_string(m_random() % 4) + " " + std::to_string(round));
    (void)d;
}

void ComputerPlayer::Tick(long now)
{
    // Every line whose time has come goes out, in the order scheduled. The difference now - at is
    // tested rather than comparing the two times directly.
    for (auto it = m_pending.begin(); it != m_pending.end();)
        if (now - it->at >= 0)
        {
            m_lines.push_back({m_botNick, it->text});
            it = m_pending.erase(it);
        }
        else
            ++it;
}

long ComputerPlayer::NextDeadline() const
{
    // LONG_MAX when nothing is pending, so a caller's min over deadlines ignores this player.
    long next = LONG_MAX;
    for (const Pending& p : m_pending)
        next = std::min(next, p.at);
    return next;
}

std::vector<HostLine> ComputerPlayer::TakeLines()
{
    std::vector<HostLine> out;
    // The swap leaves m_lines empty, so each line is handed out once.
    out.swap(m_lines);
    return out;
}
