// The file update service: the script's download and arrival, the group downloads and the ads.
#include "GameClient/Update/FileUpdateService.h"
#include "GameClient/Client/DispatchInfo.h"
#include "GameClient/Client/OnlineDataProvider.h"
#include "GameClient/Game/QuorListKind.h"
#include "GameClient/HTTP/HTTPClient.h"
#include "GameClient/Progress/ProgressDialog.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Update/UpdatePaths.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xFileSystem.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xSignature.h"
#include "XPlat/X/xTrace.h"
#include <cstring>

namespace
{
ServiceClass MakeClass()
{
    ServiceClass c("FileUpdateService", "File Update Service", eServiceTable);
    c.noMasterYet = "ERROR: FileUpdateService master not instantiated.";
    return c;
}
// Built once when the program starts, so every instance shares the same class record.
ServiceClass sClass = MakeClass();

void DeleteIfThere(const std::string& path)
{
    // An empty path is skipped without touching the file system.
    if (!path.empty() && xFileExists(xFileSpec(path.c_str())))
        xFileDelete(xFileSpec(path.c_str()));
}

// The folders of a file inside the program folder that do not exist yet: an installed program's folder
// starts empty, its content folders (Srf, Music, ...) being in the package.
void MakeFoldersFor(const std::string& path, const std::string& programFolder)
{
    // A path outside the program folder gets no folders.
    if (path.compare(0, programFolder.size(), programFolder) != 0)
        return;
    // The search starts past the program folder, so only its subfolders are made: with folder
    // "C:/Game/" and path "C:/Game/Srf/Maps/a.srf" it makes "C:/Game/Srf" and then
    // "C:/Game/Srf/Maps".
    for (size_t slash = path.find_first_of("/\\", programFolder.size()); slash != std::string::npos;
         slash = path.find_first_of("/\\", slash + 1))
        xFileSysMakeDirectory(path.substr(0, slash).c_str());
}
} // namespace

FileUpdateService::FileUpdateService(EventHandler* pParent, OnlineDataProvider& data)
    : EventService(pParent, true, sClass), m_pData(&data), m_programFolder(xGetProgramFolder())
{
}

FileUpdateService::FileUpdateService(EventHandler* pParent) : EventService(pParent, false, sClass) {}

FileUpdateService::~FileUpdateService()
{
    // Only the master allocates the client; a slave's pointer stays null, and deleting null does
    // nothing.
    delete m_pHttp;
    m_pHttp = nullptr;
}

void FileUpdateService::Init(const char* userAgent)
{
    if (!IsMaster())
    {
        Initialize();
        return;
    }
    m_pHttp = xNew HTTPClient(this);
    m_pHttp->Init(userAgent);
    // The first data piece of the script starts the byte count, so the flag must be set before any
    // request.
    m_scriptFirstData = true;
}

int16_t FileUpdateService::Handle(Event& event)
{
    // A slave does none of the work below: every event goes to the base service.
    if (!IsMaster())
        return EventService::Handle(event);
    switch (event.GetType())
    {
    case ET_Startup:
        Startup(event);
        return 1;
    case ET_Shutdown:
        xTrace("FileUpdateService: Shutdown.");
        PostTo(m_pParent, ET_ShutdownDone);
        return 1;
    case ET_HTTPClient:
        // Notices from any other HTTP client are taken but ignored.
        if (event.GetSource() == m_pHttp)
            OnHTTPClient(event);
        return 1;
    case ET_QuorSponsorAd:
        // The sponsor name and text are kept before ServeAds, which fetches the sponsor ad while
        // the other ads are not yet allowed.
        event.GetParam(0, m_sponsorName);
        event.GetParam(1, m_sponsorText);
        ServeAds();
        return 1;
    case ET_QuorListStart:
        if (event.GetParam(0) == eListTypeDownloadAd)
        {
            // A new list replaces the old names and rearms the one overflow trace.
            m_receivingAds = true;
            m_adOverflowLogged = false;
            m_adNames.clear();
        }
        return 1;
    case ET_QuorListItem:
        if (event.GetParam(0) == eListTypeDownloadAd && m_receivingAds)
        {
            std::string name;
            event.GetParam(2, name);
            // At most cMaxAds (100) names are kept; only the first name past that is traced.
            if (m_adNames.size() >= cMaxAds)
            {
                if (!m_adOverflowLogged)
                    xTrace("Attention: FileUpdateService: more than %d ads announced; the rest are ignored.",
                           cMaxAds);
                m_adOverflowLogged = true;
                return 1;
            }
            xTrace("FileUpdateService: Received request to download ad (%d) - file name = %s",
                   static_cast<int>(event.GetParam(1)), name.c_str());
            m_adNames.push_back(name);
        }
        return 1;
    case ET_QuorListEnd:
        if (event.GetParam(0) == eListTypeDownloadAd && m_receivingAds)
        {
            m_receivingAds = false;
            // Serving restarts from the first name; if ads are not allowed yet, SponsorReady
            // serves them later.
            m_nextAd = 0;
            if (m_adsAllowed)
                ServeAds();
        }
        return 1;
    default:
        return EventService::Handle(event);
    }
}

