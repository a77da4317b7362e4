// Runs a program through the shell with its streams in files of a folder of its own.
#include "ProgramRun.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

ProgramOutcome RunProgram(const std::string& path, const std::string& args, const std::string& environment)
{
    static int sRuns = 0;
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("quor_run_" + std::to_string(getpid()) + "_" + std::to_string(++sRuns));
    std::filesystem::create_directories(dir);
    // A program that ignores an option might start its real work: cut it short. One that crashes leaves no
    // core file behind.
    std::string command = "ulimit -c 0; env " + environment + " timeout -s KILL 60 " + path + " " + args +
                          " >" + (dir / "out").string() + " 2>" + (dir / "err").string() + " </dev/null";
    ProgramOutcome o;
    int raw = std::system(command.c_str());
    if (WIFSIGNALED(raw))
        o.signal = WTERMSIG(raw);
    else if (WIFEXITED(raw))
    {
        // The shell reports a program ended by signal N as 128 + N.
        int code = WEXITSTATUS(raw);
        if (code > 128 && code < 128 + 65)
            o.signal = code - 128;
        else
            o.status = code;
    }
    o.out = ReadText(dir / "out");
    o.err = ReadText(dir / "err");
    std::filesystem::remove_all(dir);
    return o;
}

bool HasLineStarting(const std::string& text, const std::string& start)
{
    size_t at = 0;
    while (at < text.size())
    {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && line.compare(first, start.size(), start) == 0)
            return true;
        at = end + 1;
    }
    return false;
}
