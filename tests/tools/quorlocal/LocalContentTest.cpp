// The local run's content with made-up content files: the publisher offers exactly the registered content
// (program and unknown files aside) with each file's version, packs what deflate makes smaller, packs
// again only what changed and drops what is gone; the client's own update service then fetches the
// missing files from quorweb through its HTTP engine ("\" in the targets, "ZIP " containers unpacked) and
// a complete program folder fetches nothing.
#include "ContentPublisher.h"
#include "GameClient/Client/DispatchInfo.h"
#include "GameClient/Client/OnlineDataProvider.h"
#include "GameClient/Config/ClientConfig.h"
#include "GameClient/Config/VersionRecord.h"
#include "GameClient/Dispatch/DispatchFile.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Resource/SrfVersionText.h"
#include "GameClient/Update/FileUpdateService.h"
#include "LocalSite.h"
#include "LoopStep.h"
#include "QuorWebProcess.h"
#include "SigningKey.h"
#include "SrfWriter.h"
#include "TraceCapture.h"
#include "XPlat/Linux/xSockLookup.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xSignature.h"
#include "XPlat/X/xSock.h"
#include "XPlat/X/xSockQ.h"
#include "XPlat/X/xUnzip.h"
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace
{
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Srf(const std::string& version, const SrfWriter::Bytes& data)
{
    SrfWriter writer(1);
    if (!version.empty())
        writer.AddVersionText(version);
    writer.Add(0x54455854, 1, data);
    SrfWriter::Bytes bytes = writer.Build();
    return std::string(bytes.begin(), bytes.end());
}

SrfWriter::Bytes Noise(size_t size)
{
    std::mt19937 random(15);
    SrfWriter::Bytes bytes(size);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

long NowMs()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

struct Expected
{
    const char* clientPath;
    const char* relative;
    const char* version;
    bool packed;
};

// In the registry's order: the fonts first, then the SRF files by folder.
const Expected cExpected[] = {
    {"Fonts\\Quor____.ttf", "Fonts/Quor____.ttf", "1.1.0", true},
    {"Srf\\ChatBox.srf", "Srf/ChatBox.srf", "1.4.2", true},
    {"Music\\MComp.srf", "Music/MComp.srf", "1.1.0", false},
    {"Sfx\\Sfx.srf", "Sfx/Sfx.srf", "2.0.1", true},
};

class TestData : public OnlineDataProvider
{
public:
    const ClientConfig& GetOnlineConfig() const override { return config; }
    VersionNumber GetProgramVersion() const override { return VersionNumber(1, 1, 0, 106); }
    const char* GetProgramFilePath() const override { return "/nonexistent/Quorumatic"; }
    const char* GetAdFolderPath() const override { return "/nonexistent/Ads/"; }
    void SetAdServerFolder(const char* folder) override { adServerFolder = folder; }
    void SetAdExpirationDays(int32_t) override {}
    ClientConfig config;
    std::string adServerFolder;
};

class Parent : public EventHandler
{
public:
    Parent() : EventHandler(nullptr) {}
    int16_t Handle(Event& event) override
    {
        continues += event.GetType() == ET_FileUpdateContinue;
        updateRequests += event.GetType() == ET_ResourceUpdateRequest;
        return 1;
    }
    int continues = 0;
    // What sets the client's update pending (the program then restarts through the updater).
    int updateRequests = 0;
};

class LocalContent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quor-local-content-XXXXXX";
        m_folder = mkdtemp(pattern);
        m_content = m_folder / "content";
        m_site = m_folder / "site";
        std::string repeated;
        for (int i = 0; i < 400; ++i)
            repeated += "glyph outline " + std::to_string(i % 7) + "\n";
        WriteFile(m_content / "Fonts/Quor____.ttf", repeated);
        WriteFile(m_content / "Srf/ChatBox.srf", Srf("1.4.2", SrfWriter::Bytes(20000, 'c')));
        WriteFile(m_content / "Music/MComp.srf", Srf("", Noise(3000)));
        WriteFile(m_content / "Sfx/Sfx.srf", Srf("2.0.1.*", SrfWriter::Bytes(5000, 's')));
        // Neither offered: the updater program and a file the client does not register.
        WriteFile(m_content / "QuorUpd", repeated);
        WriteFile(m_content / "Srf/Extra.srf", Srf("1.0.0", SrfWriter::Bytes(100, 'e')));
    }
    void TearDown() override { fs::remove_all(m_folder); }
    // Starts quorweb on the site, writes the site for it with content and reads its dispatch file.
    void ServeSite(QuorWebProcess& web, const std::vector<ContentEntry>& content, DispatchInfo& dispatch)
    {
        web.AddArguments({"--site", m_site.string()});
        ASSERT_TRUE(web.Start()) << web.Error();
        LocalSite site;
        site.webPort = web.Port();
        site.ircPort = 16667;
        site.content = content;
        std::string error;
        ASSERT_TRUE(site.Write(m_site.string(), error)) << error;
        ClientConfig overrides;
        ASSERT_TRUE(DispatchFile::Read((m_site / LocalSite::cDispatchPath).c_str(), "QRM",
                                       SrfVersionFromText("1.0.0"), overrides, dispatch));
    }
    // The client's file and network layers, its files in program.
    void StartClientLayers(const fs::path& program)
    {
        xFileStartup(100);
        xFileResetSearchPath();
        xFileAddToSearchPath(xFileSpec((program.string() + "/").c_str()));
        xPlatLookupSetFilesOnly(true);
        xSockStartupInfo info{};
        xSockStartup(nullptr, 0x0101, &info, 12);
        xSockQStartup(16, nullptr, 60000, 0);
        xUnzipStartup();
    }
    void StopClientLayers()
    {
        xUnzipCleanup();
        xSockQCleanup();
        xSockCleanup();
        xFileResetSearchPath();
        xFileCleanup();
    }
    // One run of the client's update service in program against dispatch; the code raised, if any.
    int16_t RunUpdate(Parent& parent, TestData& data, DispatchInfo& dispatch, const fs::path& program)
    {
        parent.continues = 0;
        FileUpdateService service(&parent, data);
        service.Init("QRM/1.1");
        service.SetProgramFolder(program.string() + "/");
        Event startup(ET_Startup);
        SetDispatchInfoParam(startup, 0, &dispatch);
        parent.PostTo(&service, startup);
        long end = NowMs() + 20000;
        int16_t code = 0;
        while (parent.continues == 0 && code == 0 && NowMs() < end)
            code = LoopStep(parent, 1);
        return code;
    }

    fs::path m_folder, m_content, m_site;
};
} // namespace

