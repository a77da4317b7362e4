// The site quorweb serves for the local run, written at each start: the dispatch file naming quorweb and
// ngircd on loopback, the update script (for now only the ad folder: there is no content to offer yet),
// and the page shown after a registration.
#pragma once
#include <cstdint>
#include <string>

class LocalSite
{
public:
    static constexpr const char* cDispatchPath = "quorumatic/dispatch/client/Dispatch.ini";
    static constexpr const char* cScriptPath = "quorumatic/update/UpdateScript.ini";
    static constexpr const char* cWelcomePath = "quorumatic/welcome.html";
    static constexpr const char* cAdFolder = "quorumatic/ads";

    uint16_t webPort = 0;
    uint16_t ircPort = 0;
    std::string listChannel;
    std::string listBot;

    // Writes the three files below folder; false with error when one cannot be written.
    bool Write(const std::string& folder, std::string& error) const;
    std::string DispatchText() const;
    std::string ScriptText() const;
};