void FileUpdateService::Startup(const Event& event)
{
    xTrace("FileUpdateService: Startup.");
    ProgressSetTitle("Updating Required Files");
    ProgressSetStatus("Connecting to content server...");
    ProgressResetBytes();
    const DispatchInfo* pInfo = GetDispatchInfoParam(event, 0);
    // A missing or empty server list is reported; without dispatch info or an HTTP client nothing
    // is fetched.
    if (!pInfo || pInfo->m_contentServerCount < 1)
        xReportHere("ERROR: Dispatch file has no content servers.");
    if (!pInfo || !m_pHttp)
        return;
    if (pInfo->m_contentServerCount > HTTPClient::MAX_SERVER_COUNT)
        xReportHere("ERROR: Dispatch file has too many content servers.");
    m_pHttp->RemoveContentServices();
    // Servers past HTTPClient::MAX_SERVER_COUNT are dropped after the report.
    for (int i = 0; i < pInfo->m_contentServerCount && i < HTTPClient::MAX_SERVER_COUNT; ++i)
        m_pHttp->AddContentService(pInfo->m_contentServers[i].m_hostName.c_str(),
                                   pInfo->m_contentServers[i].m_port);
    xTrace("FileUpdateService: Getting update script file.");
    // The server path is cut to its first 259 characters.
    m_scriptServerPath = pInfo->m_updateScriptPath.substr(0, 259);
    m_scriptFile = m_programFolder + "UpdateScript.ini";
    m_continued = false;
    m_scriptFirstData = true;
    // The returned id is how later HTTP notices are recognised as the script's.
    m_scriptRequest = m_pHttp->Get(xFileSpec(m_scriptFile.c_str()), xFileSpec(m_scriptServerPath.c_str()));
}

void FileUpdateService::OnHTTPClient(const Event& event)
{
    // Parameter 0 is the notice's kind and parameter 2 its request; parameters 3 and 4 depend on
    // the kind (total and piece size for data, a timeout, or an error's reason).
    int16_t type = static_cast<int16_t>(event.GetParam(0));
    xSockQRequest id = static_cast<xSockQRequest>(event.GetParam(2));
    switch (type)
    {
    case eHTTPNotifyStarted:
        if (id == m_scriptRequest)
            ProgressSetStatus("Downloading update script...");
        return;
    case eHTTPNotifyData:
        if (id == m_scriptRequest)
        {
            // Only the script's first piece gives the total size for the progress bar.
            if (m_scriptFirstData)
            {
                m_scriptFirstData = false;
                ProgressStartBytes(static_cast<int32_t>(event.GetParam(3)));
            }
            ProgressAddBytes(static_cast<int32_t>(event.GetParam(4)));
        }
        else if (id != m_sponsorRequest && id != m_adRequest && m_mandatory)
            ProgressAddBytes(static_cast<int32_t>(event.GetParam(4)));
        // Every piece of every request, ads included, counts against the byte budget, even when it
        // does not move the progress bar.
        CountBytes(id, event.GetParam(4));
        return;
    case eHTTPNotifyDone:
        if (id == m_scriptRequest)
            RunScript();
        else if (id == m_sponsorRequest)
        {
            m_sponsorRequest = 0;
            SponsorReady(m_sponsorName);
        }
        else if (id == m_adRequest)
        {
            m_adRequest = 0;
            ServeAds();
        }
        else
            for (FileUpdate& u : m_downloading)
                if (u.id == id || (u.signatureId == id && id != 0))
                {
                    if (u.signatureId == id)
                        u.signatureFetched = true;
                    std::string file = u.downloadFile;
                    FileArrived(file);
                    return;
                }
        return;
    case eHTTPNotifyCanceled:
        return;
    case eHTTPNotifyTimeout:
        DownloadFailed(id, "ERROR: FileUpdateService timed out after %d ms.",
                       static_cast<int32_t>(event.GetParam(3)));
        return;
    case eHTTPNotifyError:
    case eHTTPNotifyFailure:
        // An error with a nonzero parameter 3 is a local write failure whose reason, parameter 4,
        // goes to strerror; the download still fails afterwards.
        if (type == eHTTPNotifyError && event.GetParam(3) != 0)
            LocalFailure(id, static_cast<int>(event.GetParam(4)));
        DownloadFailed(id, "ERROR: FileUpdateService failed to download a file.", 0);
        return;
    default:
        xTrace("FileUpdateService: Unhandled event from HTTPClient.");
        return;
    }
}