TEST_F(LocalContent, RegisteredFilesArePublishedWithTheirVersionsPackedWhenSmaller)
{
    WriteFile(m_site / "quorumatic/content/0.9.0/Srf/Old.srf", "from an earlier run");
    ContentPublisher publisher;
    std::string error;
    ASSERT_TRUE(publisher.Publish(m_content.string(), m_site.string(), error)) << error;
    EXPECT_FALSE(fs::exists(m_site / "quorumatic/content/0.9.0"));

    const std::vector<ContentEntry>& entries = publisher.Entries();
    ASSERT_EQ(entries.size(), std::size(cExpected));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const Expected& e = cExpected[i];
        SCOPED_TRACE(e.clientPath);
        EXPECT_EQ(entries[i].clientPath, e.clientPath);
        EXPECT_EQ(entries[i].version, e.version);
        EXPECT_EQ(entries[i].packed, e.packed);
        std::string served = ReadFile(m_site / "quorumatic/content" / e.version / e.relative);
        std::string source = ReadFile(m_content / e.relative);
        EXPECT_EQ(entries[i].servedBytes, served.size());
        if (e.packed)
        {
            EXPECT_EQ(served.rfind("ZIP ", 0), 0u);
            EXPECT_LT(served.size(), source.size());
        }
        else
        {
            EXPECT_EQ(served, source);
        }
    }

    LocalSite site;
    site.content = entries;
    std::string script = site.ScriptText();
    EXPECT_NE(script.find("1 Goto=Ads\n2 Goto=Content\n"), std::string::npos) << script;
    EXPECT_NE(script.find("[Content 2]\nCommand=if client_path DoesNotExist then update dont_check_version\n"
                          "Client Path=Srf\\ChatBox.srf\nVersion=1.4.2\nGroup Priority=0\nMandatory=true\n"
                          "File Size Bytes=" +
                          std::to_string(entries[1].servedBytes) + "\n"),
              std::string::npos)
        << script;
    // One folder per version, named once.
    EXPECT_NE(script.find("[Server Version Folders]\n1.1.0=quorumatic/content/1.1.0\n"
                          "1.4.2=quorumatic/content/1.4.2\n2.0.1=quorumatic/content/2.0.1\n"),
              std::string::npos)
        << script;
    EXPECT_EQ(script.find("Extra.srf"), std::string::npos);
    EXPECT_EQ(script.find("QuorUpd"), std::string::npos);

    // Without content the script only names the ad folder.
    site.content.clear();
    EXPECT_EQ(site.ScriptText().find("Content"), std::string::npos);
}

