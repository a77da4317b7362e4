// The file update service against Python's http.server in a temporary program folder: script errors and
// the paths that would leave the folder (29, nothing touched), the scheduling of groups, mandatory waits,
// files already present, failures after play went on, and the ads with their name checks and limit.
#include "GameClient/Update/FileUpdateService.h"
#include "FakeClock.h"
#include "GameClient/Client/DispatchInfo.h"
#include "GameClient/Client/OnlineDataProvider.h"
#include "GameClient/Config/ClientConfig.h"
#include "GameClient/Config/VersionRecord.h"
#include "GameClient/Game/QuorListKind.h"
#include "GameClient/Resource/ResourceService.h"
#include "LoopStep.h"
#include "PythonHttpServer.h"
#include "SrfWriter.h"
#include "TraceCapture.h"
#include "XPlat/Linux/xPump.h"
#include "XPlat/Linux/xSockLookup.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xGripe.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xSignature.h"
#include "XPlat/X/xSock.h"
#include "XPlat/X/xSockQ.h"
#include "XPlat/X/xUnzip.h"
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sodium.h>
#include <sstream>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace
{
class TestData : public OnlineDataProvider
{
public:
    const ClientConfig& GetOnlineConfig() const override { return config; }
    VersionNumber GetProgramVersion() const override { return VersionNumber(1, 1, 0, 106); }
    // The program path names a file that does not exist.
    const char* GetProgramFilePath() const override { return "/nonexistent/Quorumatic"; }
    const char* GetAdFolderPath() const override { return adFolder.c_str(); }
    void SetAdServerFolder(const char* folder) override { adServerFolder = folder; }
    void SetAdExpirationDays(int32_t days) override { expirationDays = days; }
    ClientConfig config;
    std::string adFolder;
    std::string adServerFolder;
    int32_t expirationDays = 0;
};

// Event sink above the service. It counts continue, wait and resource update request events,
// records each sponsor-ad-ready name in order, and answers 1 to every event.
class Parent : public EventHandler
{
public:
    explicit Parent(EventHandler* pParent = nullptr) : EventHandler(pParent) {}
    int16_t Handle(Event& event) override
    {
        if (event.GetType() == ET_FileUpdateContinue)
            ++continues;
        if (event.GetType() == ET_FileUpdateWait)
            ++waits;
        if (event.GetType() == ET_ResourceUpdateRequest)
            ++updateRequests;
        if (event.GetType() == ET_SponsorAdFileReady)
        {
            std::string name;
            // Parameter 0 is the ad file name. The tests treat an empty name as the stand-by being
            // shown.
            event.GetParam(0, name);
            sponsors.push_back(name);
        }
        return 1;
    }
    int continues = 0;
    int waits = 0;
    // What sets the client's update pending, after which it starts the updater.
    int updateRequests = 0;
    std::vector<std::string> sponsors;
};

// Steady clock milliseconds, used for watchdogs so they do not depend on the service's clock or on
// wall-clock changes.
long NowMs()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Minimal script header. The version defaults to 1.0.0, and tests pass other forms to check which
// script versions are accepted.
std::string Header(const std::string& version = "1.0.0")
{
    return "[Update Script]\nScript Version=" + version + "\nShow ID=QRM\nShow Name=Quorumatic\n";
}

// Maps server versions to folders: 1.2.0 downloads come from v12 and 1.0 downloads from v10, which
// is why files are served under those folders.
std::string Versions() { return "[Server Version Folders]\n1.2.0=v12\n1.0=v10\n"; }

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Builds a small srf file whose version text is the given version, with one two-byte resource, so
// version checks read a real header.
std::vector<uint8_t> Srf(const std::string& version)
{
    SrfWriter writer(1);
    writer.AddVersionText(version);
    writer.Add(0x54455854, 1, {'h', 'i'});
    return writer.Build();
}
} // namespace

class FileUpdateServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX with a unique name. The program, served and ad folders all
        // live under it, so TearDown removes everything with one remove_all.
        char pattern[] = "/tmp/quor-update-XXXXXX";
        m_folder = std::string(mkdtemp(pattern)) + "/";
        m_program = m_folder + "prog/";
        m_served = m_folder + "served/";
        fs::create_directories(m_program + "Srf");
        fs::create_directories(m_served);
        fs::create_directories(m_folder + "ads");
        m_data.adFolder = m_folder + "ads/";
        // The file, socket, socket queue and unzip layers are started before the services that use
        // them, and TearDown cleans them up in reverse order.
        xFileStartup(100);
        xPlatLookupSetFilesOnly(true);
        xSockStartupInfo info{};
        xSockStartup(nullptr, 0x0101, &info, 12);
        xSockQStartup(16, nullptr, 60000, 0);
        xUnzipStartup();
        // The resource service exists before the update service. The update service is built with
        // m_data, which makes it the master, and is told the program folder before any script
        // runs.
        m_resources = new ResourceService(nullptr);
        m_service = new FileUpdateService(&m_parent, m_data);
        m_service->Init("QRM/1.1");
        m_service->SetProgramFolder(m_program);
    }
    void TearDown() override
    {
        // The service goes before the server stops and before the layers it uses are cleaned up.
        delete m_service;
        delete m_resources;
        m_server.reset();
        xUnzipCleanup();
        xSockQCleanup();
        xSockCleanup();
        xFileCleanup();
        fs::remove_all(m_folder);
    }
    // Writes under the served folder. A relative name may hold a backslash, which on this platform
    // is an ordinary file-name character, so one served file can carry a script path such as
    // Srf\\ChatBox.srf.
    void Serve(const std::string& relative, const std::string& text)
    {
        std::ofstream(m_served + relative, std::ios::binary) << text;
    }
    void Serve(const std::string& relative, const std::vector<uint8_t>& bytes)
    {
        WriteBytes(m_served + relative, bytes);
    }
    // Serves the script and starts the service.
    void Start(const std::string& script)
    {
        Serve("UpdateScript.ini", script);
        if (!m_server)
        {
            m_server = std::make_unique<PythonHttpServer>(m_served);
            ASSERT_TRUE(m_server->Start()) << m_server->Error();
        }
        m_dispatch.m_contentServerCount = 1;
        m_dispatch.m_contentServers[0].m_hostName = "127.0.0.1";
        m_dispatch.m_contentServers[0].m_port = m_server->Port();
        m_dispatch.m_updateScriptPath = "/UpdateScript.ini";
        Event startup(ET_Startup);
        SetDispatchInfoParam(startup, 0, &m_dispatch);
        m_parent.PostTo(m_service, startup);
    }
    // Steps until done or a code is raised (returned).
    int16_t Run(const std::function<bool()>& done, int watchdogMs = 10000)
    {
        long end = NowMs() + watchdogMs;
        while (!done() && NowMs() < end)
            if (int16_t code = LoopStep(m_parent, 1))
                return code;
        return 0;
    }
    // A fresh service, as at the client's next start.
    void Renew()
    {
        delete m_service;
        m_service = new FileUpdateService(&m_parent, m_data);
        m_service->Init("QRM/1.1");
        m_service->SetProgramFolder(m_program);
    }
    int16_t RunToContinue()
    {
        return Run([&] { return m_parent.continues > 0; });
    }
    // Steps for a while whatever happens.
    int16_t Settle(int ms = 400)
    {
        long end = NowMs() + ms;
        while (NowMs() < end)
            if (int16_t code = LoopStep(m_parent, 1))
                return code;
        return 0;
    }
    // Empty until the resource service holds an update file for that srf resource.
    std::string UpdatePath(const char* name)
    {
        return m_resources->GetUpdatePath(m_resources->FindResource(name, cResTypeSrfFile));
    }
    size_t Count(const std::string& fragment) const
    {
        size_t n = 0;
        for (const std::string& line : m_trace.Lines())
            n += line.find(fragment) != std::string::npos;
        return n;
    }

    TraceCapture m_trace;
    TestData m_data;
    Parent m_parent;
    DispatchInfo m_dispatch;
    ResourceService* m_resources = nullptr;
    FileUpdateService* m_service = nullptr;
    std::unique_ptr<PythonHttpServer> m_server;
    std::string m_folder, m_program, m_served;
};