std::string FileUpdateService::DestinationOf(xSockQRequest id) const
{
    // Unset request ids are 0, so id 0 never names one of this service's files.
    if (id == 0)
        return "";
    if (id == m_scriptRequest)
        return m_scriptFile;
    if (id == m_sponsorRequest)
        return m_sponsorFile;
    if (id == m_adRequest)
        return m_adFile;
    // An update's own id gives its download file; its signature's id gives the signature file.
    for (const FileUpdate& u : m_downloading)
        if (u.id == id || u.signatureId == id)
            return u.id == id ? u.downloadFile : u.signatureFile;
    return "";
}

void FileUpdateService::CountBytes(xSockQRequest id, int64_t bytes)
{
    // The count covers all requests of this service together and is not reset here; bytes from a
    // request with no known file are counted but end nothing.
    m_downloadedBytes += bytes;
    std::string file = DestinationOf(id);
    if (m_downloadedBytes <= m_downloadBudget || file.empty())
        return;
    xTrace("ERROR: FileUpdateService: the downloads passed %lld bytes; \"%s\" is ended.",
           static_cast<long long>(m_downloadBudget), file.c_str());
    // The request is cancelled before its file is deleted, and its failure then takes the usual
    // path.
    m_pHttp->Cancel(id);
    DeleteIfThere(file);
    DownloadFailed(id, "ERROR: FileUpdateService failed to download a file.", 0);
}

void FileUpdateService::LocalFailure(xSockQRequest id, int reason)
{
    std::string file = DestinationOf(id);
    if (file.empty())
        return;
    // With no '/' in the path, find_last_of gives npos and the whole path is used as the folder.
    std::string folder = file.substr(0, file.find_last_of('/'));
    std::string text = "Cannot write in " + folder + ": " + std::strerror(reason);
    xTrace("ERROR: FileUpdateService: %s.", text.c_str());
    // The text becomes the detail of the failure code that DownloadFailed raises next.
    xSetExceptionDetail(text.c_str());
}

void FileUpdateService::DownloadFailed(xSockQRequest id, const char* report, int32_t value)
{
    // A failed sponsor ad hands an empty name to SponsorReady, which shows the stand-by and lets
    // the other ads start.
    if (id != 0 && id == m_sponsorRequest)
    {
        xTrace("ERROR: FileUpdateService failed to download the sponsor ad \"%s\"; the stand-by shows.",
               m_sponsorName.c_str());
        m_sponsorRequest = 0;
        DeleteIfThere(m_sponsorFile);
        SponsorReady("");
        return;
    }
    if (id != 0 && id == m_adRequest)
    {
        xTrace("ERROR: FileUpdateService failed to download the ad \"%s\"; the next one is served.",
               m_adFile.c_str());
        m_adRequest = 0;
        // A failed ad loses its partial file, and serving moves on to the next name.
        DeleteIfThere(m_adFile);
        ServeAds();
        return;
    }
    // A failed signature rejects its program file, which still counts as arrived so that its group
    // can finish.
    for (FileUpdate& u : m_downloading)
        if (id != 0 && u.signatureId == id)
        {
            Reject(u, "has no signature to fetch");
            u.signatureFetched = true;
            std::string file = u.downloadFile;
            FileArrived(file);
            return;
        }
    // Before play goes on the script and the first group decide; after it a failed file waits for the
    // next start.
    if (!m_continued || id == m_scriptRequest)
    {
        xTrace(report, value);
        xThrow(cFailureCode);
        return;
    }
    // After the continue a failed update is dropped; if it was the last of its group,
    // FileArrived("") matches nothing and finishes the group.
    for (auto it = m_downloading.begin(); it != m_downloading.end(); ++it)
        if (it->id == id)
        {
            xTrace("ERROR: FileUpdateService failed to download \"%s\"; it is tried again on the next start.",
                   it->serverPath.c_str());
            DeleteIfThere(it->downloadFile);
            m_downloading.erase(it);
            if (m_downloading.empty())
                FileArrived("");
            return;
        }
    // A request that matches nothing is only traced.
    xTrace(report, value);
}

