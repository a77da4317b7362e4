// The dispatch file client.
#include "GameClient/Dispatch/DispatchClient.h"
#include "GameClient/Client/OnlineDataProvider.h"
#include "GameClient/Dispatch/DispatchFile.h"
#include "GameClient/Event/TimerEventHandler.h"
#include "GameClient/HTTP/HTTPClient.h"
#include "GameClient/Progress/ProgressDialog.h"
#include "GameClient/Resource/SrfVersionText.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xTrace.h"

DispatchClient::DispatchClient(EventHandler* pParent, OnlineDataProvider& data)
    : EventHandler(pParent), m_data(data)
{
    SetName("DispatchClient");
}

DispatchClient::~DispatchClient()
{
    // Both pointers are null until Init, and deleting null does nothing, so destroying a client
    // that was never initialised is fine.
    delete m_pTimer;
    delete m_pHttp;
    m_pTimer = nullptr;
    m_pHttp = nullptr;
}

void DispatchClient::Init(const char* userAgent)
{
    // Creates the HTTP client and the timer this handler owns; Handle needs both before the first
    // ET_GetDispatchInfo arrives.
    m_pHttp = xNew HTTPClient(this);
    m_pHttp->Init(userAgent);
    m_pTimer = xNew TimerEventHandler(this);
}

int16_t DispatchClient::Handle(Event& event)
{
    switch (event.GetType())
    {
    case ET_GetDispatchInfo:
        GetDispatchInfo(event);
        return 1;
    case ET_HTTPClient:
        // Notifications from any other HTTP client are still consumed (1 is returned) but ignored.
        if (event.GetSource() == m_pHttp)
            OnHTTPClient(event);
        return 1;
    case ET_Timer:
        // Timer 0 fires only when no start notice came within cStartTimeoutMs of the request; the
        // request's server is dropped before the failure is raised.
        if (event.GetSource() == m_pTimer)
        {
            m_pTimer->ClearTimer(0);
            if (m_pHttp)
                m_pHttp->RemoveContentServices();
            xTrace("ERROR: DispatchClient timed out after %d ms.", static_cast<int32_t>(cStartTimeoutMs));
            Fail();
        }
        return 1;
    default:
        return EventHandler::Handle(event);
    }
}

void DispatchClient::GetDispatchInfo(const Event& event)
{
    xTrace("DispatchClient: Get dispatch info file.");
    ProgressSetTitle("Contacting Dispatch Server");
    ProgressSetStatus("Connecting to dispatch server...");
    ProgressResetBytes();
    ProgressStartTimeEstimate(static_cast<int32_t>(cStartTimeoutMs / 1000));

    std::string host, remote, local, version;
    // Parameters arrive in a fixed order: host, port, remote path, local path, show ID, then the
    // required dispatch file version as text.
    event.GetParam(0, host);
    int32_t port = static_cast<int32_t>(event.GetParam(1));
    event.GetParam(2, remote);
    event.GetParam(3, local);
    event.GetParam(4, m_showID);
    event.GetParam(5, version);
    m_remotePath.Set(remote.c_str());
    m_localPath.Set(local.c_str());
    m_required = SrfVersionFromText(version.c_str());
    // Reset so that this download's byte total is taken from its first data notification.
    m_bFirstData = true;
    if (!m_pHttp)
    {
        xTrace("ERROR: DispatchClient failed to get the Dispatch.ini file.");
        Fail();
        return;
    }
    // Dropping earlier servers first leaves this host as the only content service for the request.
    m_pHttp->RemoveContentServices();
    m_pHttp->AddContentService(host.c_str(), port);
    m_pTimer->ClearTimer(0);
    // A refused request has already been told to this client as a failure.
    m_pHttp->Get(m_localPath, m_remotePath);
    // Timer 0 is armed after the request, so the start limit counts from it; eHTTPNotifyStarted
    // clears it.
    m_pTimer->SetTimer(0, cStartTimeoutMs, 0);
}

void DispatchClient::OnHTTPClient(const Event& event)
{
    switch (static_cast<int16_t>(event.GetParam(0)))
    {
    case eHTTPNotifyStarted:
        m_pTimer->ClearTimer(0);
        ProgressStopTimeEstimate();
        ProgressSetStatus("Downloading dispatch information...");
        return;
    case eHTTPNotifyData:
        if (m_bFirstData)
        {
            m_bFirstData = false;
            // Param 3 goes to ProgressStartBytes once per download, while param 4 of every data
            // notification is added to the byte count.
            ProgressStartBytes(static_cast<int32_t>(event.GetParam(3)));
        }
        ProgressAddBytes(static_cast<int32_t>(event.GetParam(4)));
        return;
    case eHTTPNotifyDone:
        m_pTimer->ClearTimer(0);
        xTrace("DispatchClient: Got dispatch info file.");
        ProgressSetStatus("Processing dispatch information...");
        ProgressDone();
        // The server is released before parsing because ParseAndPost can raise.
        m_pHttp->RemoveContentServices();
        ParseAndPost();
        return;
    case eHTTPNotifyCanceled:
        // A cancel changes nothing here: no timer change, no report and no failure.
        return;
    case eHTTPNotifyError:
    case eHTTPNotifyFailure:
        m_pTimer->ClearTimer(0);
        m_pHttp->RemoveContentServices();
        xTrace("ERROR: DispatchClient failed to get the Dispatch.ini file.");
        Fail();
        return;
    case eHTTPNotifyTimeout:
        m_pTimer->ClearTimer(0);
        m_pHttp->RemoveContentServices();
        xTrace("ERROR: DispatchClient timed out after %d ms.", static_cast<int32_t>(event.GetParam(3)));
        Fail();
        return;
    default:
        xTrace("DispatchClient: Unhandled event from HTTPClient.");
        return;
    }
}

void DispatchClient::ParseAndPost()
{
    const char* path = m_localPath.c_str();
    // The online configuration supplies the IRC overrides that DispatchFile::Read applies to the
    // first game list server.
    bool ok = DispatchFile::Read(path, m_showID.c_str(), m_required, m_data.GetOnlineConfig(), m_info);
    if (!ok)
    {
        xTrace("ERROR: DispatchClient can't parse the dipatch file \"%s\".", path);
        Fail();
        return;
    }
    DispatchFile::Trace(path, m_info);
    // The local copy is deleted here only after a successful parse; on a failed parse Fail deletes
    // it.
    xFileDelete(m_localPath);
    Event done(ET_GetDispatchInfoDone);
    // The event carries a pointer to m_info, so the record stays valid only while this client
    // lives.
    SetDispatchInfoParam(done, 0, &m_info);
    PostTo(m_pParent, done);
}

void DispatchClient::Fail()
{
    if (xFileExists(m_localPath))
        xFileDelete(m_localPath);
    // Raises cFailureCode (30), so code after a call to Fail is not reached.
    xThrow(cFailureCode);
}
