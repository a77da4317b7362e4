// Reads a downloaded Dispatch.ini into the dispatch record: checks that it is the required version of this
// show's file, reads the servers (at most 10 of each kind) and applies the configuration's IRC overrides to
// the first game list server. Values too long for their fields, or ports outside 0-65535, count as
// missing. Every report goes to the trace log.
#pragma once
#include "GameClient/Client/DispatchInfo.h"

struct ClientConfig;

class DispatchFile
{
public:
    static constexpr const char* cMissing = "_eRrOr_";
    static constexpr size_t cValueBytes = 513;
    static constexpr size_t cMaxHostLength = 99;
    static constexpr size_t cMaxTextLength = 255;
    static constexpr size_t cMaxIrcServerName = 63;
    static constexpr size_t cMaxIrcServerPassword = 65;

    // True when the file is this show's file of the required version with at least one server of each
    // kind; the record is rebuilt either way. The file itself is left alone.
    static bool Read(const char* path, const char* expectedShowID, const VersionNumber& required,
                     const ClientConfig& overrides, DispatchInfo& info);
    // Writes the record under "DispatchClient: Dispatch File Info:".
    static void Trace(const char* path, const DispatchInfo& info);

private:
    explicit DispatchFile(const char* path) : m_path(path) {}
    // A text key: missing or longer than maxLength is reported and gives cMissing.
    std::string Text(const char* section, const char* key, size_t maxLength = cMaxTextLength) const;
    // An optional text key (the first key of a numbered section): empty when missing or too long; a
    // too-long value is reported.
    std::string Optional(const char* section, const char* key, size_t maxLength) const;
    // A port: 0 when missing; outside 0-65535 reported and 0.
    int32_t Port(const char* section, const char* key) const;
    void ReadHttpServers(const std::string& base, DispatchHttpServer* servers, int& count) const;
    void ReadGameListServers(const std::string& base, DispatchInfo& info) const;

    const char* m_path;
};
