// The logon client: on ET_Startup it points its HTTP client at the dispatch record's registration servers
// and opens the logon; the outcome goes to the parent as ET_LogonSuccess (name, password, player ID,
// session ID), ET_LogonCanceled or ET_LogonFailed, and its end as ET_ShutdownDone.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include "GameClient/Logon/LogonModule.h"

class HTTPClient;
class OnlineDataProvider;

class LogonClient : public EventHandler
{
public:
    LogonClient(EventHandler* pParent, OnlineDataProvider& data);
    ~LogonClient() override;

    void Init(const char* userAgent);
    int16_t Handle(Event& event) override;
    // The logon while it runs (tests drive its dialogs), else nullptr.
    LogonModule* Module() const { return m_pModule; }

private:
    void Startup(const Event& event);
    static void Notify(int notice, const LogonResult* result, void* user);

    OnlineDataProvider& m_data;
    HTTPClient* m_pHttp = nullptr;
    LogonModule* m_pModule = nullptr;
};
