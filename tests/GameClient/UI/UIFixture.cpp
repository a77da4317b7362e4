// UI manager fixture.
#include "UIFixture.h"
#include "GameClient/Animate/BackgroundService.h"
#include "GameClient/Sound/SoundService.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xMemory.h"

void UIFixture::SetUp()
{
    // Tracking starts before anything is made, so the peak check in TearDown covers every object
    // the test creates.
    xMemStartTracking(50000, 0);
    client = new RecordingUser(nullptr, "GameClient");
    // The no-sound setting is applied before the sound service is created.
    SoundService::SetNoSoundSetting(1);
    sound = CreateSoundService(client, 1);
    ASSERT_NE(sound, nullptr);
    sound->Init();
    background = new BackgroundService(client, 1);
    session = new RoomSessionDriver(client);
}

void UIFixture::TearDown()
{
    // The UI is deleted first, since it was made last on top of the client and the services. The
    // pointers are reset and the error code cleared before xMemPeak must report zero.
    delete ui;
    delete session;
    delete background;
    delete sound;
    delete client;
    ui = nullptr;
    session = nullptr;
    background = nullptr;
    sound = nullptr;
    client = nullptr;
    xSetErrorCode(0);
    EXPECT_EQ(xMemPeak(), 0) << "objects left behind";
}

void UIFixture::MakeUI()
{
    ui = new UIManager(client, screens);
    ui->Initialize({80, 60, 720, 540});
}

bool UIFixture::StartUI()
{
    // The UI is made only when the test has not made it already, so a test can change the
    // factory's settings first.
    if (!ui)
        MakeUI();
    client->PostTo(ui, ET_Startup);
    Pass();
    return client->Count(ET_StartupDone) == 1;
}

void UIFixture::Playing()
{
    ASSERT_TRUE(StartUI());
    ASSERT_TRUE(session->Play());
    ASSERT_EQ(Pass(), 0);
    ASSERT_EQ(ui->GetUIState(), eUIWaiting);
    ASSERT_EQ(CurrentName(), "WaitingToPlayUI");
}

void UIFixture::Say(std::initializer_list<std::string> lines, int passes)
{
    for (const std::string& line : lines)
    {
        session->Message(line);
        EXPECT_EQ(Pass(passes), 0) << line;
    }
}

int16_t UIFixture::Pass(int passes)
{
    int16_t code = 0;
    // Stops at the first pass that raises a code. Each pass moves the fake clock on 16 ms before
    // delivering events under xProtected, which returns the code raised.
    for (int i = 0; i < passes && code == 0; ++i)
    {
        clock.Advance(16);
        code = xProtected([this] { client->HandleEvents(); });
    }
    // Cleared, so a raised code does not carry into later passes or into TearDown's checks.
    xSetErrorCode(0);
    return code;
}

void UIFixture::Post(Event event) { client->PostTo(ui, event); }

std::string UIFixture::CurrentName() const { return ui->NameOf(ui->GetCurrentScreen()); }

int UIFixture::Lines(const std::string& fragment) const
{
    int n = 0;
    // Lines are counted, not occurrences: a line that holds the fragment twice adds one.
    for (const std::string& line : trace.Texts())
        n += line.find(fragment) != std::string::npos;
    return n;
}

std::string UIFixture::Matching(const std::string& fragment) const
{
    std::string found;
    for (const std::string& line : trace.Texts())
        if (line.find(fragment) != std::string::npos)
            found += line + "\n";
    return found;
}
