// QuorUpd, the updater: waits until the client has ended, puts downloaded replacements in place of the
// program's files and starts the program again in its folder.
// Usage: QuorUpd [--wait-seconds N] [--public-key HEX] PROGRAM [FILE DOWNLOAD]...
// Every FILE and DOWNLOAD must lie inside the program's folder, every DOWNLOAD end with ".upd" and carry
// a valid signature in DOWNLOAD.sig (the build's key, or the one given); a protected FILE (a program,
// library, executable or settings file) takes only its own download, FILE.upd, so that a signed file
// cannot be put in another's place. All pairs are checked before anything moves. A replaced file keeps its
// mode. After a failed check or move the program is not started again, so an update can never loop. No
// network, no shell, no other file: the only file written besides the replacements is "QuorUpd.log" in the
// program's folder.
#include "GameClient/Update/ProtectedFile.h"
#include "ToolOptions.h"
#include "XPlat/Linux/xInstanceLock.h"
#include "XPlat/X/xLaunch.h"
#include "XPlat/X/xSignature.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
FILE* sLog = nullptr;

void Log(const std::string& text)
{
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    if (sLog)
    {
        std::fprintf(sLog, "%s QuorUpd: %s\n", stamp, text.c_str());
        std::fflush(sLog);
    }
}

// The canonical form of path when it names something inside folder (not the folder itself).
bool Inside(const fs::path& folder, const std::string& path, fs::path& canonical)
{
    std::error_code ec;
    canonical = fs::weakly_canonical(fs::path(path), ec);
    if (ec)
        return false;
    std::string f = folder.string() + "/";
    return canonical.string().rfind(f, 0) == 0 && canonical.string().size() > f.size();
}

bool Executable(const fs::path& program)
{
    std::error_code ec;
    fs::file_status s = fs::status(program, ec);
    return !ec && fs::is_regular_file(s) && (s.permissions() & fs::perms::owner_exec) != fs::perms::none;
}
} // namespace

namespace
{
const char cUsage[] = "usage: QuorUpd [--wait-seconds N] [--public-key HEX] PROGRAM [FILE DOWNLOAD]...\n";
}

int main(int argc, char** argv)
{
    if (int answer = ToolAnswerStandardOption(argc, argv, "QuorUpd", cUsage); answer >= 0)
        return answer;
    int first = 1;
    long waitSeconds = 60;
    uint8_t givenKey[cSignatureKeyBytes];
    const uint8_t* key = xSignatureKey();
    while (first + 1 < argc && std::string(argv[first]).rfind("--", 0) == 0)
    {
        std::string option = argv[first];
        if (option == "--wait-seconds")
            waitSeconds = std::strtol(argv[first + 1], nullptr, 10);
        else if (option == "--public-key" && xSignatureKeyFromHex(argv[first + 1], givenKey))
            key = givenKey;
        else
            return ToolUsageError("QuorUpd", cUsage, ("unknown or bad option " + option).c_str());
        first += 2;
    }
    if (argc - first < 1 || (argc - first - 1) % 2 != 0 || std::string(argv[first]).rfind("--", 0) == 0)
        return ToolUsageError("QuorUpd", cUsage);
    std::error_code ec;
    fs::path program = fs::weakly_canonical(fs::path(argv[first]), ec);
    if (ec || !program.has_parent_path())
        return 2;
    fs::path folder = program.parent_path();
    sLog = std::fopen((folder / "QuorUpd.log").c_str(), "a");
    Log("started for " + program.string());

    // The client holds its instance lock until it has ended.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
    while (!xAcquireInstanceLock(program.c_str()))
    {
        if (std::chrono::steady_clock::now() >= giveUp)
        {
            Log("the program did not end within " + std::to_string(waitSeconds) + " s; nothing was moved.");
            return 3;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    if (!Executable(program))
    {
        Log("\"" + program.string() + "\" is not an executable file; nothing was moved.");
        return 4;
    }
    struct Move
    {
        fs::path target;
        fs::path source;
    };
    std::vector<Move> moves;
    for (int i = first + 1; i + 1 < argc; i += 2)
    {
        Move m;
        if (!Inside(folder, argv[i], m.target) || !Inside(folder, argv[i + 1], m.source))
        {
            Log(std::string("\"") + argv[i] + "\" or \"" + argv[i + 1] + "\" lies outside " +
                folder.string() + "; nothing was moved.");
            return 4;
        }
        if (m.source.extension() != ".upd" || !fs::is_regular_file(m.source, ec))
        {
            Log("\"" + m.source.string() + "\" is not a downloaded replacement; nothing was moved.");
            return 4;
        }
        if (IsProtectedFile(m.target.string(), folder.string()) &&
            m.source.string() != m.target.string() + ".upd")
        {
            Log("\"" + m.target.string() + "\" is protected and \"" + m.source.string() +
                "\" is not its download; nothing was moved.");
            return 4;
        }
        std::string signature = m.source.string() + ".sig";
        if (!xSignatureVerifyFile(m.source.c_str(), signature.c_str(), m.target.c_str(), key))
        {
            Log("\"" + m.source.string() + "\" does not carry a valid signature; nothing was moved.");
            return 4;
        }
        if (fs::exists(m.target, ec) && !fs::is_regular_file(m.target, ec))
        {
            Log("\"" + m.target.string() + "\" is not a file; nothing was moved.");
            return 4;
        }
        moves.push_back(m);
    }
    for (const Move& m : moves)
    {
        fs::perms mode = fs::exists(m.target, ec) ? fs::status(m.target, ec).permissions()
                                                  : fs::perms::owner_read | fs::perms::owner_write;
        fs::rename(m.source, m.target, ec);
        if (ec)
        {
            Log("moving \"" + m.source.string() + "\" failed: " + ec.message() +
                "; the program is not restarted.");
            return 5;
        }
        fs::permissions(m.target, mode, ec);
        fs::remove(m.source.string() + ".sig", ec);
        Log("replaced \"" + m.target.string() + "\"");
    }
    xReleaseInstanceLock();
    fs::current_path(folder, ec);
    const char* const noArguments[] = {nullptr};
    if (!xLaunchDetached(program.c_str(), noArguments))
    {
        Log("starting \"" + program.string() + "\" failed.");
        return 6;
    }
    Log("restarted \"" + program.string() + "\"");
    return 0;
}