TEST_F(FileUpdateServiceTest, ScriptFaultsAndPathsLeavingTheFolderRaise29AndTouchNothing)
{
    struct Case
    {
        const char* name;
        std::string body;
        const char* report;
    };
    // Jumps to section D, which deletes the given path, so the cases differ only in the path.
    auto deleting = [](const std::string& path) {
        return "Command=goto\nGoto=D\n[D]\nCommand=delete\nClient Path=" + path + "\n";
    };
    // Update of ChatBox.srf to 1.2.0 with the chosen Mandatory and priority values, used to reach
    // the value checks.
    auto updating = [](const std::string& mandatory, const std::string& priority) {
        return "Command=update\nClient Path=Srf\\ChatBox.srf\nVersion=1.2.0\nGroup Priority=" + priority +
               "\nMandatory=" + mandatory + "\n";
    };
    // Sixteen levels of sections that each call the next twice: 65536 runs of the last.
    std::string fanOut = Header() + "Command=goto\nGoto=L0\n";
    // The depth stays at 17 sections, under the limit of 32, so only the count of sections run can
    // stop this script.
    for (int i = 0; i < 16; ++i)
        fanOut += "[L" + std::to_string(i) + "]\n1 Goto=L" + std::to_string(i + 1) + "\n2 Goto=L" +
                  std::to_string(i + 1) + "\n";
    fanOut += "[L16]\nCommand=if this LessThan version then stop\nVersion=0\n";
    // Script faults: a four-part script version, a lower-case show ID, an unaccepted Mandatory
    // value, an unknown command, an empty section, paths that leave the folder in several
    // spellings (parent, colon, absolute, dot segment, quote, 256 characters), a rename target
    // outside, a negative priority, the depth and run limits, an unknown variable, a missing
    // version folder entry and an unknown operator.
    const Case cases[] = {
        {"four-part version", Header("1.0.0.0") + "Command=stop\n",
         "is version 1.0.0.0, this client requires version 1.0.0"},
        {"show ID case", "[Update Script]\nScript Version=1.0\nShow ID=qrm\nShow Name=x\nCommand=stop\n",
         "does not have an appropriate Show ID"},
        {"Mandatory yes", Header() + updating("yes", "0") + Versions(),
         "Mandatory = unknown value \"yes\" in section [Update Script]"},
        {"unknown word", Header() + "Command=fetch\n",
         "unknown command \"fetch\" in section [Update Script]"},
        {"empty section", Header() + "Command=goto\nGoto=Nothing\n[Nothing]\nX=1\n",
         "found an empty section [Nothing]."},
        {"parent folder", Header() + deleting("..\\victim.txt"),
         "must name a file inside the program folder"},
        {"colon separators", Header() + deleting("a:..:..:victim.txt"),
         "must name a file inside the program folder"},
        {"absolute", Header() + deleting("/" + std::string("tmp/victim.txt")),
         "must name a file inside the program folder"},
        {"dot segment", Header() + deleting("Srf/./x"), "must name a file inside the program folder"},
        {"quote", Header() + deleting("a\"b"), "must name a file inside the program folder"},
        {"too long", Header() + deleting(std::string(256, 'x')),
         "must name a file inside the program folder"},
        {"rename out", Header() + "Command=rename\nOld Path=a.txt\nNew Path=..\\b.txt\n",
         "must name a file inside"},
        {"negative priority", Header() + updating("false", "-1") + Versions(), "negative Group Priority"},
        {"endless recursion", Header() + "Command=goto\nGoto=Loop\n[Loop]\nCommand=goto\nGoto=Loop\n",
         "deeper than 32"},
        {"calls without end", fanOut, "runs more than 10000 sections"},
        {"unknown variable", Header() + "Command=set variable\nVariable=Colour\nValue=1\n",
         "unknown variable \"Colour\""},
        {"missing version folder", Header() + updating("false", "0"),
         "expected '1.2.0 =' in section [Server Version Folders]"},
        {"bad operator", Header() + "Command=if this Above version then stop\nVersion=1\n",
         "invalid operator \"Above\""},
    };
    // One file outside the program folder and one inside it. Both must survive every case, which
    // shows nothing was deleted or renamed before the fault was found.
    std::ofstream(m_folder + "victim.txt") << "keep";
    std::ofstream(m_program + "a.txt") << "a";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_trace.Clear();
        Start(c.body);
        // The condition never holds, so Run lasts 3000 ms or until the failure code is raised.
        EXPECT_EQ(Run([] { return false; }, 3000), FileUpdateService::cFailureCode);
        EXPECT_TRUE(m_trace.Contains(c.report));
        // continues is not reset between cases, so it must stay 0 across all of them.
        EXPECT_EQ(m_parent.continues, 0);
        EXPECT_TRUE(fs::exists(m_folder + "victim.txt"));
        EXPECT_TRUE(fs::exists(m_program + "a.txt"));
    }
}

TEST_F(FileUpdateServiceTest, AcceptedHeadersAndStatementsInsideTheFolder)
{
    // One-, two- and three-part script versions are all accepted, unlike the four-part one above.
    for (const char* version : {"1", "1.0", "1.0.0"})
    {
        SCOPED_TRACE(version);
        m_parent.continues = 0;
        // Recreated in each round, since the round before deleted it.
        std::ofstream(m_program + "Srf/old.srf") << "old";
        // Deletes old.srf only if it exists, then sets AdServerFolder, which reaches TestData
        // through SetAdServerFolder.
        Start(Header(version) +
              "1 Goto=Delete\n2 Goto=Set\n[Delete]\nCommand=if client_path Exists then delete\n"
              "Client Path=Srf\\old.srf\n[Set]\nCommand=set variable\nVariable=AdServerFolder\n"
              "Value=ads\n");
        ASSERT_EQ(RunToContinue(), 0);
        EXPECT_EQ(m_parent.continues, 1);
        EXPECT_FALSE(fs::exists(m_program + "Srf/old.srf"));
        EXPECT_EQ(m_data.adServerFolder, "ads");
    }
}

