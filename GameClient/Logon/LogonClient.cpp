// The logon client.
#include "GameClient/Logon/LogonClient.h"
#include "GameClient/Client/DispatchInfo.h"
#include "GameClient/Client/OnlineDataProvider.h"
#include "GameClient/Config/ClientConfig.h"
#include "GameClient/Config/SecureTransport.h"
#include "GameClient/HTTP/HTTPClient.h"
#include "XPlat/X/xTrace.h"

LogonClient::LogonClient(EventHandler* pParent, OnlineDataProvider& data)
    : EventHandler(pParent), m_data(data)
{
    SetName("LogonClient");
}

// The module goes first because its destructor cancels any request through the HTTP client, which
// must still exist at that point.
LogonClient::~LogonClient()
{
    delete m_pModule;
    m_pModule = nullptr;
    delete m_pHttp;
    m_pHttp = nullptr;
}

// Init must run before ET_Startup arrives, since Startup uses m_pHttp without checking it.
void LogonClient::Init(const char* userAgent)
{
    // The animate slave of the logon waits for the animate service of the show.
    m_pHttp = xNew HTTPClient(this);
    m_pHttp->Init(userAgent);
}

int16_t LogonClient::Handle(Event& event)
{
    switch (event.GetType())
    {
    case ET_Startup:
        Startup(event);
        return 1;
    case ET_Shutdown:
        xTrace("LogonClient: Shutdown.");
        // Close cancels the request, destroys every dialog and reports eLogonClosed, which Notify
        // turns into ET_ShutdownDone for the parent.
        if (m_pModule)
            m_pModule->Close();
        if (m_pHttp)
            m_pHttp->RemoveContentServices();
        return 1;
    default:
        return EventHandler::Handle(event);
    }
}

void LogonClient::Startup(const Event& event)
{
    xTrace("LogonClient: Startup.");
    // Parameter 0 is the dispatch record and parameters 1 to 4 fill the show ID, origin, version
    // and platform sent in the validate body.
    const DispatchInfo* pInfo = GetDispatchInfoParam(event, 0);
    LogonSettings settings;
    event.GetParam(1, settings.showID);
    event.GetParam(2, settings.origin);
    event.GetParam(3, settings.version);
    event.GetParam(4, settings.platform);
    settings.validateLogon = m_data.GetOnlineConfig().m_validateLogon != 0;
    int usable = 0, refused = 0;
    if (pInfo)
    {
        settings.registerCGI = pInfo->m_registerCGI;
        settings.validateCGI = pInfo->m_validateCGI;
        settings.changeCGI = pInfo->m_changeCGI;
        // Services from an earlier startup are dropped first, so only this dispatch record's
        // servers are used.
        m_pHttp->RemoveContentServices();
        // The forms carry passwords: a server reached in clear off this machine is left out.
        for (int i = 0; i < pInfo->m_registrationServerCount; ++i)
        {
            const DispatchHttpServer& server = pInfo->m_registrationServers[i];
            uint16_t port = static_cast<uint16_t>(server.m_port);
            // A TLS port is always kept; a plain port is kept only when RefusePlain returns false
            // for that host.
            if (!SecureTransport::HttpUsesTls(port) &&
                SecureTransport::RefusePlain(server.m_hostName.c_str(), port,
                                             "your logon, registration or password change"))
            {
                ++refused;
                continue;
            }
            m_pHttp->AddContentService(server.m_hostName.c_str(), server.m_port);
            ++usable;
        }
    }
    delete m_pModule;
    // A new startup replaces any earlier module, whose destructor cancels its request. The module
    // is built even when the start will fail: with two servers both refused, usable 0 and refused
    // 2 give ET_LogonFailed, while a record naming no servers (0 and 0) still calls Start.
    m_pModule = xNew LogonModule(*m_pHttp, &LogonClient::Notify, this, settings);
    // Fails when every account server was refused; a dispatch file naming none starts as before.
    if (pInfo && (usable > 0 || refused == 0) && m_pModule->Start())
    {
        PostTo(m_pParent, ET_StartupDone);
        xTrace("LogonClient: Startup done.");
        return;
    }
    // Also reached with no dispatch record, or when Start cannot create the logon dialog.
    PostTo(m_pParent, ET_LogonFailed);
}

// user is the LogonClient handed to the module at construction, so the static callback can post to
// this client's parent.
void LogonClient::Notify(int notice, const LogonResult* result, void* user)
{
    auto* self = static_cast<LogonClient*>(user);
    switch (notice)
    {
    case eLogonSucceeded: {
        // result is read only here because LogonModule::Notify passes a non-null result for
        // eLogonSucceeded alone; it points to a local that lives only for the call, so its fields
        // are copied into the event.
        Event success(ET_LogonSuccess);
        success.SetParam(0, result->userName);
        success.SetParam(1, result->password);
        success.SetParam(2, result->playerId);
        success.SetParam(3, result->sessionId);
        self->PostTo(self->m_pParent, success);
        xTrace("LogonClient: LogonClient success.");
        xTrace("    user name =   %s", result->userName.c_str());
        // The password never reaches the trace log.
        xTrace("    password =    %s", "********");
        return;
    }
    case eLogonCanceled:
        self->PostTo(self->m_pParent, ET_LogonCanceled);
        xTrace("LogonClient: LogonClient canceled.");
        return;
    case eLogonFailed:
        self->PostTo(self->m_pParent, ET_LogonFailed);
        xTrace("LogonClient: LogonClient failure.");
        return;
    // eLogonClosed comes from LogonModule::Close, which this client calls on ET_Shutdown.
    case eLogonClosed:
        self->PostTo(self->m_pParent, ET_ShutdownDone);
        xTrace("LogonClient: Shutdown done.");
        return;
    default:
        return;
    }
}