void FileUpdateService::RunScript()
{
    // Cleared first, so that later notices no longer match the script.
    m_scriptRequest = 0;
    ProgressSetStatus("Processing update script...");
    ProgressResetBytes();
    // Cancel stays off while the script is parsed and the first group starts.
    ProgressDisableCancel();
    ProgressStartTimeEstimate(20);
    xTrace("FileUpdateService: Start parsing update script.");
    m_mandatory = false;
    // The script fills the update list, the mandatory flag and the ad server folder.
    UpdateScript(m_scriptFile, m_programFolder, *m_pData, m_updates, m_mandatory, m_adServerFolder).Run();
    xTrace("FileUpdateService: Done parsing update script.");
    int index = 0;
    for (const FileUpdate& u : m_updates)
    {
        PumpOneMessage();
        xTrace("FileUpdateService: Update file %2d: \"%s\" <-- \"%s\" priority = %d", index++,
               u.finalFile.c_str(), u.serverPath.c_str(), u.priority);
    }
    // Groups start at priority 0 and rise by one as each one completes.
    m_groupPriority = 0;
    StartDownloads();
    ProgressStopTimeEstimate();
    ProgressEnableCancel();
    // Tested after StartDownloads: if the first group was already all on disk, FileArrived has
    // already posted the continue and cleared m_mandatory, and PostContinue below does nothing.
    if (m_mandatory)
    {
        Event wait(ET_FileUpdateWait);
        PostToUsers(wait);
        // Only files still in flight are counted; files already present have left m_downloading.
        m_mandatoryCount = static_cast<int32_t>(m_downloading.size());
        xTrace("FileUpdateService: %d mandatory files to download.", m_mandatoryCount);
        int32_t total = 0;
        for (const FileUpdate& u : m_downloading)
            total += u.size;
        // Missing sizes are only traced; the bar then starts from a total below 1.
        if (total < 1)
            xTrace("FileUpdateService: Update script is missing file sizes.");
        ProgressSetStatus("Downloading file updates...");
        ProgressStartBytes(total);
    }
    else
        PostContinue();
}

void FileUpdateService::StartDownloads()
{
    // One group at a time: nothing may still be in flight.
    if (!m_downloading.empty())
        xReportHere("sm_dequepDownloadingFileUpdates.size() == 0 is NOT TRUE");
    std::vector<std::string> present;
    while (!m_updates.empty())
    {
        PumpOneMessage();
        FileUpdate& first = m_updates.front();
        // A front entry of another priority ends the group if it has entries; an empty group moves
        // the number up by one, e.g. from group 0 with a front of 2 through 1 to 2.
        if (first.priority != m_groupPriority)
        {
            if (!m_downloading.empty())
                break;
            ++m_groupPriority;
            continue;
        }
        // Copied before pop_front, which destroys the list entry.
        FileUpdate u = first;
        m_updates.pop_front();
        bool have = false;
        // A file with a version check must carry exactly the required version; otherwise existing
        // is enough.
        if (u.checkVersion)
        {
            VersionNumber version;
            have =
                UpdateScript::FileVersion(u.downloadFile, m_programFolder, version) && version == u.required;
        }
        else
            have = xFileExists(xFileSpec(u.downloadFile.c_str())) != 0;
        if (!have)
        {
            // Folders are made before the request so that the client can write the file.
            MakeFoldersFor(u.downloadFile, m_programFolder);
            u.id = m_pHttp->Get(xFileSpec(u.downloadFile.c_str()), xFileSpec(u.serverPath.c_str()));
        }
        else
            present.push_back(u.downloadFile);
        m_downloading.push_back(u);
    }
    for (const std::string& file : present)
    {
        PumpOneMessage();
        FileArrived(file);
    }
}

