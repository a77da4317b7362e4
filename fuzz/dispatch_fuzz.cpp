// Fuzzes Dispatch.ini into the dispatch record: any file reads without a crash, and whatever is read fits
// the record's fields (at most 10 servers of each kind, hosts within 99 characters, the IRC name and
// password within 63 and 65, the TLS ports real and each listed once).
#include "GameClient/Config/ClientConfig.h"
#include "GameClient/Dispatch/DispatchFile.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string path = [] {
        char name[] = "/tmp/quor-dispatch-fuzz-XXXXXX";
        int fd = mkstemp(name);
        close(fd);
        xTraceGetSettings().file = 0;
        return std::string(name);
    }();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    ClientConfig overrides;
    DispatchInfo info;
    bool ok = DispatchFile::Read(path.c_str(), "QRM", VersionNumber(1, 0, 0, VersionNumber::cNone), overrides,
                                 info);
    if (info.m_registrationServerCount > DispatchInfo::cMaxServers ||
        info.m_contentServerCount > DispatchInfo::cMaxServers ||
        info.m_gameListServerCount > DispatchInfo::cMaxServers)
        std::abort();
    for (int i = 0; i < info.m_contentServerCount; ++i)
        if (info.m_contentServers[i].m_hostName.size() > 99 || info.m_contentServers[i].m_port < 0 ||
            info.m_contentServers[i].m_port > 65535)
            std::abort();
    for (int i = 0; i < info.m_gameListServerCount; ++i)
        if (info.m_gameListServers[i].m_serverName.size() > 63 ||
            info.m_gameListServers[i].m_serverPassword.size() > 65)
            std::abort();
    if (ok && (info.m_showID != "QRM" || info.m_gameListServerCount < 1))
        std::abort();
    // The ports marked TLS are real ports, each once.
    for (const std::vector<uint16_t>* ports : {&info.m_tlsIrcPorts, &info.m_tlsHttpPorts})
        for (size_t i = 0; i < ports->size(); ++i)
            if ((*ports)[i] == 0 || std::find(ports->begin() + static_cast<long>(i) + 1, ports->end(),
                                              (*ports)[i]) != ports->end())
                std::abort();
    return 0;
}