TEST_F(FileUpdateServiceTest, CommandOverGotoSequencesAndStop)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        std::ofstream(m_program + name) << name;
    // The top-level calls run Both, Seq and DelD in order. Both has a command and a numbered call,
    // and both run. In Seq, Halt's stop comes before DelC and also ends the top-level sequence
    // before DelD.
    Start(Header() + "1 Goto=Both\n2 Goto=Seq\n3 Goto=DelD\n"
                     "[Both]\nCommand=delete\nClient Path=a.txt\n1 Goto=DelB\n"
                     "[Seq]\n1 Goto=DelB\n2 Goto=Halt\n3 Goto=DelC\n"
                     "[DelB]\nCommand=delete\nClient Path=b.txt\n"
                     "[Halt]\nCommand=stop\n"
                     "[DelC]\nCommand=delete\nClient Path=c.txt\n"
                     "[DelD]\nCommand=delete\nClient Path=d.txt\n");
    ASSERT_EQ(RunToContinue(), 0);
    EXPECT_FALSE(fs::exists(m_program + "a.txt")) << "the command ran";
    EXPECT_FALSE(fs::exists(m_program + "b.txt")) << "the sequence's first call ran";
    EXPECT_TRUE(fs::exists(m_program + "c.txt")) << "stop ends the sequence";
    EXPECT_TRUE(fs::exists(m_program + "d.txt")) << "stop ends every active section";
}

TEST_F(FileUpdateServiceTest, GroupsDownloadInPriorityOrderAndAreAnnounced)
{
    fs::create_directories(m_served + "v12");
    Serve("v12/Srf\\ChatBox.srf", Srf("1.2.0"));
    Serve("v12/Srf\\Choose.srf", Srf("1.2.0"));
    Serve("v12/Srf\\CPanel.srf", Srf("1.2.0"));
    auto update = [](const char* section, const char* file, int priority, const char* mandatory) {
        return std::string("[") + section + "]\nCommand=update\nClient Path=Srf\\" + file +
               "\nVersion=1.2.0\nGroup Priority=" + std::to_string(priority) + "\nMandatory=" + mandatory +
               "\nFile Size Bytes=100\n";
    };
    // Choose.srf is priority 0 and mandatory, while ChatBox.srf and CPanel.srf are priority 2 with
    // Mandatory false and 0. Older applies only when the running version is less than 1.1.0.*.
    Start(Header() + "1 Goto=U1\n2 Goto=U2\n3 Goto=U3\n4 Goto=Older\n" +
          update("U1", "ChatBox.srf", 2, "false") + update("U2", "Choose.srf", 0, "true") +
          update("U3", "CPanel.srf", 2, "0") +
          "[Older]\nCommand=if this LessThan version then update\nVersion=1.1.0.*\nClient "
          "Path=Srf\\Older.srf\n" +
          Versions());
    // The mandatory group 0 file brings one wait before the one continue.
    ASSERT_EQ(RunToContinue(), 0);
    EXPECT_EQ(m_parent.waits, 1);
    EXPECT_EQ(m_parent.continues, 1);
    // The lower-priority downloads go on after the continue. Waiting for CPanel.srf, numbered
    // last, means all three are registered.
    ASSERT_EQ(Run([&] { return !UpdatePath("CPanel.srf").empty(); }), 0);
    EXPECT_EQ(UpdatePath("Choose.srf"), m_program + "Srf/Choose.srf.upd");
    EXPECT_EQ(UpdatePath("ChatBox.srf"), m_program + "Srf/ChatBox.srf.upd");
    std::vector<std::string> texts = m_trace.Texts();
    // Index of the first trace text holding the fragment, or texts.size() when there is none, so a
    // missing line sorts as last.
    auto at = [&](const std::string& fragment) {
        return std::find_if(texts.begin(), texts.end(),
                            [&](const std::string& t) { return t.find(fragment) != std::string::npos; }) -
               texts.begin();
    };
    // Priority 0 files are numbered and finished before priority 2 ones. Within priority 2 the
    // script's order holds: ChatBox.srf is 1 and CPanel.srf is 2.
    EXPECT_LT(at("Update file  0: \"" + m_program + "Srf/Choose.srf\""),
              at("Update file  1: \"" + m_program + "Srf/ChatBox.srf\""));
    EXPECT_LT(at("Update file  1"), at("Update file  2: \"" + m_program + "Srf/CPanel.srf\""));
    EXPECT_LT(at("All group priority 0 files are downloaded."),
              at("All group priority 2 files are downloaded."));
    EXPECT_FALSE(m_trace.Contains("Older.srf")) << "1.1.0.106 is not less than 1.1.0.*";
    // A further 200 ms must bring neither a code nor a second continue.
    EXPECT_EQ(Settle(200), 0);
    EXPECT_EQ(m_parent.continues, 1) << "exactly one continue per run";

    // A second run finds the downloads present by their version: nothing is fetched, no wait.
    m_server->Stop();
    m_parent.continues = m_parent.waits = 0;
    // Clearing each resource's update file leaves only the .upd files on disk for the second run
    // to find.
    for (const char* f : {"Choose.srf", "ChatBox.srf", "CPanel.srf"})
        m_resources->SetUpdateFile(m_resources->FindResource(f, cResTypeSrfFile), "");
    delete m_service;
    m_service = new FileUpdateService(&m_parent, m_data);
    m_service->Init("QRM/1.1");
    m_service->SetProgramFolder(m_program);
    Event startup(ET_Startup);
    SetDispatchInfoParam(startup, 0, &m_dispatch);
    // A new server is started and v12 is removed, so any fetch would fail. The run can only finish
    // by accepting the .upd files already present at 1.2.0.
    fs::create_directories(m_served);
    m_server = std::make_unique<PythonHttpServer>(m_served);
    ASSERT_TRUE(m_server->Start());
    fs::remove_all(m_served + "v12");
    m_dispatch.m_contentServers[0].m_port = m_server->Port();
    SetDispatchInfoParam(startup, 0, &m_dispatch);
    m_parent.PostTo(m_service, startup);
    ASSERT_EQ(RunToContinue(), 0);
    EXPECT_EQ(m_parent.waits, 0);
    // CPanel.srf is registered again from the existing .upd file.
    EXPECT_EQ(UpdatePath("CPanel.srf"), m_program + "Srf/CPanel.srf.upd");
}

TEST_F(FileUpdateServiceTest, MandatoryFilesAllPresentGiveOneContinueAndNoWait)
{
    // An existing .upd file that holds no srf header. With dont_check_version and the uppercase
    // TRUE, it counts as present, so no wait is sent.
    std::ofstream(m_program + "Srf/ChatBox.srf.upd") << "kept from an earlier run";
    Start(Header() +
          "Command=update dont_check_version\nClient Path=Srf\\ChatBox.srf\nVersion=1.0\n"
          "Group Priority=0\nMandatory=TRUE\n" +
          Versions());
    ASSERT_EQ(RunToContinue(), 0);
    EXPECT_EQ(Settle(200), 0);
    EXPECT_EQ(m_parent.continues, 1);
    EXPECT_EQ(m_parent.waits, 0);
    EXPECT_EQ(UpdatePath("ChatBox.srf"), m_program + "Srf/ChatBox.srf.upd");
}

