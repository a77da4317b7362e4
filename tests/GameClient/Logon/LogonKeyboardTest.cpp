// The logon dialog from the keyboard alone, through the pump and the offscreen video driver: focus starts
// on the user name, typing fills the fields, Tab and Shift+Tab go through every control in order and wrap,
// Space toggles the check box, and Enter sends the logon.
#include "GameClient/HTTP/HTTPClient.h"
#include "GameClient/Logon/LogonDialog.h"
#include "GameClient/Logon/LogonDialogIds.h"
#include "GameClient/Logon/LogonModule.h"
#include "GameClient/Logon/MembershipWizard.h"
#include "HttpPeer.h"
#include "LoopStep.h"
#include "XPlat/Linux/xPump.h"
#include "XPlat/Linux/xShowWindow.h"
#include "XPlat/Linux/xSockLookup.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xSock.h"
#include "XPlat/X/xSockQ.h"
#include <SDL.h>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace
{
class Keyboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quor-keys-XXXXXX";
        m_folder = mkdtemp(pattern);
        setenv("XDG_CONFIG_HOME", (m_folder + "/config").c_str(), 1);
        xFileStartup(100);
        xPlatLookupSetFilesOnly(true);
        xSockStartupInfo info{};
        xSockStartup(nullptr, 0x0101, &info, 12);
        xSockQStartup(16, nullptr, 60000, 0);
        ASSERT_TRUE(xOpenShowWindow("Quorumatic"));
        m_http = new HTTPClient(&m_root);
        m_http->Init("QRM/1.1");
        m_http->AddContentService("127.0.0.1", m_peer.Port());
        LogonSettings settings;
        settings.validateCGI = "/accounts/validate";
        settings.registerCGI = "/accounts/register";
        settings.showID = "QRM";
        settings.platform = "W";
        m_module = new LogonModule(*m_http, &Keyboard::Notify, this, settings);
        ASSERT_TRUE(m_module->Start());
        Frames(4);
    }
    void TearDown() override
    {
        delete m_module;
        delete m_http;
        xCloseShowWindow();
        xSockQCleanup();
        xSockCleanup();
        xFileCleanup();
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(m_folder);
    }
    static void Notify(int notice, const LogonResult* result, void* user)
    {
        auto* self = static_cast<Keyboard*>(user);
        self->m_notices.push_back(notice);
        if (result)
            self->m_result = *result;
    }
    // Frames with input delivered as the main loop would.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            m_peer.Step();
            xPumpCollect();
            xMessage m;
            while (xPumpTake(&m, true))
                xPumpDeliver(m);
            LoopStep(m_root, 1);
            // Frames are at least 16 ms apart.
            SDL_Delay(17);
            xShowInvalidate();
            xShowRenderIfDue();
        }
    }
    void Key(SDL_Scancode code, bool shift = false)
    {
        SDL_SetModState(shift ? KMOD_LSHIFT : KMOD_NONE);
        SDL_Event e = {};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        e.key.keysym.mod = shift ? KMOD_LSHIFT : KMOD_NONE;
        SDL_PushEvent(&e);
        Frames(2);
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
        Frames(2);
        SDL_SetModState(KMOD_NONE);
    }
    void Type(const char* text)
    {
        SDL_Event e = {};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
        Frames(2);
    }
    // Pushes text as a keyboard sends it, each character a press, its text and a release (capitals inside
    // a press of Shift, '\t' a Tab), with no frame drawn in between.
    static void Burst(const char* text)
    {
        auto key = [](uint32_t type, SDL_Keycode sym, uint16_t mod) {
            SDL_Event e = {};
            e.type = type;
            e.key.keysym.sym = sym;
            e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
            e.key.keysym.mod = mod;
            SDL_PushEvent(&e);
        };
        for (const char* p = text; *p; ++p)
        {
            bool capital = std::isupper(static_cast<unsigned char>(*p)) != 0;
            SDL_Keycode sym = *p == '\t' ? SDLK_TAB : std::tolower(static_cast<unsigned char>(*p));
            uint16_t mod = capital ? KMOD_LSHIFT : KMOD_NONE;
            if (capital)
                key(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT);
            key(SDL_KEYDOWN, sym, mod);
            if (*p != '\t')
            {
                SDL_Event e = {};
                e.type = SDL_TEXTINPUT;
                e.text.text[0] = *p;
                SDL_PushEvent(&e);
            }
            key(SDL_KEYUP, sym, mod);
            if (capital)
                key(SDL_KEYUP, SDLK_LSHIFT, KMOD_NONE);
        }
    }
    // Tabs from the focused control to New Member and presses it with Space: the open wizard, or null.
    MembershipWizard* OpenWizard(int tabs)
    {
        for (int i = 0; i < tabs; ++i)
            Key(SDL_SCANCODE_TAB);
        EXPECT_EQ(Focus(), cIdNewMember);
        Key(SDL_SCANCODE_SPACE);
        MembershipWizard* wizard = m_module->GetWizard();
        if (!wizard || !wizard->IsOpen())
            return nullptr;
        Frames(3);
        return wizard;
    }
    std::string Text(int id)
    {
        char buffer[64];
        m_module->GetLogonDialog()->GetItemText(id, buffer, sizeof buffer);
        return buffer;
    }
    int Focus() { return m_module->GetLogonDialog()->GetFocus(); }

    std::string m_folder;
    EventHandler m_root{nullptr};
    HttpPeer m_peer;
    HTTPClient* m_http = nullptr;
    LogonModule* m_module = nullptr;
    std::vector<int> m_notices;
    LogonResult m_result;
};
} // namespace

