#include "SkeletonArt.h"
#include "ArtSkeleton.h"
#include "GameClient/Animate/ArtContract.h"
#include "GameClient/Resource/ResourceService.h"
#include "SrfTestFolder.h"
#include "XPlat/X/xExcept.h"
#include <algorithm>
#include <map>
#include <memory>

std::string SkeletonArt::FileOf(int32_t art)
{
    // The service is a single instance: use the test's own, or a short-lived one for the look-up.
    std::unique_ptr<ResourceService> own;
    ResourceService* service = ResourceService::Get();
    if (!service)
    {
        own = std::make_unique<ResourceService>(nullptr);
        service = own.get();
    }
    std::string path;
    xProtected([&] {
        const ResourceHandle handle = service->FindResource(ResourceService::IdToName(art).c_str(), "off4");
        // Art the table does not name (an ad's own art) has no file.
        if (handle != cResNone)
            path = service->GetPath(service->GetParent(handle));
    });
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::vector<std::string> SkeletonArt::Put(const SrfTestFolder& folder, int layout)
{
    std::map<std::string, std::vector<int32_t>> byFile;
    for (int32_t art : ArtContract::Arts())
    {
        const std::string file = FileOf(art);
        if (!file.empty())
            byFile[file].push_back(art);
    }
    std::vector<std::string> written;
    for (const auto& [file, arts] : byFile)
    {
        folder.Put(file, ArtSkeleton::BuildSrf(arts, layout));
        written.push_back(file);
    }
    return written;
}
