// Fuzz target: a game host's status file as quorweb reads it. A file that parses writes back to text that
// parses to the same rooms; the pages made from it never carry a raw '<' in the JSON.
#include "HostStatus.h"
#include "StatusPage.h"
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HostStatus status;
    std::string error;
    if (!HostStatus::Parse(std::string(reinterpret_cast<const char*>(data), size), status, error))
        return 0;
    HostStatus again;
    if (!HostStatus::Parse(status.Text(), again, error) || again.Text() != status.Text())
        std::abort();
    StatusPage::Host host{true, status};
    if (StatusPage::Json({host}, 0).find('<') != std::string::npos)
        std::abort();
    (void)StatusPage::Html({host}, 0);
    return 0;
}