TEST_F(LocalContent, ALaterRunRepublishesOnlyWhatChangedAndDropsWhatIsGone)
{
    ContentPublisher first;
    std::string error;
    ASSERT_TRUE(first.Publish(m_content.string(), m_site.string(), error)) << error;
    fs::path chatBox = m_site / "quorumatic/content/1.4.2/Srf/ChatBox.srf";
    fs::path font = m_site / "quorumatic/content/1.1.0/Fonts/Quor____.ttf";
    // Marked older than their sources' next change, and so found again only when untouched.
    auto past = fs::last_write_time(chatBox) - std::chrono::hours(1);
    fs::last_write_time(chatBox, past);
    fs::last_write_time(m_content / "Srf/ChatBox.srf", past - std::chrono::hours(1));
    std::string newFont(5000, 'n');
    WriteFile(m_content / "Fonts/Quor____.ttf", newFont);
    fs::remove(m_content / "Music/MComp.srf");

    ContentPublisher second;
    ASSERT_TRUE(second.Publish(m_content.string(), m_site.string(), error)) << error;
    ASSERT_EQ(second.Entries().size(), std::size(cExpected) - 1);
    EXPECT_EQ(fs::last_write_time(chatBox), past) << "an unchanged file is not packed again";
    EXPECT_EQ(second.Entries()[1].clientPath, "Srf\\ChatBox.srf");
    EXPECT_EQ(second.Entries()[1].servedBytes, first.Entries()[1].servedBytes);
    EXPECT_TRUE(second.Entries()[1].packed);
    EXPECT_EQ(second.Entries()[0].servedBytes, fs::file_size(font));
    EXPECT_LT(fs::file_size(font), newFont.size()) << "the changed font is packed anew";
    EXPECT_FALSE(fs::exists(m_site / "quorumatic/content/1.1.0/Music/MComp.srf"));
    for (const ContentEntry& entry : second.Entries())
        EXPECT_NE(entry.clientPath, "Music\\MComp.srf");
}

TEST_F(LocalContent, TheUpdateServiceFetchesTheMissingFilesFromQuorwebAndNothingForACompleteFolder)
{
    ContentPublisher publisher;
    std::string error;
    ASSERT_TRUE(publisher.Publish(m_content.string(), m_site.string(), error)) << error;
    QuorWebProcess web(QUORWEB_PATH, (m_folder / "accounts").string());
    DispatchInfo dispatch;
    ServeSite(web, publisher.Entries(), dispatch);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(dispatch.m_contentServers[0].m_port, web.Port());

    // Missing: a packed file and one served as it is.
    fs::path program = m_folder / "program";
    fs::copy(m_content, program, fs::copy_options::recursive);
    fs::remove(program / "Srf/ChatBox.srf");
    fs::remove(program / "Music/MComp.srf");

    TraceCapture trace;
    StartClientLayers(program);
    {
        TestData data;
        Parent parent;
        ResourceService resources(nullptr);
        for (int run = 0; run < 2; ++run)
        {
            SCOPED_TRACE(run == 0 ? "two files missing" : "complete folder");
            size_t before = web.Log().size();
            ASSERT_EQ(RunUpdate(parent, data, dispatch, program), 0);
            ASSERT_EQ(parent.continues, 1);
            EXPECT_EQ(data.adServerFolder, LocalSite::cAdFolder);
            resources.ApplyPendingUpdates();

            std::string requests = web.Log().substr(before);
            size_t gets = 0;
            for (size_t at = 0; (at = requests.find("GET /quorumatic/content/", at)) != std::string::npos;
                 ++at)
                ++gets;
            EXPECT_EQ(gets, run == 0 ? 2u : 0u) << requests;
            for (const Expected& e : cExpected)
                EXPECT_EQ(ReadFile(program / e.relative), ReadFile(m_content / e.relative)) << e.relative;
            EXPECT_FALSE(fs::exists(program / "Srf/ChatBox.srf.upd"));
        }
    }
    StopClientLayers();
    web.Stop();
}

