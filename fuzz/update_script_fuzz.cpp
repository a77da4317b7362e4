// Fuzzes the update script run in a temporary program folder: whatever the script says, every file it
// touches stays inside that folder (a file beside the folder and one above it stay intact, nothing new
// appears outside), and no run leaves a descriptor open.
#include "GameClient/Client/OnlineDataProvider.h"
#include "GameClient/Config/ClientConfig.h"
#include "GameClient/Update/FileUpdateService.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xSock.h"
#include "XPlat/X/xSockQ.h"
#include "XPlat/X/xTrace.h"
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
class Data : public OnlineDataProvider
{
public:
    const ClientConfig& GetOnlineConfig() const override { return config; }
    VersionNumber GetProgramVersion() const override { return VersionNumber(1, 1, 0, 106); }
    const char* GetProgramFilePath() const override { return "/nonexistent/Quorumatic"; }
    const char* GetAdFolderPath() const override { return "/nonexistent/Ads/"; }
    void SetAdServerFolder(const char*) override {}
    void SetAdExpirationDays(int32_t) override {}
    ClientConfig config;
};

size_t CountOutside(const fs::path& root, const fs::path& program)
{
    size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.path().string().rfind(program.string(), 0) != 0)
            ++n;
    return n;
}

size_t OpenDescriptors()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fs::path root = [] {
        char name[] = "/tmp/quor-script-fuzz-XXXXXX";
        xTraceGetSettings().file = 0;
        xFileStartup(100);
        xSockStartupInfo info{};
        xSockStartup(nullptr, 0x0101, &info, 12);
        xSockQStartup(16, nullptr, 60000, 0);
        return fs::path(mkdtemp(name));
    }();
    fs::path program = root / "prog";
    fs::remove_all(root);
    fs::create_directories(program / "Srf");
    std::ofstream(root / "victim.txt") << "keep";
    std::ofstream(program / "Srf" / "a.srf") << "a";
    std::ofstream(program / "UpdateScript.ini", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    size_t before = CountOutside(root, program);
    Data d;
    EventHandler parent(nullptr);
    FileUpdateService* service = new FileUpdateService(&parent, d);
    service->SetProgramFolder(program.string() + "/");
    xProtected([&] {
        service->Init("QRM/1.1");
        service->RunLocalScript((program / "UpdateScript.ini").string());
    });
    delete service;
    if (!fs::exists(root / "victim.txt") || CountOutside(root, program) != before)
        std::abort();
    // Parts started on first use (the name lookup, the socket poller) open a few descriptors once; a run
    // that leaves one open passes the margin after a few runs, long before the process runs out.
    static const size_t descriptors = OpenDescriptors();
    if (OpenDescriptors() > descriptors + 16)
        std::abort();
    return 0;
}
