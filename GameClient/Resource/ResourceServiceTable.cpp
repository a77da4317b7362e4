// The resources registered at start-up: the program's companion files, the SRF files, and the resources
// inside them that other parts refer to by handle. Handles are positions, so the order matters.
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Resource/StandardResourceTable.h"
#include <string>

void ResourceService::RegisterStandardResources()
{
    AddResource("QuorUpd", cResTypeFile, "QuorUpd");
    AddResource("Quor____.ttf", cResTypeFile, "Fonts\\Quor____.ttf");
    AddResource("Quorsb__.ttf", cResTypeFile, "Fonts\\Quorsb__.ttf");
    for (const StandardResourceTable::SrfFile& file : StandardResourceTable::SrfFiles())
        AddResource(file.name, cResTypeSrfFile, (std::string(file.folder) + "\\" + file.name).c_str());
    for (const StandardResourceTable::Child& child : StandardResourceTable::Children())
        AddChildResource(child.id, child.type, FindResource(child.file, cResTypeSrfFile));
}