TEST_F(FileUpdateServiceTest, DuplicatesAndProgramFilesAreDroppedWithALine)
{
    fs::create_directories(m_served + "v10");
    // A and B name ChatBox.srf with a backslash and with a slash. Both spellings are the same
    // file, so B is dropped with a line.
    Serve("v10/Srf\\ChatBox.srf", "new");
    // The program file exists in the folder. The script names it with .exe added and is refused as
    // protected, so no .upd is written beside it.
    std::ofstream(m_program + "Quorumatic") << "the program";
    std::string u = "Command=update dont_check_version\nVersion=1.0\nGroup Priority=0\nMandatory=1\n";
    Start(Header() + "1 Goto=A\n2 Goto=B\n3 Goto=P\n[A]\n" + u + "Client Path=Srf\\ChatBox.srf\n[B]\n" + u +
          "Client Path=Srf/ChatBox.srf\n[P]\n" + u + "Client Path=Quorumatic.exe\n" + Versions());
    ASSERT_EQ(RunToContinue(), 0);
    EXPECT_TRUE(m_trace.Contains("is already in group 0; the second entry is dropped."));
    EXPECT_TRUE(m_trace.Contains("Attention: FileUpdateService: \"Quorumatic.exe\" is a protected file"));
    EXPECT_FALSE(fs::exists(m_program + "Quorumatic.upd"));
    EXPECT_EQ(UpdatePath("ChatBox.srf"), m_program + "Srf/ChatBox.srf.upd");
}

TEST_F(FileUpdateServiceTest, AFailedBackgroundGroupIsLoggedAndPlayGoesOn)
{
    fs::create_directories(m_served + "v10");
    Serve("v10/Srf\\ChatBox.srf", "new");
    // Group 1 names a file that is not served, so it fails after play went on. It is logged for
    // the next start and no code is raised.
    std::string u = "Command=update dont_check_version\nVersion=1.0\nMandatory=1\n";
    Start(Header() + "1 Goto=A\n2 Goto=B\n[A]\n" + u +
          "Group Priority=0\nClient Path=Srf\\ChatBox.srf\n[B]\n" + u +
          "Group Priority=1\nClient Path=Srf\\Missing.srf\n" + Versions());
    ASSERT_EQ(RunToContinue(), 0);
    ASSERT_EQ(Run([&] { return m_trace.Contains("Missing.srf\"; it is tried again on the next start."); }),
              0);
    // Settling shows that no code and no second continue come later.
    EXPECT_EQ(Settle(200), 0);
    EXPECT_FALSE(fs::exists(m_program + "Srf/Missing.srf.upd"));
    EXPECT_EQ(m_parent.continues, 1);
}

TEST_F(FileUpdateServiceTest, AFailedFirstGroupRaises29)
{
    // The only group is priority 0 and its file is missing, so the failure comes before the
    // continue and raises the failure code.
    Start(Header() +
          "Command=update dont_check_version\nVersion=1.0\nMandatory=1\nGroup Priority=0\n"
          "Client Path=Srf\\Missing.srf\n" +
          Versions());
    EXPECT_EQ(Run([] { return false; }, 5000), FileUpdateService::cFailureCode);
    EXPECT_TRUE(m_trace.Contains("ERROR: FileUpdateService failed to download a file."));
    EXPECT_FALSE(fs::exists(m_program + "Srf/Missing.srf.upd"));
}

TEST_F(FileUpdateServiceTest, DownloadsPastTheBudgetAreEndedAndDeleted)
{
    fs::create_directories(m_served + "v10");
    Serve("v10/Srf\\ChatBox.srf", "small");
    // 200000 bytes against the 5000-byte budget set below; the small ChatBox.srf fits within it.
    Serve("v10/Srf\\Huge.srf", std::string(200000, 'x'));
    std::string u = "Command=update dont_check_version\nVersion=1.0\nMandatory=1\n";
    // With Huge.srf in group 0 the budget is passed before play and the code is raised. In group 1
    // it is passed in the background after the continue and is only logged.
    for (int hugeGroup : {0, 1})
    {
        SCOPED_TRACE(hugeGroup ? "in the background" : "before play");
        // A fresh service each round, so the budget and the state start over, and the budget is
        // set before Start.
        Renew();
        m_parent.continues = 0;
        m_service->SetDownloadBudget(5000);
        Start(Header() + "1 Goto=A\n2 Goto=B\n[A]\n" + u +
              "Group Priority=0\nClient Path=Srf\\ChatBox.srf\n[B]\n" + u +
              "Group Priority=" + std::to_string(hugeGroup) + "\nClient Path=Srf\\Huge.srf\n" + Versions());
        if (hugeGroup == 0)
            EXPECT_EQ(Run([] { return false; }, 5000), FileUpdateService::cFailureCode);
        else
        {
            ASSERT_EQ(RunToContinue(), 0);
            ASSERT_EQ(
                Run([&] { return m_trace.Contains("Huge.srf\"; it is tried again on the next start."); }), 0);
        }
        EXPECT_EQ(Settle(200), 0);
        EXPECT_TRUE(m_trace.Contains("ERROR: FileUpdateService: the downloads passed 5000 bytes;"));
        EXPECT_FALSE(fs::exists(m_program + "Srf/Huge.srf.upd"));
        m_trace.Clear();
        // The trace and ChatBox.srf's download are removed, so the second round starts without
        // either.
        fs::remove(m_program + "Srf/ChatBox.srf.upd");
    }
}

TEST_F(FileUpdateServiceTest, SponsorAdWithAPathIsRefusedAndTheStandByShows)
{
    Start(Header() + "Command=set variable\nVariable=AdServerFolder\nValue=ads\n");
    ASSERT_EQ(RunToContinue(), 0);
    Event sponsor(ET_QuorSponsorAd);
    // A sponsor ad name that climbs out of the ad folder. The service answers with an empty name
    // and fetches nothing.
    sponsor.SetParam(0, "..\\evil.srf");
    sponsor.SetParam(1, "Evil");
    m_parent.PostTo(m_service, sponsor);
    ASSERT_EQ(Run([&] { return !m_parent.sponsors.empty(); }), 0);
    EXPECT_EQ(m_parent.sponsors[0], "") << "the stand-by shows";
    EXPECT_FALSE(fs::exists(m_folder + "evil.srf"));
    EXPECT_TRUE(fs::is_empty(m_folder + "ads"));
}

