// The site quorweb serves for the local run, written at each start: the dispatch file naming quorweb and
// ngircd (on loopback unless another address is served), the update script (the ad folder and an entry per
// published content file), and the page shown after a registration.
#pragma once
#include "ContentPublisher.h"
#include <cstdint>
#include <string>
#include <vector>

class LocalSite
{
public:
    static constexpr const char* cDispatchPath = "quorumatic/dispatch/client/Dispatch.ini";
    static constexpr const char* cScriptPath = "quorumatic/update/UpdateScript.ini";
    static constexpr const char* cWelcomePath = "quorumatic/welcome.html";
    static constexpr const char* cAdFolder = "quorumatic/ads";
    // The account forms the dispatch file names; quorweb answers them at "/" + name.
    static constexpr const char* cRegisterCGI = "cgi/register";
    static constexpr const char* cValidateCGI = "cgi/validate";
    static constexpr const char* cChangeCGI = "cgi/change";

    // The address the dispatch file names for quorweb and ngircd.
    std::string serverAddress = "127.0.0.1";
    uint16_t webPort = 0;
    uint16_t ircPort = 0;
    // The TLS ports, marked in the dispatch file's [TLS] section (0: none); with tlsOnly the servers are
    // named by them alone, as other machines reach nothing else.
    uint16_t webTlsPort = 0;
    uint16_t ircTlsPort = 0;
    bool tlsOnly = false;
    std::string listChannel;
    std::string listBot;
    // The published content files the script offers.
    std::vector<ContentEntry> content;

    // Writes the three files below folder; false with error when one cannot be written.
    bool Write(const std::string& folder, std::string& error) const;
    std::string DispatchText() const;
    std::string ScriptText() const;

    // Writes text to path (its folders made), beside and renamed so that quorweb never serves half a file.
    static bool WriteFile(const std::string& path, const std::string& text, std::string& error);
};
