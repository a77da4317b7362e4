// Everything the game client reads about itself and its configuration at start-up, in the order it is
// read: version record, version number, Quor.ini, user agent, ad folder, start-up banner.
#pragma once
#include "GameClient/Config/ClientConfig.h"
#include "GameClient/Config/ProgramIdentity.h"
#include <string>

class ClientSettings
{
public:
    // firstArgument is the program's first command-line argument (nullptr when none); programFolder and
    // programPath default to the platform's. Raises 7 when the ad folder cannot be set up.
    void Load(const char* firstArgument, const char* programFolder = nullptr,
              const char* programPath = nullptr);

    const ProgramIdentity& Identity() const { return m_identity; }
    const ClientConfig& Config() const { return m_config; }
    const std::string& AdFolder() const { return m_adFolder; }

private:
    ProgramIdentity m_identity;
    ClientConfig m_config;
    std::string m_adFolder;
};