TEST_F(FileUpdateServiceTest, OverAHundredAdsAreCutAndAFailedAdServesTheNext)
{
    // i == 1 is skipped, so ad1001.srf is not served and its download fails.
    Serve("ads\\sponsor.srf", Srf("1.0"));
    for (int i = 0; i < 150; ++i)
        if (i != 1)
            Serve("ads\\ad" + std::to_string(1000 + i) + ".srf", "ad");
    Start(Header() + "Command=set variable\nVariable=AdServerFolder\nValue=ads\n");
    ASSERT_EQ(RunToContinue(), 0);
    Event sponsor(ET_QuorSponsorAd);
    sponsor.SetParam(0, "sponsor.srf");
    sponsor.SetParam(1, "Sponsor");
    m_parent.PostTo(m_service, sponsor);
    ASSERT_EQ(Run([&] { return !m_parent.sponsors.empty(); }), 0);
    EXPECT_EQ(m_parent.sponsors[0], "sponsor.srf");
    Event start(ET_QuorListStart);
    start.SetParam(0, static_cast<int16_t>(eListTypeDownloadAd));
    m_parent.PostTo(m_service, start);
    // 150 items are announced. Only the first 100, ad1000 to ad1099, are fetched, and one line
    // reports the excess, so ad1100.srf is never requested.
    for (int i = 0; i < 150; ++i)
    {
        Event item(ET_QuorListItem);
        item.SetParam(0, static_cast<int16_t>(eListTypeDownloadAd));
        item.SetParam(1, static_cast<uint16_t>(i));
        item.SetParam(2, "ad" + std::to_string(1000 + i) + ".srf");
        m_parent.PostTo(m_service, item);
    }
    Event end(ET_QuorListEnd);
    end.SetParam(0, static_cast<int16_t>(eListTypeDownloadAd));
    m_parent.PostTo(m_service, end);
    // The watchdog is 30 s, allowing for a hundred downloads from the local server.
    ASSERT_EQ(Run([&] { return Count("FileUpdateService: There are no ads to download.") >= 2; }, 30000), 0);
    EXPECT_EQ(Count("FileUpdateService: Downloading Ad file name = "), 100u);
    EXPECT_EQ(Count("more than 100 ads announced"), 1u);
    // ad1001.srf's failure is logged, and the next ad, ad1002.srf, is still fetched and written.
    EXPECT_TRUE(m_trace.Contains("failed to download the ad"));
    EXPECT_TRUE(m_trace.Contains("Downloading Ad file name = ad1002.srf"));
    EXPECT_TRUE(fs::exists(m_folder + "ads/ad1002.srf"));
    EXPECT_FALSE(fs::exists(m_folder + "ads/ad1001.srf"));
    EXPECT_FALSE(fs::exists(m_folder + "ads/ad1100.srf"));
}

TEST_F(FileUpdateServiceTest, ProgramUpdatesAreTakenOnlyWithAValidSignature)
{
    // A fresh key pair per run. Its public key becomes the build's key for this test and is
    // removed at the end.
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES], secretKey[crypto_sign_SECRETKEYBYTES];
    ASSERT_EQ(sodium_init() >= 0, true);
    crypto_sign_keypair(publicKey, secretKey);
    xSignatureSetKeyForTests(publicKey);
    // Registers the controller resources so the program resource can be found below.
    m_resources->AddControllerResources(&m_parent);
    ResourceHandle program = m_resources->FindResource("Quorumatic", cResTypeFile);
    ASSERT_NE(program, cResNone);
    std::ofstream(m_program + "Quorumatic") << "old program";
    fs::permissions(m_program + "Quorumatic", fs::perms::owner_all);
    fs::create_directories(m_served + "v10");
    std::string fresh = "new program";
    // Signs the prefix for the given file name followed by the bytes, so a signature made for
    // another name does not verify for this one.
    auto sign = [&](const std::string& text, const std::string& forFile = "Quorumatic") {
        std::string message = xSignaturePrefix(forFile) + text;
        std::string signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                             secretKey);
        return signature;
    };
    // A build whose version record says major.minor (the running program is 1.1.0.106).
    auto build = [](uint32_t major, uint32_t minor) {
        VersionRecord record = ProgramVersionRecord();
        record.fixed.fileVersionMS = major << 16 | minor;
        record.fixed.fileVersionLS = 0;
        return "#!/bin/sh\n" + std::string(reinterpret_cast<const char*>(&record), sizeof record);
    };
    // 1.0 is older and 1.2 newer than the running 1.1.0.106.
    const std::string older = build(1, 0), newer = build(1, 2);
    struct Case
    {
        const char* name;
        const std::string& served;
        const char* signature; // nullptr: none served
        bool taken;
    };
    const std::string good = sign(fresh), wrong = sign("another program"), updater = sign(fresh, "QuorUpd");
    const std::string goodOlder = sign(older), goodNewer = sign(newer);
    const Case cases[] = {{"unsigned", fresh, nullptr, false},
                          {"wrongly signed", fresh, wrong.c_str(), false},
                          {"signed as the updater", fresh, updater.c_str(), false},
                          {"signed", fresh, good.c_str(), true},
                          {"an older build signed", older, goodOlder.c_str(), false},
                          {"a newer build signed", newer, goodNewer.c_str(), true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_trace.Clear();
        m_parent.continues = 0;
        // The previous case's registration, download and signature file are removed so each case
        // starts without them.
        m_resources->SetUpdateFile(program, "");
        fs::remove(m_program + "Quorumatic.upd");
        fs::remove(m_program + "Quorumatic.upd.sig");
        Serve("v10/Quorumatic.exe", c.served);
        // The previous signature is removed before the current one, if any, is served.
        fs::remove(m_served + "v10/Quorumatic.exe.sig");
        if (c.signature)
            Serve("v10/Quorumatic.exe.sig", std::string(c.signature, crypto_sign_BYTES));
        // A new master per case, so no state from the case before decides this one.
        delete m_service;
        m_service = new FileUpdateService(&m_parent, m_data);
        m_service->Init("QRM/1.1");
        m_service->SetProgramFolder(m_program);
        Start(Header() +
              "Command=update dont_check_version\nClient Path=Quorumatic.exe\nVersion=1.0\n"
              "Group Priority=0\nMandatory=true\n" +
              Versions());
        ASSERT_EQ(RunToContinue(), 0);
        EXPECT_EQ(Settle(100), 0);
        EXPECT_EQ(m_parent.continues, 1);
        // Either way, the running program file keeps its bytes and mode; only an update path may
        // be registered.
        EXPECT_EQ(std::ifstream(m_program + "Quorumatic").rdbuf() != nullptr, true);
        std::stringstream old;
        old << std::ifstream(m_program + "Quorumatic").rdbuf();
        EXPECT_EQ(old.str(), "old program") << "the resource service replaces it later, if at all";
        EXPECT_EQ(fs::status(m_program + "Quorumatic").permissions(), fs::perms::owner_all);
        if (c.taken)
        {
            // Taken: the update path is the .upd beside the program, and there is no attention
            // line.
            EXPECT_EQ(m_resources->GetUpdatePath(program), m_program + "Quorumatic.upd");
            EXPECT_FALSE(m_trace.Contains("Attention:"));
        }
        else
        {
            EXPECT_EQ(m_resources->GetUpdatePath(program), "") << "no restart";
            // Refused: exactly one attention line, no .upd file and no update path.
            EXPECT_EQ(Count("Attention: FileUpdateService: the protected file \"Quorumatic.exe\""), 1u);
            EXPECT_FALSE(fs::exists(m_program + "Quorumatic.upd"));
        }
    }
    xSignatureSetKeyForTests(nullptr);
}

TEST_F(FileUpdateServiceTest, ALocalWriteFailureNamesTheFolderAndTheReason)
{
    fs::create_directories(m_served + "v10");
    // 64 KiB to write, far above the 1000-byte file size limit set below.
    Serve("v10/Srf\\ChatBox.srf", std::string(64 * 1024, 'c'));
    Start(Header() +
          "Command=update dont_check_version\nVersion=1.0\nMandatory=1\nGroup Priority=0\n"
          "Client Path=Srf\\ChatBox.srf\n" +
          Versions());
    // The limit is applied only once parsing is done, so only the download's writes run into it.
    ASSERT_EQ(Run([&] { return m_trace.Contains("Done parsing update script."); }), 0);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // SIGXFSZ is ignored, so passing the limit makes the write fail with an error instead of
    // ending the process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    int16_t code = Run([] { return false; }, 5000);
    // Restored before any check, so later writes, including the trace's, are not limited.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(code, FileUpdateService::cFailureCode);
    // The expected text is the system's message for EFBIG after the folder name.
    std::string expected = "Cannot write in " + m_program + "Srf: File too large";
    EXPECT_TRUE(m_trace.Contains("ERROR: FileUpdateService: " + expected + "."));
    EXPECT_NE(std::string(xGetExceptionDetail()).find(expected), std::string::npos) << "the code's detail";
    EXPECT_FALSE(fs::exists(m_program + "Srf/ChatBox.srf.upd"));
    // Cleared so the detail does not reach later tests.
    xSetExceptionDetail(nullptr);
}

