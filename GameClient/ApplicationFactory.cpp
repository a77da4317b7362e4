// The application object the main loop creates (the game client with the product's children) and the
// program's version text.
#include "GameClient/Client/GameClient.h"
#include "GameClient/Client/ProductChildFactory.h"
#include "GameClient/Config/ProgramIdentity.h"
#include "XPlat/X/xModule.h"

xApplication* xCreateApplication()
{
    static ProductChildFactory factory;
    return GameClient::Create(factory);
}

std::string xProgramVersionText()
{
    ProgramIdentity identity;
    if (!identity.ReadVersion(xGetExecutablePath()))
        return "Quorumatic (no version record)\n";
    std::string text = std::string("Quorumatic ") + identity.Version().Format() + "\n";
    for (const char* line : {identity.Description(), identity.Comments(), identity.SpecialBuild()})
        if (line[0])
            text += std::string(line) + "\n";
    return text;
}
