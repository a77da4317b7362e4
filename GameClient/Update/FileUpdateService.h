// The file update service: downloads the update script from the content servers, runs it, downloads the
// files it asks for group by group beside the files they replace and hands each group to the resource
// service. The window keeps answering: messages are pumped before each section, entry and download.
// Mandatory files hold the player until the first group has arrived; exactly one ET_FileUpdateContinue is
// posted per run. It also downloads the sponsor ad and the announced ads into the ad folder, one at a
// time. Until ET_FileUpdateContinue a failed script or download raises 29; after it a failed download is
// logged, its files deleted, and play goes on. Every path the script or a host program gives must stay
// inside its folder. The service is one master and any number of slaves: a started slave hands its events
// to the master, and the master's announcements reach its own parent and every slave's parent.
#pragma once
#include "GameClient/Event/EventService.h"
#include "GameClient/Update/FileUpdate.h"
#include "GameClient/Update/UpdateScript.h"
#include "XPlat/X/xSockQ.h"
#include <deque>
#include <list>
#include <string>
#include <vector>

class HTTPClient;
class OnlineDataProvider;
struct DispatchInfo;

class FileUpdateService : public EventService
{
public:
    static constexpr int16_t cFailureCode = UpdateScript::cFailureCode;
    static constexpr int16_t cFileTypeCode = UpdateScript::cFileTypeCode;
    static constexpr int cMaxAds = 100;
    // All the downloads of one service together (script, updates, signatures, ads) bring at most this
    // many bytes; past it the download at hand is ended and fails, so that a server cannot fill the disk.
    static constexpr int64_t cDefaultDownloadBudget = int64_t{1} << 30;

    // The master, which does the work.
    FileUpdateService(EventHandler* pParent, OnlineDataProvider& data);
    // A slave of the master made before it.
    explicit FileUpdateService(EventHandler* pParent);
    ~FileUpdateService() override;

    // Only the master is initialised.
    void Init(const char* userAgent);
    int16_t Handle(Event& event) override;

    // Runs a script already on disk as if it had just arrived (the script fuzzer uses it); the master only.
    void RunLocalScript(const std::string& file)
    {
        if (!IsMaster())
            return;
        m_scriptFile = file;
        RunScript();
    }
    // The program's folder the script's paths resolve against (the platform's by default).
    void SetProgramFolder(const std::string& folder) { m_programFolder = folder; }
    void SetDownloadBudget(int64_t bytes) { m_downloadBudget = bytes; }

private:
    void Startup(const Event& event);
    void OnHTTPClient(const Event& event);
    void DownloadFailed(xSockQRequest id, const char* report, int32_t value);
    // The file a request writes ("" when it is none of this service's).
    std::string DestinationOf(xSockQRequest id) const;
    // Counts a piece of a download; past the budget the download is ended, its file deleted, and it fails.
    void CountBytes(xSockQRequest id, int64_t bytes);
    // A download whose file could not be written: names the folder and the system's reason in the trace
    // and as the detail of the code that follows.
    void LocalFailure(xSockQRequest id, int reason);

    // Runs the arrived script and starts the first group.
    void RunScript();

    // The downloads.
    void StartDownloads();
    void FileArrived(const std::string& downloadFile);
    void Announce(FileUpdate& update);
    // One "Attention:" line; the downloads are deleted and the old program stays.
    void Reject(FileUpdate& update, const char* why);
    void PostContinue();

    // The ads.
    void ServeAds();
    void SponsorReady(const std::string& name);
    std::string AdFile(const std::string& name) const;
    std::string AdTarget(const std::string& name) const;

    OnlineDataProvider* m_pData = nullptr;
    HTTPClient* m_pHttp = nullptr;
    std::string m_programFolder;
    std::string m_scriptServerPath;
    std::string m_scriptFile;
    xSockQRequest m_scriptRequest = 0;
    bool m_scriptFirstData = false;
    bool m_mandatory = false;
    int32_t m_mandatoryCount = 0;
    int32_t m_groupPriority = 0;
    bool m_continued = false;
    int64_t m_downloadBudget = cDefaultDownloadBudget;
    int64_t m_downloadedBytes = 0;
    std::list<FileUpdate> m_updates;
    std::deque<FileUpdate> m_downloading;
    std::deque<FileUpdate> m_gotten;

    std::string m_adServerFolder;
    std::string m_sponsorName;
    std::string m_sponsorText;
    xSockQRequest m_sponsorRequest = 0;
    std::string m_sponsorFile;
    bool m_adsAllowed = false;
    bool m_receivingAds = false;
    bool m_adOverflowLogged = false;
    std::vector<std::string> m_adNames;
    size_t m_nextAd = 0;
    xSockQRequest m_adRequest = 0;
    std::string m_adFile;
};