TEST_F(Keyboard, TabGoesThroughEveryControlSpaceTogglesAndEnterLogsOn)
{
    EXPECT_EQ(Focus(), cIdUserName);
    Type("Carol");
    EXPECT_EQ(Text(cIdUserName), "Carol");
    Key(SDL_SCANCODE_TAB);
    EXPECT_EQ(Focus(), cIdPassword);
    Type("secret");
    EXPECT_EQ(Text(cIdPassword), "secret");
    EXPECT_EQ(Text(cIdUserName), "Carol") << "typing went to the focused field only";
    Key(SDL_SCANCODE_TAB);
    EXPECT_EQ(Focus(), cIdSavePassword);
    bool checked = m_module->GetLogonDialog()->GetCheck(cIdSavePassword);
    Key(SDL_SCANCODE_SPACE);
    EXPECT_NE(m_module->GetLogonDialog()->GetCheck(cIdSavePassword), checked);
    const int order[] = {cIdEnter, cIdNewMember, cIdExit, cIdUserName};
    for (int id : order)
    {
        Key(SDL_SCANCODE_TAB);
        EXPECT_EQ(Focus(), id);
    }
    Key(SDL_SCANCODE_TAB, true);
    EXPECT_EQ(Focus(), cIdExit) << "Shift+Tab goes back";
    Key(SDL_SCANCODE_TAB, true);
    EXPECT_EQ(Focus(), cIdNewMember);

    m_peer.Add(HttpPeer::Ok("Result=0&PlayerNameOriginal=Carol&PlayerId=42&SessionId=7"));
    Key(SDL_SCANCODE_RETURN);
    for (int i = 0; i < 400 && m_notices.empty(); ++i)
        Frames(1);
    ASSERT_FALSE(m_notices.empty());
    EXPECT_EQ(m_notices[0], eLogonSucceeded) << "Enter stays the default button";
    EXPECT_EQ(m_result.userName, "Carol");
    EXPECT_EQ(m_result.password, "secret");
    EXPECT_EQ(m_result.playerId, 42u);
}

// Keys typed faster than frames are drawn (a whole burst between two frames, as a quick typist or a
// scripted keyboard sends them) all arrive, in order: Tab still moves on before the text behind it.
TEST_F(Keyboard, ABurstOfKeysBetweenTwoFramesAllArriveInOrder)
{
    ASSERT_EQ(Focus(), cIdUserName);
    auto text = [](const char* t) {
        SDL_Event e = {};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, t, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    };
    auto key = [](SDL_Scancode code, bool shift = false) {
        SDL_Event e = {};
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        e.key.keysym.mod = shift ? KMOD_LSHIFT : KMOD_NONE;
        for (uint32_t type : {SDL_KEYDOWN, SDL_KEYUP})
        {
            e.type = type;
            SDL_PushEvent(&e);
        }
    };
    text("Carol");
    key(SDL_SCANCODE_TAB);
    text("secrex");
    key(SDL_SCANCODE_BACKSPACE);
    text("t");
    Frames(12);
    EXPECT_EQ(Text(cIdUserName), "Carol");
    EXPECT_EQ(Text(cIdPassword), "secret");
    EXPECT_EQ(Focus(), cIdPassword);
    key(SDL_SCANCODE_TAB, true);
    key(SDL_SCANCODE_TAB);
    key(SDL_SCANCODE_TAB);
    Frames(12);
    EXPECT_EQ(Focus(), cIdSavePassword) << "back one, then on two";
}

