// End to end in one process: the local run's own code starts ngircd and quorweb on free loopback ports and
// writes the site and Quor.ini; the real game client with the product's children then reads the dispatch
// file and the update script from quorweb, opens the logon dialog, and a new member registers through the
// membership wizard and logs on with quorweb's numbers.
#include "ClientFixture.h"
#include "FilterEncoder.h"
#include "GameClient/Client/ProductChildFactory.h"
#include "GameClient/Logon/LogonClient.h"
#include "GameClient/Logon/LogonDialog.h"
#include "GameClient/Logon/LogonDialogIds.h"
#include "GameClient/Logon/MembershipWizard.h"
#include "GameClient/Logon/SmallProgressBox.h"
#include "LocalServices.h"
#include "LocalSite.h"
#include "LoopStep.h"
#include "ProgramFonts.h"
#include "SrfWriter.h"
#include "TraceCapture.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xSrf.h"
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace
{
long NowMs()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The product's children, remembering the logon client so that the test can drive its dialogs.
class RecordingFactory : public ProductChildFactory
{
public:
    EventHandler* CreateLogonClient(EventHandler* pParent, const char* userAgent,
                                    OnlineDataProvider& data) override
    {
        m_pLogon =
            static_cast<LogonClient*>(ProductChildFactory::CreateLogonClient(pParent, userAgent, data));
        return m_pLogon;
    }
    LogonClient* m_pLogon = nullptr;
};

class LocalRun : public ClientFixture
{
protected:
    // Steps the client's loop until done; false when the watchdog ends it first or a code is raised.
    bool RunUntil(const std::function<bool()>& done)
    {
        long end = NowMs() + 20000;
        while (!done())
        {
            if (NowMs() > end || LoopStep(*m_client, 5) != 0)
                return false;
        }
        return true;
    }
    LogonModule& Module() { return *m_product.m_pLogon->Module(); }

    RecordingFactory m_product;
};
} // namespace

TEST_F(LocalRun, TheClientReadsTheLocalSiteThenANewMemberRegistersAndLogsOn)
{
    std::string program = m_folder.substr(0, m_folder.size() - 1);
    LocalServices::Options options;
    options.stateFolder = m_folder + "state";
    options.programFolder = program;
    options.contentFolder = m_folder + "content";
    options.quorweb = QUORWEB_PATH;
    options.listChannel = "#quorumatic";
    options.listBot = "ZireZir";
    options.webPort = 0;
    options.ircPort = 0;
    LocalServices services(options);
    ASSERT_TRUE(services.Start(NowMs())) << services.Error();

    // The filter the client loads once the player is logged on.
    SrfWriter filter;
    filter.Add(xSrfMakeType("Text"), 1000, FilterEncoder::EncodePatterns({"darn"}));
    std::filesystem::create_directories(m_folder + "Filter");
    std::string error;
    ASSERT_TRUE(filter.WriteFile(m_folder + "Filter/Filter.srf", error)) << error;

    // The show's fonts, which the build makes beside the program.
    ASSERT_TRUE(InstallProgramFonts(m_folder));

    // The client reads the Quor.ini the local run wrote.
    std::stringstream profile;
    profile << std::ifstream(m_folder + "Quor.ini").rdbuf();
    ASSERT_NE(profile.str().find("HTTPServerPort=" + std::to_string(services.WebPort())), std::string::npos);
    TraceCapture trace;
    ASSERT_EQ(xProtected([this] { m_client = GameClient::Create(m_product); }), 0);
    m_client->Start();
    ASSERT_TRUE(RunUntil([&] { return trace.Contains("LogonClient: Startup done."); }));
    EXPECT_TRUE(trace.Contains("DispatchClient: Got dispatch info file."));
    EXPECT_TRUE(trace.Contains("FileUpdateService: Done parsing update script."));
    EXPECT_EQ(m_client->GetAdServerFolder(), LocalSite::cAdFolder);
    const DispatchInfo& dispatch = m_client->GetDispatchInfo();
    ASSERT_EQ(dispatch.m_gameListServerCount, 1);
    EXPECT_EQ(dispatch.m_gameListServers[0].m_port, services.IrcPort());
    EXPECT_EQ(dispatch.m_registrationServers[0].m_port, services.WebPort());

    ASSERT_NE(m_product.m_pLogon, nullptr);
    Module().GetLogonDialog()->Press(cIdNewMember);
    MembershipWizard& wizard = *Module().GetWizard();
    ASSERT_TRUE(wizard.IsOpen());
    wizard.SetItemText(cIdUserName, "Marisol");
    wizard.SetItemText(cIdPassword, "tide pool 7");
    wizard.SetItemText(cIdVerifyPassword, "tide pool 7");
    wizard.SetItemText(cIdRealName, "Marisol Vega");
    wizard.SetItemText(cIdEmail, "marisol@example.org");
    wizard.SetItemText(cIdPostalCode, "54321");
    wizard.Choose(cIdSex, 1);
    wizard.Choose(cIdAge, 3);
    wizard.Press(cIdWizardNext);
    ASSERT_EQ(wizard.Page(), 2);
    wizard.Choose(cIdIncome, 2);
    wizard.Press(cIdWizardFinish);
    ASSERT_TRUE(RunUntil([&] { return !Module().GetProgressBox()->IsOpen(); }));
    EXPECT_TRUE(trace.Contains("Thank you for registering for Jovium."));

    LogonDialog& logon = *Module().GetLogonDialog();
    logon.Type(cIdUserName, "Marisol");
    logon.SetItemText(cIdPassword, "tide pool 7");
    logon.Press(cIdEnter);
    ASSERT_TRUE(RunUntil([&] { return m_client->GetUserSerial() != 0; }));
    EXPECT_STREQ(m_client->GetUserName(), "Marisol");
    EXPECT_EQ(m_client->GetUserSerial(), 1000001u) << "quorweb's first member number";
    EXPECT_NE(m_client->GetSessionSerial(), 0u);
    for (const std::string& line : trace.Lines())
        EXPECT_EQ(line.find("tide pool"), std::string::npos) << line;
    services.Stop();
}
