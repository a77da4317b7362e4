// Reads a downloaded Dispatch.ini into the dispatch record: checks that it is the required version of this
// show's file, reads the servers (at most 10 of each kind) and applies the configuration's IRC overrides to
// the first game list server, and the optional [TLS] section (readers that do not know it ignore it). Values
// too long for their fields, or ports outside 0-65535, count as missing. A file whose host names or request
// targets are not plain words (a control byte, space or non-ASCII character), or whose other texts hold a
// control byte, is refused: those values end up in HTTP and IRC lines. Every report goes to the trace log.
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
    // Host names and request targets must be plain words; the other texts only free of control bytes.
    enum ValueKind
    {
        eFreeText,
        eWord,
    };
    explicit DispatchFile(const char* path) : m_path(path) {}
    // A text key: missing or longer than maxLength is reported and gives cMissing.
    std::string Text(const char* section, const char* key, size_t maxLength = cMaxTextLength,
                     ValueKind kind = eFreeText) const;
    std::string Word(const char* section, const char* key, size_t maxLength = cMaxTextLength) const
    {
        return Text(section, key, maxLength, eWord);
    }
    // An optional host name (the first key of a numbered section): empty when missing or too long; a
    // too-long value is reported.
    std::string OptionalHost(const char* section, const char* key, size_t maxLength) const;
    // The value as read (length counted past any NUL in it), or false when the key is missing.
    bool Raw(const char* section, const char* key, std::string& value) const;
    // Reports a value of the wrong kind and marks the file refused.
    void Check(const char* key, const std::string& value, ValueKind kind) const;
    // A port: 0 when missing; outside 0-65535 reported and 0.
    int32_t Port(const char* section, const char* key) const;
    void ReadHttpServers(const std::string& base, DispatchHttpServer* servers, int& count) const;
    void ReadGameListServers(const std::string& base, DispatchInfo& info) const;
    // A list of ports ("16697, 16698") from the optional [TLS] section; a bad entry is reported and refuses
    // the file (a port meant to be secure must not fall back to plain).
    std::vector<uint16_t> PortList(const char* key) const;

    const char* m_path;
    mutable bool m_refused = false;
};