// Typed as fast as a keyboard can send (xdotool, a paste): every key reaches its field, in order, and the
// Tab inside the burst moves on before the text behind it.
TEST_F(Keyboard, KeysSentWithNoDelayAllReachTheirFields)
{
    ASSERT_EQ(Focus(), cIdUserName);
    Burst("Carol2Smith9\tSecret4Word7");
    Frames(60);
    EXPECT_EQ(Text(cIdUserName), "Carol2Smith9");
    EXPECT_EQ(Text(cIdPassword), "Secret4Word7");
    EXPECT_EQ(Focus(), cIdPassword);

    // Forty characters into a field of the membership wizard that takes sixty.
    MembershipWizard* wizard = OpenWizard(3);
    ASSERT_TRUE(wizard);
    for (int i = 0; i < 3; ++i)
        Key(SDL_SCANCODE_TAB);
    ASSERT_EQ(wizard->GetFocus(), cIdRealName);
    const char* forty = "Dana Lee of the Quick Brown Fox Jumps 40";
    ASSERT_EQ(std::strlen(forty), 40u);
    Burst(forty);
    Frames(120);
    char typed[64];
    wizard->GetItemText(cIdRealName, typed, sizeof typed);
    EXPECT_STREQ(typed, forty);
}

TEST_F(Keyboard, TheMembershipWizardIsFilledInAndSentWithKeysOnly)
{
    MembershipWizard* wizard = OpenWizard(4);
    ASSERT_TRUE(wizard);
    EXPECT_EQ(wizard->GetFocus(), cIdUserName);
    auto field = [&](const char* text) {
        if (*text)
            Type(text);
        Key(SDL_SCANCODE_TAB);
    };
    for (const char* text : {"Dana", "secret1", "secret1", "Dana Lee", "dana@x.org", "", "", "", "12345"})
        field(text);
    EXPECT_EQ(wizard->GetFocus(), cIdCountry);
    Key(SDL_SCANCODE_TAB);
    ASSERT_EQ(wizard->GetFocus(), cIdSex);
    // A list opens with Space; the arrows choose and Space takes the choice.
    Key(SDL_SCANCODE_SPACE);
    Key(SDL_SCANCODE_DOWN);
    Key(SDL_SCANCODE_SPACE);
    EXPECT_EQ(wizard->GetSelection(cIdSex), 1);
    Key(SDL_SCANCODE_TAB);
    ASSERT_EQ(wizard->GetFocus(), cIdAge);
    Key(SDL_SCANCODE_SPACE);
    Key(SDL_SCANCODE_DOWN);
    Key(SDL_SCANCODE_DOWN);
    Key(SDL_SCANCODE_SPACE);
    EXPECT_EQ(wizard->GetSelection(cIdAge), 2);
    Key(SDL_SCANCODE_RETURN);
    ASSERT_EQ(wizard->Page(), 2) << "Enter is Next";
    m_peer.Add(HttpPeer::Ok("Result=0"));
    Key(SDL_SCANCODE_RETURN);
    for (int i = 0; i < 400 && !m_module->GetLogonDialog()->IsVisible(); ++i)
        Frames(1);
    EXPECT_FALSE(wizard->IsOpen());
    ASSERT_FALSE(m_peer.Requests().empty());
    EXPECT_NE(
        m_peer.Requests()[0].find("Email=dana@x.org&Name=Dana&Password=secret1&Country=US&Zip=12345&Gender=M&"
                                  "Agerange=7"),
        std::string::npos)
        << m_peer.Requests()[0];
    EXPECT_TRUE(m_module->GetLogonDialog()->IsVisible());
    EXPECT_STREQ(m_module->GetLogonDialog()->GetItemAt(cIdUserName, 0), "Dana");
}
