// espeak-ng through posix_spawnp with its output on a pipe; see the header.
#include "EspeakProcess.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The child gets this process's environment, and posix_spawnp searches PATH for the program.
extern char** environ;

namespace
{
// Bounds what a runaway child can make us hold: the longest host line is a few seconds of audio.
constexpr size_t cMaxOutput = 16u << 20;
} // namespace

bool EspeakProcess::Run(const std::vector<std::string>& args, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the child except for the copy that dup2 makes on
    // its standard output.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
    {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    // Standard error and input go to /dev/null, so the child cannot write over our output or wait
    // on our terminal.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our write end must close now: while any copy of it stays open, the reads below never see end
    // of file.
    close(pipeFds[1]);
    if (rc != 0)
    {
        close(pipeFds[0]);
        error = std::string("cannot run ") + args[0] + ": " + std::strerror(rc);
        return false;
    }
    uint8_t buffer[65536];
    bool tooLong = false;
    for (;;)
    {
        ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Reading stops at the limit; closing the read end then makes the child's later writes
        // fail, so the waitpid below does not wait forever.
        if (out.size() + static_cast<size_t>(n) > cMaxOutput)
        {
            tooLong = true;
            break;
        }
        out.insert(out.end(), buffer, buffer + n);
    }
    close(pipeFds[0]);
    int status = 0;
    // The child is reaped on every path after a successful spawn, retrying when a signal
    // interrupts the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (tooLong)
    {
        error = args[0] + " wrote more than " + std::to_string(cMaxOutput) + " bytes";
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        error = args[0] + " failed (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

bool EspeakProcess::Speak(const std::string& text, std::vector<uint8_t>& wave, std::string& error)
{
    // "--" ends the options, so a line beginning with "-" is spoken and not taken as one.
    std::vector<std::string> args = {
        "espeak-ng", "-v", cVoice, "-s", std::to_string(cSpeed), "-p", std::to_string(cPitch),
        "--stdout",  "--", text};
    if (!Run(args, wave, error))
        return false;
    // A clean exit with no output is still an error, since there is no wave to use.
    if (wave.empty())
    {
        error = "espeak-ng wrote nothing for \"" + text + "\"";
        return false;
    }
    return true;
}

std::string EspeakProcess::Version()
{
    std::vector<uint8_t> out;
    std::string error;
    if (!Run({"espeak-ng", "--version"}, out, error))
        return "";
    std::string text(out.begin(), out.end());
    // Up to the first newline, or the whole output when there is none.
    return text.substr(0, text.find('\n'));
}
