// Launch recording for tests.
#include "LaunchRecorder.h"

bool RecordLaunch(const char* program, const char* const* argv, void* log)
{
    std::vector<std::string> call{program};
    // argv[0] is skipped and program stands in its place. argv must end with a null pointer.
    for (const char* const* a = argv + 1; *a; ++a)
        call.emplace_back(*a);
    static_cast<LaunchLog*>(log)->push_back(call);
    return true;
}