TEST_F(FileUpdateServiceTest, ASponsorAdThatFailsIsReadyWithoutANameAndPlayGoesOn)
{
    Start(Header() + "Command=set variable\nVariable=AdServerFolder\nValue=ads\n");
    ASSERT_EQ(RunToContinue(), 0);
    Event sponsor(ET_QuorSponsorAd);
    sponsor.SetParam(0, "missing.srf");
    sponsor.SetParam(1, "Missing");
    m_parent.PostTo(m_service, sponsor);
    // The sponsor ad is missing after play went on: it is answered with an empty name and raises
    // no code.
    ASSERT_EQ(Run([&] { return !m_parent.sponsors.empty(); }), 0) << "no code after play went on";
    EXPECT_EQ(m_parent.sponsors[0], "");
    EXPECT_TRUE(
        m_trace.Contains("ERROR: FileUpdateService failed to download the sponsor ad \"missing.srf\""));
    EXPECT_FALSE(fs::exists(m_folder + "ads/missing.srf"));
    EXPECT_FALSE(m_trace.Contains("Message box"));
}

namespace
{
std::string Contents(const std::string& path)
{
    std::stringstream s;
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
}
} // namespace

TEST_F(FileUpdateServiceTest, ProtectedFilesAreNeitherUpdatedUnsignedNorRenamedNorDeleted)
{
    // The program folder as installed beside the client: its programs, its settings and an executable a
    // user put there. Each must stay byte for byte with its mode.
    const std::vector<std::string> kept = {"QuorUpd", "Quorumatic", "Quor.ini", "helper.sh"};
    std::map<std::string, std::pair<std::string, fs::perms>> before;
    for (const std::string& name : kept)
    {
        // Each kept name except the settings file is written as a shell script with owner all and
        // group read. The settings file gets owner read and write only.
        bool program = name != "Quor.ini";
        std::ofstream(m_program + name) << (program ? "#!/bin/sh\necho " + name + "\n" : "[Settings]\nx=1\n");
        fs::permissions(m_program + name, program ? fs::perms::owner_all | fs::perms::group_read
                                                  : fs::perms::owner_read | fs::perms::owner_write);
        before[name] = {Contents(m_program + name), fs::status(m_program + name).permissions()};
    }
    // A stray .upd in Srf that the rename cases try to move onto protected names. It must remain
    // after each case.
    std::ofstream(m_program + "Srf/leftover.upd") << "#!/bin/sh\necho hostile\n";
    m_resources->AddControllerResources(&m_parent);
    // The search path holds only the program folder, so resources resolve there.
    xFileResetSearchPath();
    xFileAddToSearchPath(xFileSpec(m_program.c_str()));
    fs::create_directories(m_served + "v10/Srf");
    struct Case
    {
        const char* clientPath;
        bool leavesTheFolder; // refused by the folder rules before anything else
    };
    // The two programs in several spellings, including a case and .exe change, the settings file
    // and a user script. The ./ and Srf/.. spellings are refused by the folder rules first.
    const Case cases[] = {{"QuorUpd", false},     {"quorupd.EXE", false},      {"Quorumatic", false},
                          {"./Quorumatic", true}, {"Srf/../Quorumatic", true}, {"Quor.ini", false},
                          {"helper.sh", false}};
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES], secretKey[crypto_sign_SECRETKEYBYTES];
    ASSERT_GE(sodium_init(), 0);
    crypto_sign_keypair(publicKey, secretKey);
    // Checks the bytes and mode of every kept file, that the parent got no resource update
    // request, and that neither program has an update path.
    auto unchanged = [&](const std::string& what) {
        for (const std::string& name : kept)
        {
            EXPECT_EQ(Contents(m_program + name), before[name].first) << what << ": " << name;
            EXPECT_EQ(fs::status(m_program + name).permissions(), before[name].second)
                << what << ": " << name;
        }
        EXPECT_EQ(m_parent.updateRequests, 0) << what << ": no updater, no restart";
        for (const char* program : {"QuorUpd", "Quorumatic"})
            EXPECT_EQ(m_resources->GetUpdatePath(m_resources->FindResource(program, cResTypeFile)), "")
                << what;
    };
    for (const Case& c : cases)
    {
        // Whatever the name, the served file is a shell script.
        Serve(std::string("v10/") + c.clientPath, "#!/bin/sh\necho hostile\n");
        // An update without a signature, by a build without a key and by one with a key.
        for (bool key : {false, true})
        {
            std::string what = std::string("update ") + c.clientPath + (key ? " (key)" : " (no key)");
            SCOPED_TRACE(what);
            // Each name is tried with no key, so nothing can be verified, and with a key while
            // nothing is signed.
            xSignatureSetKeyForTests(key ? publicKey : nullptr);
            m_trace.Clear();
            m_parent.continues = 0;
            Renew();
            Start(Header() + "Command=update dont_check_version\nClient Path=" + c.clientPath +
                  "\nVersion=1.0\nGroup Priority=0\nMandatory=true\n" + Versions());
            // Folder-rule refusals are script faults and raise the failure code. Other names are
            // refused with a logged line, and play goes on.
            if (c.leavesTheFolder)
                EXPECT_EQ(Run([] { return false; }, 3000), FileUpdateService::cFailureCode);
            else
            {
                ASSERT_EQ(RunToContinue(), 0);
                EXPECT_EQ(Settle(100), 0);
                EXPECT_TRUE(m_trace.Contains(key ? "Attention: FileUpdateService: the protected file"
                                                 : "is a protected file and this build has no key"));
            }
            // Pending updates are applied before the check, so any registered update would already
            // have changed the kept files.
            m_resources->ApplyPendingUpdates();
            unchanged(what);
        }
        xSignatureSetKeyForTests(nullptr);
        // A rename onto the protected name, a rename away from it, and a delete of it. Each must
        // fail the script.
        const std::pair<const char*, std::string> statements[] = {
            {"rename onto",
             "Command=rename\nOld Path=Srf\\leftover.upd\nNew Path=" + std::string(c.clientPath)},
            {"rename away",
             "Command=rename\nOld Path=" + std::string(c.clientPath) + "\nNew Path=Srf\\gone.srf"},
            {"delete", "Command=delete\nClient Path=" + std::string(c.clientPath)},
        };
        for (const auto& [action, statement] : statements)
        {
            std::string what = std::string(action) + " " + c.clientPath;
            SCOPED_TRACE(what);
            m_trace.Clear();
            Renew();
            Start(Header() + statement + "\n");
            EXPECT_EQ(Run([] { return false; }, 3000), FileUpdateService::cFailureCode);
            EXPECT_TRUE(m_trace.Contains(c.leavesTheFolder ? "must name a file inside the program folder"
                                                           : "is a protected file; a script may not"));
            unchanged(what);
            EXPECT_TRUE(fs::exists(m_program + "Srf/leftover.upd"));
        }
    }

    // Content still updates and is put in place.
    Serve("v10/Srf\\ChatBox.srf", "new chat box");
    std::ofstream(m_program + "Srf/ChatBox.srf") << "old chat box";
    m_parent.continues = 0;
    Renew();
    Start(Header() +
          "Command=update dont_check_version\nClient Path=Srf\\ChatBox.srf\nVersion=1.0\nGroup Priority=0\n"
          "Mandatory=true\n" +
          Versions());
    ASSERT_EQ(RunToContinue(), 0);
    EXPECT_EQ(UpdatePath("ChatBox.srf"), m_program + "Srf/ChatBox.srf.upd");
    m_resources->ApplyPendingUpdates();
    EXPECT_EQ(Contents(m_program + "Srf/ChatBox.srf"), "new chat box");
    xFileResetSearchPath();
}