TEST_F(LocalContent, ProgramsAreOfferedOnlySignedAndTakenOnlyUnderTheClientsOwnKey)
{
    // The host's program, newer than the client's 1.1.0.106.
    VersionRecord record = ProgramVersionRecord();
    record.fixed.fileVersionMS = 9u << 16;
    record.fixed.fileVersionLS = 0;
    std::string hostProgram =
        "#!/bin/sh\necho host\n" + std::string(reinterpret_cast<const char*>(&record), sizeof record);
    WriteFile(m_content / "Quorumatic", hostProgram);
    const std::string hostUpdater = ReadFile(m_content / "QuorUpd");
    const fs::path log = m_folder / ContentPublisher::cLogName;

    ContentPublisher withoutKey;
    std::string error;
    ASSERT_TRUE(withoutKey.Publish(m_content.string(), m_site.string(), error)) << error;
    for (const ContentEntry& entry : withoutKey.Entries())
        EXPECT_FALSE(entry.program) << entry.clientPath;
    EXPECT_NE(ReadFile(log).find("program files are not offered: there is no signing key"),
              std::string::npos);

    fs::path publicKey = m_folder / "signing.pub", otherPublic = m_folder / "other.pub";
    ASSERT_TRUE(SigningKey::Generate((m_folder / ContentPublisher::cSigningKeyName).string(),
                                     publicKey.string(), error))
        << error;
    ASSERT_TRUE(SigningKey::Generate((m_folder / "other.key").string(), otherPublic.string(), error))
        << error;
    ContentPublisher publisher;
    ASSERT_TRUE(publisher.Publish(m_content.string(), m_site.string(), error)) << error;
    std::vector<std::string> programs;
    for (const ContentEntry& entry : publisher.Entries())
        if (entry.program)
        {
            programs.push_back(entry.clientPath);
            EXPECT_EQ(entry.version, "9.0.0.0");
            fs::path served = m_site / "quorumatic/content/9.0.0.0" / entry.clientPath;
            EXPECT_TRUE(SigningKey::Verify(publicKey.string(), served.string(), error)) << error;
        }
    EXPECT_EQ(programs, (std::vector<std::string>{"Quorumatic", "QuorUpd"}));
    // A signature that no longer verifies (another key's, or of another form) is made again.
    fs::path servedProgram = m_site / "quorumatic/content/9.0.0.0/Quorumatic";
    WriteFile(servedProgram.string() + ".sig", std::string(cSignatureBytes, 'x'));
    ASSERT_TRUE(publisher.Publish(m_content.string(), m_site.string(), error)) << error;
    EXPECT_TRUE(SigningKey::Verify(publicKey.string(), servedProgram.string(), error)) << error;
    EXPECT_NE(ReadFile(log).find("program files are offered signed"), std::string::npos);

    QuorWebProcess web(QUORWEB_PATH, (m_folder / "accounts").string());
    DispatchInfo dispatch;
    ServeSite(web, publisher.Entries(), dispatch);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(
        ReadFile(m_site / LocalSite::cScriptPath)
            .find("Command=if this LessThan version then update\nClient Path=Quorumatic\nVersion=9.0.0.0\n"),
        std::string::npos);

    // A client with all its content and its own older programs.
    fs::path program = m_folder / "program";
    fs::copy(m_content, program, fs::copy_options::recursive);
    for (const char* name : {"Quorumatic", "QuorUpd"})
    {
        WriteFile(program / name, std::string("old ") + name);
        fs::permissions(program / name, fs::perms::owner_all);
    }
    uint8_t siteKey[cSignatureKeyBytes], otherKey[cSignatureKeyBytes];
    ASSERT_TRUE(xSignatureKeyFromHex(ReadFile(publicKey).substr(0, 64), siteKey));
    ASSERT_TRUE(xSignatureKeyFromHex(ReadFile(otherPublic).substr(0, 64), otherKey));
    TraceCapture trace;
    StartClientLayers(program);
    {
        TestData data;
        Parent parent;
        ResourceService resources(nullptr);
        resources.AddControllerResources(&parent);
        struct Case
        {
            const char* name;
            const uint8_t* key; // the key the client was built with
            bool taken;
        };
        const Case cases[] = {
            {"no key", nullptr, false}, {"another key", otherKey, false}, {"the site's key", siteKey, true}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            xSignatureSetKeyForTests(c.key);
            parent.updateRequests = 0;
            ASSERT_EQ(RunUpdate(parent, data, dispatch, program), 0);
            resources.ApplyPendingUpdates();
            EXPECT_EQ(ReadFile(program / "Quorumatic"), "old Quorumatic") << "replaced only by the updater";
            EXPECT_EQ(ReadFile(program / "QuorUpd"), c.taken ? hostUpdater : "old QuorUpd");
            EXPECT_EQ(fs::status(program / "QuorUpd").permissions(), fs::perms::owner_all);
            EXPECT_EQ(parent.updateRequests, c.taken ? 1 : 0)
                << "the updater is started only for a signed program";
            EXPECT_EQ(ReadFile(program / "Quorumatic.upd"), c.taken ? hostProgram : "");
        }
        xSignatureSetKeyForTests(nullptr);
    }
    StopClientLayers();
    web.Stop();
}