void FileUpdateService::FileArrived(const std::string& downloadFile)
{
    for (auto it = m_downloading.begin(); it != m_downloading.end(); ++it)
        if (it->downloadFile == downloadFile)
        {
            // A program file stays in flight until its signature arrives; the notice for that
            // request calls FileArrived again with signatureFetched set.
            if (it->program && !it->signatureFetched)
            {
                // The signature lies beside the program file on the server.
                it->signatureId = m_pHttp->Get(xFileSpec(it->signatureFile.c_str()),
                                               xFileSpec(it->signatureTarget.c_str()));
                if (it->signatureId)
                    return;
                // When the signature request cannot start, the file is rejected but still arrives,
                // so its group is not stuck.
                Reject(*it, "has no signature to fetch");
                it->signatureFetched = true;
            }
            m_gotten.push_back(*it);
            m_downloading.erase(it);
            if (m_mandatory && m_mandatoryCount >= 1)
                xTrace("FileUpdateService: Downloaded mandatory file #%d.",
                       m_mandatoryCount - static_cast<int32_t>(m_downloading.size()));
            break;
        }
    // A group is complete only when nothing is in flight.
    if (!m_downloading.empty())
        return;
    // An empty name comes from a dropped failure, so an empty gotten list is expected then.
    if (m_gotten.empty() && !downloadFile.empty())
        xReportHere("sm_dequepGottenFileUpdates.size() > 0 is NOT TRUE");
    ProgressSetStatus("Posting file updates...");
    // The whole group is announced together once its last file is in.
    for (FileUpdate& u : m_gotten)
        Announce(u);
    m_gotten.clear();
    // The first group to complete ends the mandatory wait and posts the continue.
    if (m_mandatory)
    {
        xTrace("FileUpdateService: All mandatory files are downloaded.");
        PostContinue();
        m_mandatory = false;
        ProgressSetStatus("");
        ProgressDone();
    }
    xTrace("FileUpdateService: All group priority %d files are downloaded.", m_groupPriority);
    // Each completion moves to the next priority and starts it if entries remain.
    ++m_groupPriority;
    if (!m_updates.empty())
        StartDownloads();
}

void FileUpdateService::Reject(FileUpdate& u, const char* why)
{
    // A second rejection of the same file neither traces nor deletes again.
    if (u.rejected)
        return;
    u.rejected = true;
    xTrace("Attention: FileUpdateService: the protected file \"%s\" %s; the old file stays.", u.name.c_str(),
           why);
    // Only the downloads are deleted; the final file is not touched, so the old one stays.
    DeleteIfThere(u.downloadFile);
    DeleteIfThere(u.signatureFile);
}

void FileUpdateService::Announce(FileUpdate& u)
{
    if (u.program && !u.rejected &&
        !xSignatureVerifyFile(u.downloadFile.c_str(), u.signatureFile.c_str(), u.finalFile.c_str(),
                              xSignatureKey()))
        Reject(u, "does not carry a valid signature");
    // An old signed build is not brought back: a download with a version record older than the running
    // program or than the file it replaces is refused.
    VersionNumber offered, installed;
    // Checked only when the download has a version record: offered 1.2 against a running 1.3 is
    // rejected, and so is one older than the installed file's record.
    if (u.program && !u.rejected && UpdateScript::RecordedVersion(u.downloadFile, offered) &&
        (offered < m_pData->GetProgramVersion() ||
         (UpdateScript::RecordedVersion(u.finalFile, installed) && offered < installed)))
        Reject(u, "is older than the installed program");
    if (u.rejected)
        return;
    xTrace("FileUpdateService: Post update event to ResourceService");
    xTrace("    Update file = \"%s\".", u.downloadFile.c_str());
    xTrace("    Final file  = \"%s\".", u.finalFile.c_str());
    // The bare name follows the last '/', else the last '\', else the last ':'; for example,
    // "C:\Game\Srf\a.srf" gives "a.srf".
    size_t cut = u.finalFile.find_last_of('/');
    if (cut == std::string::npos)
        cut = u.finalFile.find_last_of('\\');
    if (cut == std::string::npos)
        cut = u.finalFile.find_last_of(':');
    std::string name = cut == std::string::npos ? u.finalFile : u.finalFile.substr(cut + 1);
    ResourceService* pResources = ResourceService::Get();
    // A resource of the Srf file type is looked up first, then a plain file.
    ResourceHandle handle = pResources ? pResources->FindResource(name.c_str(), cResTypeSrfFile) : cResNone;
    if (pResources && handle == cResNone)
        handle = pResources->FindResource(name.c_str(), cResTypeFile);
    if (handle != cResNone)
        pResources->SetUpdateFile(handle, u.downloadFile.c_str());
    else
        xTrace("ERROR: Cannot find the resource handle for \"%s\".", u.finalFile.c_str());
}