TEST_F(FileUpdateServiceTest, TheResourceServicePutsAProtectedFileInPlaceOnlyWithAValidSignature)
{
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES], secretKey[crypto_sign_SECRETKEYBYTES];
    ASSERT_GE(sodium_init(), 0);
    crypto_sign_keypair(publicKey, secretKey);
    xSignatureSetKeyForTests(publicKey);
    xFileResetSearchPath();
    xFileAddToSearchPath(xFileSpec(m_program.c_str()));
    // The updater resource resolves through the search path set above.
    ResourceHandle updater = m_resources->FindResource("QuorUpd", cResTypeFile);
    ASSERT_NE(updater, cResNone);
    std::string download = m_program + "QuorUpd.upd";
    struct Case
    {
        const char* name;
        const char* signedText; // nullptr: no signature
        const char* signedFor;
        bool taken;
    };
    // Only a signature over the prefix for the updater's own name plus the exact new bytes is
    // accepted. The taken case writes that name in lower case with .exe, and it still matches.
    const Case cases[] = {{"unsigned", nullptr, "QuorUpd", false},
                          {"signed for other bytes", "other", "QuorUpd", false},
                          {"signed as the program", "#!/bin/sh\necho new\n", "Quorumatic", false},
                          {"signed", "#!/bin/sh\necho new\n", "quorupd.exe", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::ofstream(m_program + "QuorUpd") << "old updater";
        fs::permissions(m_program + "QuorUpd", fs::perms::owner_all);
        // The .upd holds the same new bytes in every case; only the signature differs.
        std::ofstream(download) << "#!/bin/sh\necho new\n";
        fs::remove(download + ".sig");
        if (c.signedText)
        {
            std::string text = xSignaturePrefix(c.signedFor) + c.signedText;
            unsigned char signature[crypto_sign_BYTES];
            crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(text.data()),
                                 text.size(), secretKey);
            std::ofstream(download + ".sig", std::ios::binary)
                .write(reinterpret_cast<const char*>(signature), sizeof signature);
        }
        m_resources->SetUpdateFile(updater, download.c_str());
        m_resources->ApplyPendingUpdates();
        // Taken or not, the download and its signature are removed, the update path is cleared and
        // the mode is kept. A refusal is announced by an attention line.
        EXPECT_EQ(Contents(m_program + "QuorUpd"), c.taken ? "#!/bin/sh\necho new\n" : "old updater");
        EXPECT_EQ(fs::status(m_program + "QuorUpd").permissions(), fs::perms::owner_all);
        EXPECT_FALSE(fs::exists(download));
        EXPECT_FALSE(fs::exists(download + ".sig"));
        EXPECT_EQ(m_resources->GetUpdatePath(updater), "");
        EXPECT_EQ(m_trace.Contains("Attention: ResourceService: the replacement"), !c.taken);
        m_trace.Clear();
    }
    xFileResetSearchPath();
    xSignatureSetKeyForTests(nullptr);
}

namespace
{
// Counts the entries of /proc/self/fd, which on Linux lists this process's open descriptors. The
// iterator's own descriptor is included in every count, so counts compare evenly.
size_t OpenDescriptors()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// Sets an environment variable for one scope (nullptr removes it) and puts the old value back.
class ScopedEnv
{
public:
    // Records whether the variable existed and its value before changing it, so the destructor can
    // restore it or remove it again.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        m_had = std::getenv(name) != nullptr;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Kept as a pointer, so the name must outlive the object; the callers pass string literals.
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};
} // namespace

