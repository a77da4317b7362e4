// A whole local game played through the real window: quorlocal's services (ngircd, quorweb, the host with
// fast timing, two regular rounds and computer players voting for the person), an account registered
// through the web form, and the program itself under a private Xvfb, driven by xdotool from what WinLog.log
// says. Every screen is photographed (into the build tree) and checked to be new and not blank; the run
// ends through the control panel's Exit and must leave a clean log, sound on the audio file and exit 0.
#include "QuorWebProcess.h"
#include "XvfbServer.h"
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
namespace fs = std::filesystem;

constexpr int cStepMs = 100;
// Watchdogs in 100 ms steps: a screen that follows a user's step, and one the host's timing brings.
constexpr int cSoonSteps = 300;
constexpr int cPhaseSteps = 900;

const char* const cUser = "Tester1";
const char* const cPassword = "secret12";

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Starts a program with the environment changed: each "NAME=value" set, each bare "NAME" removed.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment,
            const std::string& output, int outFd = -1)
{
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e)
    {
        std::string entry = *e;
        size_t eq = entry.find('=');
        if (eq != std::string::npos)
            vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const std::string& change : environment)
    {
        size_t eq = change.find('=');
        if (eq == std::string::npos)
            vars.erase(change);
        else
            vars[change.substr(0, eq)] = change.substr(eq + 1);
    }
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : vars)
        envStrings.push_back(name + "=" + value);
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (std::string& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0)
    {
        if (!output.empty())
        {
            if (!freopen(output.c_str(), "a", stderr))
                _exit(126);
            if (outFd < 0)
                dup2(fileno(stderr), 1);
        }
        if (outFd >= 0)
            dup2(outFd, 1);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// Runs a tool to its end and returns its standard output; status gets its exit status.
std::string RunTool(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                    int& status)
{
    int out[2];
    if (pipe(out) != 0)
        return "";
    pid_t pid = Spawn(args, environment, "", out[1]);
    close(out[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    status = -1;
    if (pid > 0)
        waitpid(pid, &status, 0);
    return text;
}

struct Window
{
    int x = 0, y = 0, width = 0, height = 0;
};

class EndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quor-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        for (const char* sub : {"/program", "/state", "/config", "/run"})
            fs::create_directories(m_folder + sub);
        m_shots = QUOR_E2E_SHOT_DIR;
        fs::remove_all(m_shots);
        fs::create_directories(m_shots);
        // A fresh program folder with the built content linked in.
        for (const char* content : {"Srf", "Music", "Voice", "Sfx", "Fonts", "Filter", "local-ads"})
            if (fs::exists(fs::path(QUOR_BUILD_DIR) / content))
                fs::create_symlink(fs::path(QUOR_BUILD_DIR) / content, m_folder + "/program/" + content);
        m_log = m_folder + "/program/WinLog.log";
        m_environment = {"XDG_STATE_HOME=" + m_folder + "/state", "XDG_CONFIG_HOME=" + m_folder + "/config",
                         "XDG_RUNTIME_DIR=" + m_folder + "/run", "QUOR_PROGRAM_DIR=" + m_folder + "/program"};
    }
    void TearDown() override
    {
        for (pid_t* pid : {&m_client, &m_local})
        {
            if (*pid <= 0)
                continue;
            kill(*pid, SIGTERM);
            for (int i = 0; i < 100 && waitpid(*pid, nullptr, WNOHANG) == 0; ++i)
                Pause(cStepMs);
            if (waitpid(*pid, nullptr, WNOHANG) == 0)
            {
                kill(*pid, SIGKILL);
                waitpid(*pid, nullptr, 0);
            }
        }
        // The logs stay beside the screenshots: the trace's times are where the host's fast timing comes
        // from.
        for (const char* log : {"/program/WinLog.log", "/client.log", "/quorlocal.log"})
        {
            std::error_code ignored;
            fs::copy_file(m_folder + log, m_shots + "/" + fs::path(log).filename().string(),
                          fs::copy_options::overwrite_existing, ignored);
        }
        if (!HasFailure())
            fs::remove_all(m_folder);
        else
            std::printf("EndToEnd: the run's folder is kept: %s\n", m_folder.c_str());
    }

    void StartServices()
    {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        m_local = Spawn({QUORLOCAL_PATH, "--services-only", "--web-port", "0", "--irc-port", "0",
                         "--host-option", "--timing", "--host-option", "fast", "--host-option", "--rounds",
                         "--host-option", "2", "--host-option", "--computers-vote-for-people"},
                        m_environment, m_folder + "/quorlocal.log", out[1]);
        close(out[1]);
        FILE* first = fdopen(out[0], "r");
        char line[256] = {};
        bool read = first && std::fgets(line, sizeof line, first);
        if (first)
            std::fclose(first);
        ASSERT_TRUE(read) << ReadFile(m_folder + "/quorlocal.log");
        unsigned web = 0, irc = 0;
        ASSERT_EQ(std::sscanf(line, "quorlocal: quorweb on 127.0.0.1:%u, ngircd on 127.0.0.1:%u", &web, &irc),
                  2)
            << line;
        m_webPort = static_cast<uint16_t>(web);
    }

    void StartClient()
    {
        std::vector<std::string> environment = m_environment;
        environment.insert(environment.end(),
                           {"DISPLAY=" + m_xvfb.Display(), "SDL_VIDEODRIVER", "SDL_AUDIODRIVER=disk",
                            "SDL_DISKAUDIOFILE=" + m_folder + "/audio.raw", "CI", "QUOR_NONINTERACTIVE",
                            // SDL's software renderer, with no GL behind its window surface either: Mesa's
                            // software GL driver, which the accelerated renderer loads under Xvfb, leaves
                            // two blocks referenced only from its own data when SDL unloads it at exit, and
                            // the leak checker reports them with no frame that a suppression could name.
                            "SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"});
        m_client = Spawn({QUORUMATIC_PATH}, environment, m_folder + "/client.log");
        ASSERT_GT(m_client, 0);
    }

    std::string Tool(const std::vector<std::string>& args)
    {
        int status = 0;
        std::string out = RunTool(args, {"DISPLAY=" + m_xvfb.Display()}, status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args[0] << " " << args[1];
        return out;
    }

    Window ShowWindow()
    {
        int status = 0;
        std::string out =
            RunTool({"/usr/bin/xdotool", "search", "--name", "Quorumatic", "getwindowgeometry", "--shell"},
                    {"DISPLAY=" + m_xvfb.Display()}, status);
        Window w;
        auto value = [&](const char* name) {
            size_t at = out.find(std::string("\n") + name + "=");
            if (out.rfind(std::string(name) + "=", 0) == 0)
                at = 0;
            else if (at != std::string::npos)
                ++at;
            return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + std::strlen(name) + 1);
        };
        w.x = value("X");
        w.y = value("Y");
        w.width = value("WIDTH");
        w.height = value("HEIGHT");
        return w;
    }

    // The show's window once it is mapped and its place and size have held for a few reads: a dialog that
    // is still being laid out moves or grows.
    Window SettledWindow(int steps)
    {
        Window last;
        int same = 0;
        for (int i = 0; i < steps; ++i)
        {
            Window w = ShowWindow();
            if (w.width > 0 && w.x == last.x && w.y == last.y && w.width == last.width &&
                w.height == last.height)
            {
                if (++same == 3)
                    return w;
            }
            else
                same = 0;
            last = w;
            Pause(cStepMs);
        }
        ADD_FAILURE() << "the window did not settle";
        return Window{};
    }

    // Clicks a point of the 640 x 480 show, wherever its window is: the game's screens fill the window,
    // the chooser sits unscaled in its middle.
    void ClickShow(int x, int y, bool scaled = true)
    {
        Window w = ShowWindow();
        ASSERT_GT(w.width, 0);
        if (scaled)
            ClickScreen(w.x + x * w.width / 640, w.y + y * w.height / 480);
        else
            ClickScreen(w.x + (w.width - 640) / 2 + x, w.y + (w.height - 480) / 2 + y);
    }
    void ClickScreen(int x, int y)
    {
        Tool({"/usr/bin/xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
        Pause(300);
    }
    // The dialog's text fields lose keystrokes sent faster than this.
    void Type(const std::string& text) { Tool({"/usr/bin/xdotool", "type", "--delay", "100", text}); }
    void Key(const std::string& key) { Tool({"/usr/bin/xdotool", "key", "--delay", "120", key}); }
    void Say(const std::string& line)
    {
        Type(line);
        Key("Return");
    }

    // Waits for the next line holding needle after the cursor and moves the cursor past it; fails the test
    // when the program ends or the watchdog runs out first.
    std::string WaitFor(const std::string& needle, int steps = cPhaseSteps)
    {
        for (int i = 0; i < steps; ++i)
        {
            std::string log = ReadFile(m_log);
            size_t at = log.find(needle, m_cursor);
            if (at != std::string::npos)
            {
                size_t begin = log.rfind('\n', at);
                begin = begin == std::string::npos ? 0 : begin + 1;
                size_t end = log.find('\n', at);
                if (end != std::string::npos)
                {
                    m_cursor = end;
                    return log.substr(begin, end - begin);
                }
            }
            if (m_client > 0 && waitpid(m_client, &m_clientStatus, WNOHANG) == m_client)
            {
                m_client = -1;
                ADD_FAILURE() << "the program ended while waiting for \"" << needle << "\"";
                return "";
            }
            Pause(cStepMs);
        }
        ADD_FAILURE() << "no \"" << needle << "\" in WinLog.log";
        return "";
    }

    // Whether needle comes after the cursor within a few steps; moves the cursor past it when it does.
    bool Seen(const std::string& needle, int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            std::string log = ReadFile(m_log);
            size_t at = log.find(needle, m_cursor);
            if (at != std::string::npos && log.find('\n', at) != std::string::npos)
            {
                m_cursor = log.find('\n', at);
                return true;
            }
            Pause(cStepMs);
        }
        return false;
    }

    // Waits for whichever of the needles comes first after the cursor; returns its index, -1 on failure.
    int WaitForAny(const std::vector<std::string>& needles, int steps = cPhaseSteps)
    {
        for (int i = 0; i < steps; ++i)
        {
            std::string log = ReadFile(m_log);
            size_t first = std::string::npos;
            int which = -1;
            for (size_t n = 0; n < needles.size(); ++n)
            {
                size_t at = log.find(needles[n], m_cursor);
                if (at < first && log.find('\n', at) != std::string::npos)
                    first = at, which = static_cast<int>(n);
            }
            if (which >= 0)
            {
                m_cursor = log.find('\n', first);
                return which;
            }
            if (m_client > 0 && waitpid(m_client, &m_clientStatus, WNOHANG) == m_client)
            {
                m_client = -1;
                ADD_FAILURE() << "the program ended while waiting for \"" << needles[0] << "\"";
                return -1;
            }
            Pause(cStepMs);
        }
        ADD_FAILURE() << "no \"" << needles[0] << "\" nor the others in WinLog.log";
        return -1;
    }

    // Photographs the show's window a settle time after its screen started; fails on a picture equal to
    // the one before or of almost one colour. A screen that fades in gets a few more tries, 500 ms apart.
    void Shot(const std::string& name, int settleMs = 1500)
    {
        Pause(settleMs);
        char number[8];
        std::snprintf(number, sizeof number, "%02d-", ++m_shotCount);
        std::string png = m_shots + "/" + number + name + ".png";
        std::string raw;
        size_t most = 0;
        for (int attempt = 0; attempt < 12; ++attempt)
        {
            if (attempt)
                Pause(500);
            Window w = ShowWindow();
            ASSERT_GT(w.width, 0) << name;
            std::string grab = m_xvfb.Display() + "+" + std::to_string(w.x) + "," + std::to_string(w.y);
            raw = Tool({"/usr/bin/ffmpeg",
                        "-loglevel",
                        "error",
                        "-y",
                        "-f",
                        "x11grab",
                        "-video_size",
                        std::to_string(w.width) + "x" + std::to_string(w.height),
                        "-i",
                        grab,
                        "-frames:v",
                        "1",
                        png,
                        "-frames:v",
                        "1",
                        "-f",
                        "rawvideo",
                        "-pix_fmt",
                        "rgb24",
                        "pipe:1"});
            ASSERT_EQ(raw.size(), static_cast<size_t>(w.width) * w.height * 3) << name;
            std::map<uint32_t, size_t> colours;
            for (size_t i = 0; i + 2 < raw.size(); i += 3)
                ++colours[(uint8_t(raw[i]) << 16) | (uint8_t(raw[i + 1]) << 8) | uint8_t(raw[i + 2])];
            most = 0;
            for (const auto& [colour, count] : colours)
                most = std::max(most, count);
            if (raw != m_lastPicture && most < raw.size() / 3 * 97 / 100)
                break;
        }
        EXPECT_NE(raw, m_lastPicture) << name << " shows the same picture as the screen before";
        EXPECT_LT(most, raw.size() / 3 * 97 / 100) << name << " is almost one colour";
        m_lastPicture = std::move(raw);
    }

    // The words of the host's line that follow its command word.
    static std::vector<std::string> Words(const std::string& line, const std::string& command)
    {
        std::vector<std::string> words;
        size_t at = line.find(command);
        if (at == std::string::npos)
            return words;
        std::istringstream in(line.substr(at + command.size()));
        for (std::string w; in >> w;)
            words.push_back(w);
        return words;
    }

    // An answer for the acronym from a small word list, one word a letter.
    static std::string Answer(const std::string& acronym)
    {
        static const char* const cWords[26] = {
            "apples", "bring",  "cheerful", "dancing", "eagles", "funny",      "giant",  "happy", "ideas",
            "jolly",  "kites",  "lovely",   "many",    "never",  "often",      "purple", "quiet", "rabbits",
            "sing",   "tigers", "under",    "very",    "wild",   "xylophones", "yellow", "zebras"};
        std::string answer;
        for (char c : acronym)
        {
            if (c < 'A' || c > 'Z')
                continue;
            if (!answer.empty())
                answer += ' ';
            answer += cWords[c - 'A'];
        }
        return answer;
    }

    std::string m_folder;
    std::string m_shots;
    std::string m_log;
    std::vector<std::string> m_environment;
    XvfbServer m_xvfb{1024, 768};
    pid_t m_local = -1;
    pid_t m_client = -1;
    int m_clientStatus = -1;
    uint16_t m_webPort = 0;
    size_t m_cursor = 0;
    int m_shotCount = 0;
    std::string m_lastPicture;
};

TEST_F(EndToEnd, APersonPlaysAWholeGameAgainstComputerPlayers)
{
    ASSERT_TRUE(m_xvfb.IsRunning());
    ASSERT_NO_FATAL_FAILURE(StartServices());
    QuorWebProcess web("", "");
    web.UsePort(m_webPort);
    ASSERT_EQ(web.Post("/cgi/register", std::string("Name=") + cUser + "&Password=" + cPassword +
                                            "&Email=tester%40example.org"),
              "Result=0");
    ASSERT_NO_FATAL_FAILURE(StartClient());

    // The logon dialog: each field is clicked, as Tab does not move between them.
    ASSERT_NE(WaitFor("LogonClient: Startup done.", cSoonSteps), "");
    Window dialog = SettledWindow(cSoonSteps);
    ASSERT_GT(dialog.width, 0);
    int cx = dialog.x + dialog.width / 2, cy = dialog.y + dialog.height / 2;
    ClickScreen(cx - 17, cy + 15);
    Type(cUser);
    ClickScreen(cx - 17, cy + 45);
    Type(cPassword);
    ClickScreen(cx - 155, cy + 113);

    ASSERT_NE(WaitFor("ChooseGameRoomUI: Startup.", cSoonSteps), "");
    ASSERT_NO_FATAL_FAILURE(Shot("chooser"));
    // "Choose a Room for Me" is the default; "Continue »".
    ClickShow(558, 456, false);
    ASSERT_NE(WaitFor("InstructionsUI: Startup.", cSoonSteps), "");
    ASSERT_NO_FATAL_FAILURE(Shot("instructions"));
    Key("space");
    ASSERT_NE(WaitFor("SponsorAdUI: Startup.", cSoonSteps), "");
    ASSERT_NO_FATAL_FAILURE(Shot("sponsor-ad", 3000));
    ASSERT_NE(WaitFor("JoviumUI: Startup."), "");
    ASSERT_NO_FATAL_FAILURE(Shot("splash"));
    ASSERT_NE(WaitFor("IntroductionUI: Startup"), "");
    ASSERT_NO_FATAL_FAILURE(Shot("introduction"));
    Key("space");
    // With the computer players already there the game may start at once, without the waiting screen.
    int first = WaitForAny({"WaitingToPlayUI: Startup done", "StartingGameUI: Startup"});
    ASSERT_GE(first, 0);
    bool waited = first == 0;
    if (waited)
    {
        ASSERT_NO_FATAL_FAILURE(Shot("waiting", 500));
        ASSERT_NE(WaitFor("StartingGameUI: Startup"), "");
    }
    ASSERT_NO_FATAL_FAILURE(Shot("starting"));

    for (int round = 1; round <= 2; ++round)
    {
        std::string start = WaitFor(":start_comp_round ");
        std::vector<std::string> words = Words(start, ":start_comp_round ");
        ASSERT_GE(words.size(), 4u) << start;
        ASSERT_NE(WaitFor("CompositionUI: Startup ("), "");
        // Typing goes into the answer field once it is enabled and holds the focus.
        ASSERT_NE(WaitFor("EditControl: Enabled."), "");
        ASSERT_NE(WaitFor("CompositionUI: Got keyboard focus.", cSoonSteps), "");
        Say(Answer(words[3]));
        ASSERT_NE(WaitFor(":response answer ", cSoonSteps), "");
        ASSERT_NO_FATAL_FAILURE(Shot("composition-" + std::to_string(round), 500));

        ASSERT_NE(WaitFor("VotingUI: Startup ("), "");
        ASSERT_NE(WaitFor("TimerControl: Startup"), "");
        // Votes are chat commands: the chat box's input line is clicked for the keyboard. One of the two is
        // the person's own answer, which does not count; the other does. Votes open once the board is
        // filled; keystrokes lost to a busy moment are typed again.
        ASSERT_NE(WaitFor("VotingUI: Votes open.", cSoonSteps), "");
        bool voted = false;
        for (int attempt = 0; attempt < 4 && !voted; ++attempt)
        {
            ClickShow(240, 418);
            Say("/v 1");
            Say("/v 2");
            voted = Seen(":response vote ", 20);
        }
        ASSERT_TRUE(voted) << "the vote was not sent";
        ASSERT_NO_FATAL_FAILURE(Shot("voting-" + std::to_string(round), 500));
        // The board shows the votes once the scores' host phrase has played.
        ASSERT_NE(WaitFor(":start_scores "), "");
        ASSERT_NE(WaitFor("Display: reveal", cSoonSteps), "");
        ASSERT_NO_FATAL_FAILURE(Shot("scores-" + std::to_string(round), 2000));
        if (round == 1)
        {
            ASSERT_NE(WaitFor("CategoriesUI: Startup."), "");
            ASSERT_NO_FATAL_FAILURE(Shot("categories"));
            ClickShow(320, 158);
            ASSERT_NE(WaitFor(":response category 0 ", cSoonSteps), "") << "the top row's click was not sent";
        }
    }

    // The computer players voted for the person, who is one of the two finalists.
    ASSERT_NE(WaitFor(":start_faceoff "), "");
    ASSERT_NE(WaitFor("FaceoffSegueUI: Startup."), "");
    ASSERT_NO_FATAL_FAILURE(Shot("segue"));
    ASSERT_NE(WaitFor("FaceoffRulesUI: Startup."), "");
    ASSERT_NO_FATAL_FAILURE(Shot("rules"));
    for (int round = 1; round <= 3; ++round)
    {
        std::string start = WaitFor(":start_faceoff_comp_round ");
        std::vector<std::string> words = Words(start, ":start_faceoff_comp_round ");
        ASSERT_GE(words.size(), 4u) << start;
        ASSERT_NE(WaitFor("CompositionUI: Startup ("), "");
        // Typing goes into the answer field once it is enabled and holds the focus.
        ASSERT_NE(WaitFor("EditControl: Enabled."), "");
        ASSERT_NE(WaitFor("CompositionUI: Got keyboard focus.", cSoonSteps), "");
        Say(Answer(words[3]));
        ASSERT_NE(WaitFor(":response answer ", cSoonSteps), "");
        ASSERT_NO_FATAL_FAILURE(Shot("faceoff-composition-" + std::to_string(round), 500));
        ASSERT_NE(WaitFor("FaceoffVotingUI: Startup complete"), "");
        ASSERT_NO_FATAL_FAILURE(Shot("faceoff-voting-" + std::to_string(round)));
    }
    ASSERT_NE(WaitFor("FaceoffSummaryUI: Startup"), "");
    ASSERT_NO_FATAL_FAILURE(Shot("summary", 3000));
    ASSERT_NE(WaitFor("AdsUI: Startup."), "");
    // The break plays the host's ads: the first one's picture is up once its jingle has started (about
    // 1.5 s here) and its wipe has run.
    ASSERT_NE(WaitFor("AdsUI: Playing Ad file name = "), "");
    ASSERT_NO_FATAL_FAILURE(Shot("ads", 3000));

    // The next game: a line in the chat box, then the control panel, Resume, and Exit.
    int next = WaitForAny({"WaitingToPlayUI: Startup done", "StartingGameUI: Startup"});
    ASSERT_GE(next, 0);
    if (next == 0 && !waited)
    {
        ASSERT_NO_FATAL_FAILURE(Shot("waiting", 500));
    }
    bool chatted = false;
    for (int attempt = 0; attempt < 3 && !chatted; ++attempt)
    {
        ClickShow(240, 418);
        Say("good game everyone");
        chatted = Seen(":chat \"good game everyone\"", 50);
    }
    ASSERT_TRUE(chatted) << "the chat line was not sent";
    ASSERT_NO_FATAL_FAILURE(Shot("chat", 1000));
    // The panel takes keys once it is up.
    Key("Escape");
    ASSERT_NE(WaitFor("ControlPanelUI: Startup done.", cSoonSteps), "");
    ASSERT_NO_FATAL_FAILURE(Shot("control-panel"));
    Key("r");
    ASSERT_NE(WaitFor("ControlPanelUI: Shutdown", cSoonSteps), "");
    Key("Escape");
    ASSERT_NE(WaitFor("ControlPanelUI: Startup done.", cSoonSteps), "");
    Key("x");
    for (int i = 0; i < cSoonSteps && m_client > 0; ++i)
    {
        if (waitpid(m_client, &m_clientStatus, WNOHANG) == m_client)
            m_client = -1;
        else
            Pause(cStepMs);
    }
    ASSERT_EQ(m_client, -1) << "the program did not end after Exit";
    EXPECT_TRUE(WIFEXITED(m_clientStatus) && WEXITSTATUS(m_clientStatus) == 0)
        << "status " << m_clientStatus << "\n"
        << ReadFile(m_folder + "/client.log");

    // What the run left behind: a clean trace log and sound on the audio device.
    std::string log = ReadFile(m_log);
    const char* const cAllowedErrors[] = {
        // The registry of a copy that no installer set up.
        "ERROR: Installer Origin ID not found in registry.",
        // What ngircd sends to a client that QUITs, and the line queue's word on it.
        "ERROR :Closing connection",
        "ERROR: xIRCQueue::DigestRcvdMessage() couldn't digest message.",
    };
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
    {
        EXPECT_EQ(line.find(" is NOT TRUE"), std::string::npos) << line;
        EXPECT_EQ(line.find("Assertion Failed"), std::string::npos) << line;
        EXPECT_EQ(line.find("SIMUTALE"), std::string::npos) << line;
        EXPECT_EQ(line.find("Resource not found"), std::string::npos) << line;
        EXPECT_EQ(line.find("Undeleted "), std::string::npos) << line;
        if (line.find("ERROR") == std::string::npos)
            continue;
        bool allowed = std::any_of(std::begin(cAllowedErrors), std::end(cAllowedErrors),
                                   [&](const char* a) { return line.find(a) != std::string::npos; });
        EXPECT_TRUE(allowed) << line;
    }
    std::string audio = ReadFile(m_folder + "/audio.raw");
    EXPECT_TRUE(std::any_of(audio.begin(), audio.end(), [](char c) { return c != 0; }))
        << "the audio device got only silence (" << audio.size() << " bytes)";
    std::printf("EndToEnd: screenshots in %s\n", m_shots.c_str());
}
} // namespace
