// Downloads the dispatch file from the dispatch server, reads it into the dispatch record, deletes the
// local copy and posts ET_GetDispatchInfoDone with the record to the parent. Any failure (no start within
// 120 s, 60 s without data, an HTTP failure, a wrong file) raises 30 after a report. Drives the start-up
// progress window meanwhile.
#pragma once
#include "GameClient/Client/DispatchInfo.h"
#include "GameClient/Event/EventHandler.h"
#include "XPlat/X/xFileSpec.h"
#include <string>

class HTTPClient;
class OnlineDataProvider;
class TimerEventHandler;

class DispatchClient : public EventHandler
{
public:
    static constexpr uint32_t cStartTimeoutMs = 120000;
    static constexpr int16_t cFailureCode = 30;

    DispatchClient(EventHandler* pParent, OnlineDataProvider& data);
    ~DispatchClient() override;

    void Init(const char* userAgent);
    int16_t Handle(Event& event) override;
    const DispatchInfo& Info() const { return m_info; }

private:
    void GetDispatchInfo(const Event& event);
    void OnHTTPClient(const Event& event);
    void ParseAndPost();
    // After the report: deletes the local file and raises 30.
    void Fail();

    OnlineDataProvider& m_data;
    HTTPClient* m_pHttp = nullptr;
    TimerEventHandler* m_pTimer = nullptr;
    xFileSpec m_remotePath;
    xFileSpec m_localPath;
    std::string m_showID;
    VersionNumber m_required;
    bool m_bFirstData = false;
    DispatchInfo m_info;
};