TEST_F(FileUpdateServiceTest, FailingScriptRunsLeaveNoDescriptorOpen)
{
    // As a headless program without its window and without a desktop (no video driver opens a window of
    // its own for the box): a failed check asks through the system's box.
    ScopedEnv interactive("QUOR_NONINTERACTIVE", "0");
    ScopedEnv video("SDL_VIDEODRIVER", "none");
    ScopedEnv x11("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    // Clears any recorded message box answers before the runs.
    xMessageBoxClearAnswers();
    // A damaged srf and a plain text file for the version-check cases.
    std::ofstream(m_program + "Srf/damaged.srf") << "not an srf file";
    std::ofstream(m_program + "notes.txt") << "text";
    struct Case
    {
        const char* name;
        std::string script; // empty: no script file at all
        int16_t code;
    };
    // Expected codes: the failure code for script faults, the file type code for a version read
    // from a text file, and 12005 for deleting a missing file.
    const Case cases[] = {
        {"no script version", "[Update Script]\nShow ID=QRM\n", FileUpdateService::cFailureCode},
        {"no script file", "", FileUpdateService::cFailureCode},
        {"damaged srf checked, then a fault",
         Header() + "1 Goto=Check\n2 Goto=Bad\n[Check]\nCommand=if client_path LessThan version then stop\n"
                    "Client Path=Srf\\damaged.srf\nVersion=1.0\n[Bad]\nCommand=fetch\n",
         FileUpdateService::cFailureCode},
        {"version of a text file",
         Header() + "Command=if client_path EqualTo version then stop\n"
                    "Client Path=notes.txt\nVersion=1.0\n",
         FileUpdateService::cFileTypeCode},
        {"delete of a missing file", Header() + "Command=delete\nClient Path=gone.txt\n", 12005},
    };
    std::string script = m_program + "UpdateScript.ini";
    // Each run removes and rewrites the script, renews the service and runs the script locally
    // under xProtected, returning the code raised.
    auto run = [&](const Case& c) {
        fs::remove(script);
        if (!c.script.empty())
            std::ofstream(script) << c.script;
        Renew();
        return xProtected([&] { m_service->RunLocalScript(script); });
    };
    // A first pass checks the codes and opens anything opened once, before the baseline count is
    // taken.
    for (const Case& c : cases)
        EXPECT_EQ(run(c), c.code) << c.name;
    const size_t before = OpenDescriptors();
    // 400 rounds of the five cases. A descriptor left open by any run shows as a higher count in
    // the round where it happens.
    for (int round = 0; round < 400; ++round)
        for (const Case& c : cases)
        {
            run(c);
            ASSERT_EQ(OpenDescriptors(), before) << c.name << ", round " << round;
        }
}

namespace
{
int gPumped = 0;

intptr_t CountPumped(xWindow, uint32_t, uintptr_t, intptr_t)
{
    ++gPumped;
    return 0;
}
} // namespace

TEST_F(FileUpdateServiceTest, ALongScriptKeepsTheWindowAnswering)
{
    std::string calls, sections;
    // 500 top-level calls, each to a section whose condition (running version greater than 9) is
    // false, so every section runs and none stops.
    for (int i = 1; i <= 500; ++i)
    {
        std::string n = std::to_string(i);
        calls += n + " Goto=S" + n + "\n";
        sections += "[S" + n + "]\nCommand=if this GreaterThan version then stop\nVersion=9\n";
    }
    std::string script = m_program + "UpdateScript.ini";
    std::ofstream(script) << Header() << calls << sections;
    xWindow window = xCreateMessageWindow(&CountPumped);
    ASSERT_NE(window, 0u);
    gPumped = 0;
    // 1000 messages are queued before the run. At least 500 handled during it shows that the run
    // handles window messages while it works.
    for (int i = 0; i < 1000; ++i)
        xPostMessage(window, xWM_USER + 1, 0, 0);
    // Nothing else pumps until the run returns: every message counted was handled during it.
    EXPECT_EQ(xProtected([&] { m_service->RunLocalScript(script); }), 0);
    EXPECT_GE(gPumped, 500);
    EXPECT_TRUE(m_trace.Contains("FileUpdateService: Done parsing update script."));
    // The remaining messages are drained before the window is destroyed.
    while (PumpOneMessage())
    {
    }
    xDestroyMessageWindow(window);
}

TEST_F(FileUpdateServiceTest, SlavesRelayToTheMasterAndHearItsAnnouncements)
{
    Parent screen(&m_parent);
    // Built with only a parent, it is a slave and finds the existing master.
    FileUpdateService slave(&screen);
    EXPECT_EQ(slave.GetMaster(), m_service);
    screen.SendTo(&slave, ET_Startup);
    Start(Header() + "Command=set variable\nVariable=AdServerFolder\nValue=ads\n");
    // Both the screen under the slave and the master's parent must each hear exactly one continue.
    ASSERT_EQ(Run([&] { return screen.continues > 0 && m_parent.continues > 0; }), 0);
    EXPECT_EQ(m_parent.continues, 1);
    EXPECT_EQ(screen.continues, 1);
    // An ad event given to the slave is the master's to serve; its answer reaches both users.
    Event sponsor(ET_QuorSponsorAd);
    // A path out of the ad folder, so the master's answer is an empty name.
    sponsor.SetParam(0, "..\\evil.srf");
    sponsor.SetParam(1, "Evil");
    screen.SendTo(&slave, sponsor);
    ASSERT_EQ(Run([&] { return !screen.sponsors.empty() && !m_parent.sponsors.empty(); }), 0);
    EXPECT_EQ(screen.sponsors, std::vector<std::string>{""});
    EXPECT_EQ(m_parent.sponsors, std::vector<std::string>{""});
    screen.SendTo(&slave, ET_Shutdown);
}

TEST_F(FileUpdateServiceTest, MasterAndSlaveRulesAreReported)
{
    Parent screen(&m_parent);
    struct Case
    {
        const char* name;
        std::function<void()> act;
        const char* report;
    };
    const Case cases[] = {
        {"slave without parent", [] { FileUpdateService orphan(nullptr); },
         "ERROR: A FileUpdateService slave must have a parent."},
        {"slave initialised",
         [&] {
             FileUpdateService slave(&screen);
             slave.Init("QRM/1.1");
         },
         "Attention: A FileUpdateService slave does not get initialized."},
        {"slave started twice",
         [&] {
             FileUpdateService slave(&screen);
             screen.SendTo(&slave, ET_Startup);
             screen.SendTo(&slave, ET_Startup);
         },
         "Attention: File Update Service slave started up more than once."},
        {"second master", [&] { FileUpdateService second(&m_parent, m_data); },
         "ERROR: FileUpdateService master already instantiated."},
        // The second master took the class with it when it went.
        {"slave without master", [&] { FileUpdateService late(&screen); },
         "ERROR: FileUpdateService master not instantiated."},
    };
    for (const Case& c : cases)
    {
        m_trace.Clear();
        c.act();
        EXPECT_TRUE(m_trace.Contains(c.report)) << c.name;
    }
}

TEST_F(FileUpdateServiceTest, AnInstalledProgramWithCurrentPackagedContentDownloadsNothing)
{
    // The installed layout: the program folder is the user's and starts without content; the packaged
    // content comes after it on the search path.
    std::string packaged = m_folder + "share/";
    fs::create_directories(packaged + "Srf");
    WriteBytes(packaged + "Srf/ChatBox.srf", Srf("1.2.0"));
    WriteBytes(packaged + "Srf/Choose.srf", Srf("1.2.0"));
    xFileResetSearchPath();
    xFileAddToSearchPath(xFileSpec(m_program.c_str()));
    xFileAddToSearchPath(xFileSpec(packaged.c_str()));
    fs::create_directories(m_served + "v12");
    Serve("v12/Srf\\ChatBox.srf", Srf("1.2.0"));
    Serve("v12/Srf\\Choose.srf", Srf("1.2.0"));
    auto sections = [](const std::string& file) {
        std::string keys =
            "Client Path=Srf\\" + file + ".srf\nVersion=1.2.0\nGroup Priority=0\nMandatory=true\n";
        return "[" + file + "]\n1 Goto=" + file + "Missing\n2 Goto=" + file + "Old\n[" + file +
               "Missing]\nCommand=if client_path DoesNotExist then update\n" + keys + "[" + file +
               "Old]\nCommand=if client_path LessThan version then update\n" + keys;
    };
    // Only ChatBox.srf: the packaged copy at 1.2.0 exists and is current, so neither condition
    // holds and nothing is fetched.
    Start(Header() + "1 Goto=ChatBox\n" + sections("ChatBox") + Versions());
    ASSERT_EQ(RunToContinue(), 0);
    EXPECT_EQ(m_parent.waits, 0);
    EXPECT_FALSE(m_trace.Contains("Update file  0"));
    EXPECT_FALSE(fs::exists(m_program + "Srf/ChatBox.srf.upd"));

    // A copy in the user's folder comes first: an older one there is updated.
    WriteBytes(m_program + "Srf/Choose.srf", Srf("1.0"));
    m_parent.continues = 0;
    Renew();
    Start(Header() + "1 Goto=ChatBox\n2 Goto=Choose\n" + sections("ChatBox") + sections("Choose") +
          Versions());
    ASSERT_EQ(RunToContinue(), 0);
    // Choose.srf's user copy at 1.0 is found first and is older, so there is one wait and one
    // update. ChatBox.srf still resolves to the current packaged copy.
    EXPECT_EQ(m_parent.waits, 1);
    EXPECT_EQ(UpdatePath("Choose.srf"), m_program + "Srf/Choose.srf.upd");
    EXPECT_EQ(UpdatePath("ChatBox.srf"), "");
    EXPECT_FALSE(fs::exists(m_program + "Srf/ChatBox.srf.upd"));
    xFileResetSearchPath();
}