void FileUpdateService::PostContinue()
{
    // At most one continue per run; Startup clears the flag.
    if (m_continued)
        return;
    m_continued = true;
    Event go(ET_FileUpdateContinue);
    PostToUsers(go);
}

std::string FileUpdateService::AdFile(const std::string& name) const
{
    std::string folder = m_pData->GetAdFolderPath();
    // A trailing '/' is added when missing: folder "Ads" and name "x.srf" give "Ads/x.srf".
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + name;
}

std::string FileUpdateService::AdTarget(const std::string& name) const
{
    // On the server the name is joined to the folder with a backslash.
    return m_adServerFolder + "\\" + name;
}

void FileUpdateService::SponsorReady(const std::string& name)
{
    Event ready(ET_SponsorAdFileReady);
    ready.SetParam(0, name);
    // The text is sent only with a name; an empty name means the stand-by is shown.
    ready.SetParam(1, name.empty() ? std::string() : m_sponsorText);
    PostToUsers(ready);
    m_sponsorRequest = 0;
    // Success or failure alike, the sponsor step is over and the announced ads may now be served.
    m_adsAllowed = true;
    ServeAds();
}

void FileUpdateService::ServeAds()
{
    // The sponsor comes first, only while ads are not allowed and a sponsor is named; with a
    // request already out it waits.
    if (!m_adsAllowed && !m_sponsorName.empty())
    {
        if (m_sponsorRequest)
            return;
        std::string name = m_sponsorName;
        if (!IsAcceptableAdName(name))
        {
            xTrace(
                "ERROR: FileUpdateService: the sponsor ad name \"%s\" is not a plain file name; the stand-by "
                "shows.",
                name.c_str());
            m_sponsorName.clear();
            SponsorReady("");
            return;
        }
        m_sponsorFile = AdFile(name);
        // A valid Srf file already on disk is used without a download.
        if (ResourceService::IsValidSrf(m_sponsorFile.c_str()))
        {
            xTrace("FileUpdateService: Already have Sponsor Ad file name = %s", name.c_str());
            SponsorReady(name);
            return;
        }
        xTrace("FileUpdateService: Downloading Sponsor Ad file name = %s", name.c_str());
        m_sponsorRequest = m_pHttp->Get(xFileSpec(m_sponsorFile.c_str()), xFileSpec(AdTarget(name).c_str()));
        if (!m_sponsorRequest)
            DownloadFailed(0, "ERROR: FileUpdateService failed to download a file.", 0);
        return;
    }
    // Only one ad request is out at a time.
    if (!m_adsAllowed || m_adRequest)
        return;
    while (m_nextAd < m_adNames.size())
    {
        // The index moves past each name tried, so the next call resumes after the ad being
        // fetched.
        std::string name = m_adNames[m_nextAd++];
        if (!IsAcceptableAdName(name))
        {
            xTrace("ERROR: FileUpdateService: the ad name \"%s\" is not a plain file name; it is skipped.",
                   name.c_str());
            continue;
        }
        std::string file = AdFile(name);
        if (ResourceService::IsValidSrf(file.c_str()))
        {
            xTrace("FileUpdateService: Already have Ad file name = %s", name.c_str());
            continue;
        }
        xTrace("FileUpdateService: Downloading Ad file name = %s", name.c_str());
        m_adFile = file;
        m_adRequest = m_pHttp->Get(xFileSpec(file.c_str()), xFileSpec(AdTarget(name).c_str()));
        // A request that cannot start is traced, and the next name is tried.
        if (m_adRequest)
            return;
        xTrace("ERROR: FileUpdateService failed to download the ad \"%s\"; the next one is served.",
               file.c_str());
    }
    xTrace("FileUpdateService: There are no ads to download.");
    // Reached when the names run out, leaving no ad request outstanding.
    m_adRequest = 0;
}
