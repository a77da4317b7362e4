// The show rig: the real game client with online client doubles, driven frame by frame.
#include "ShowRig.h"
#include "ArtSkeleton.h"
#include "FilterEncoder.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Animate/ArtContract.h"
#include "GameClient/Client/DispatchInfo.h"
#include "GameClient/Client/GameClient.h"
#include "GameClient/Config/ConfigFile.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/IRC/IRCClient.h"
#include "GameClient/Resource/StandardResourceTable.h"
#include "GameClient/UI/ProductScreenFactory.h"
#include "GameClient/UI/UIManager.h"
#include "GoldenImage.h"
#include "LaunchRecorder.h"
#include "ProgramFonts.h"
#include "RecordingUser.h"
#include "RoomSessionDriver.h"
#include "SdlMouse.h"
#include "SkeletonArt.h"
#include "SoundBlocks.h"
#include "SrfWriter.h"
#include "XPlat/Linux/xLoopPoll.h"
#include "XPlat/Linux/xPaths.h"
#include "XPlat/Linux/xShowLayout.h"
#include "XPlat/X/Graphics/WinScreenCanvas.h"
#include "XPlat/X/xApplication.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xGripe.h"
#include "XPlat/X/xLaunch.h"
#include "XPlat/X/xMemory.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xSrf.h"
#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace
{
// The object count given to xMemStartTracking when tracking is not already running.
constexpr long cTrackedObjects = 200000;
} // namespace

EventHandler* ShowRigFactory::CreateDispatchClient(EventHandler* pParent, const char*, OnlineDataProvider&)
{
    // Each double is kept in the factory so the rig can post answers from it and read what reached
    // it, as StartSession does with logon->Count(ET_Startup).
    return dispatch = new RecordingUser(pParent, "DispatchDouble");
}

EventHandler* ShowRigFactory::CreateLogonClient(EventHandler* pParent, const char*, OnlineDataProvider&)
{
    return logon = new RecordingUser(pParent, "LogonDouble");
}

EventHandler* ShowRigFactory::CreateFileUpdateService(EventHandler* pParent, const char*, OnlineDataProvider&)
{
    return update = new RecordingUser(pParent, "FileUpdateDouble");
}

// The session's requests to its IRC client stay queued there: the client gets no delivery pass.
EventHandler* ShowRigFactory::CreateGameService(EventHandler* pParent, SessionDataProvider& data)
{
    auto* pGame = static_cast<QuorGameService*>(ProductChildFactory::CreateGameService(pParent, data));
    // The client is detached only without a real IRC server (ircPort 0). UninitializeGameService
    // reattaches it under the same test before the product's teardown, so the two stay paired.
    if (pGame && pGame->GetIRCClient() && !realIrc)
        pGame->RemoveChild(pGame->GetIRCClient());
    return pGame;
}

void ShowRigFactory::UninitializeGameService(EventHandler* pGameService)
{
    auto* pGame = static_cast<QuorGameService*>(pGameService);
    if (pGame && pGame->GetIRCClient() && !realIrc)
        pGame->AddChild(pGame->GetIRCClient());
    ProductChildFactory::UninitializeGameService(pGameService);
}

EventHandler* ShowRigFactory::CreateUIManager(EventHandler* pParent, const HandlerRect& bounds)
{
    // Without a test screen factory the product's manager is used. Otherwise the manager is built
    // on the test's screens and given the client's shared game room when the parent is a
    // GameClient, and only then initialized.
    if (!screens)
        return ProductChildFactory::CreateUIManager(pParent, bounds);
    UIManager* pManager = xNew UIManager(pParent, *screens);
    if (auto* pClient = dynamic_cast<GameClient*>(pParent))
        pManager->SetSharedGameRoom(&pClient->GetGameRoom());
    pManager->Initialize(bounds);
    return pManager;
}

// No progress dialog is made; the client gets nullptr.
ClientProgress* ShowRigFactory::CreateProgressDialog(ProgressNotify, void*) { return nullptr; }

ShowRig::ShowRig() : ShowRig(Options()) {}

ShowRig::ShowRig(const Options& options) : m_options(options)
{
    // For looking at our content in any screen test: QUOR_RIG_CONTENT names a built program folder whose
    // art replaces the skeleton (goldens then differ; the .actual.png files show the screens).
    if (const char* content = getenv("QUOR_RIG_CONTENT"); content && *content && m_options.skeletonArt)
    {
        m_options.skeletonArt = false;
        m_options.contentFolder = content;
    }
    m_factory.screens = options.screens;
    // A nonzero ircPort means a real IRC server, so the game service keeps its IRC client
    // attached.
    m_factory.realIrc = options.ircPort != 0;
    char pattern[] = "/tmp/quor-show-XXXXXX";
    // mkdtemp fills in the X's in place. On failure m_folder stays empty, and StartSession later
    // fails with "no program folder".
    if (mkdtemp(pattern))
        m_folder = std::string(pattern) + "/";
    m_savedCwd = std::filesystem::current_path().string();
    // Points config at the temp folder, drops BROWSER and selects SDL's dummy video and audio
    // drivers, so no window, sound device or user settings are touched.
    setenv("XDG_CONFIG_HOME", (m_folder + "config").c_str(), 1);
    unsetenv("BROWSER");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    xPathsSetProgramFolder(m_folder.c_str());
    // Launch requests are recorded in m_launches instead of starting programs.
    xSetLauncher(&RecordLaunch, &m_launches);
    xMessageBoxClearAnswers();
    SetConfigUserName(nullptr);
    xSetErrorCode(0);
    xShowSetLayoutOptions(options.width, options.height, 1);
    // Tracking already running (for example from an earlier rig) is left as it is.
    if (!xMemIsTracking())
        xMemStartTracking(cTrackedObjects, 0);
}

ShowRig::~ShowRig()
{
    // The client is deleted first, while the rig's global settings still apply. The settings are
    // then reset and the temp folder removed. Errors from restoring the directory or removing the
    // folder go into ec and are ignored.
    Close();
    xShowSetLayoutOptions(0, 0, 0);
    xSetLauncher(nullptr, nullptr);
    xPathsSetProgramFolder(nullptr);
    xMessageBoxClearAnswers();
    xSetErrorCode(0);
    std::error_code ec;
    std::filesystem::current_path(m_savedCwd, ec);
    unsetenv("XDG_CONFIG_HOME");
    if (!m_folder.empty())
        std::filesystem::remove_all(m_folder, ec);
}

long ShowRig::Close()
{
    // Close runs once; later calls, including the destructor's, return 0.
    if (m_closed)
        return 0;
    m_closed = true;
    // The application is cleared before the client is deleted, so the main loop's pointer never
    // outlives the client.
    if (m_client)
        xSetApplication(nullptr);
    delete m_client;
    m_client = nullptr;
    xSetErrorCode(0);
    // The memory peak is returned only while tracking is on.
    return xMemIsTracking() ? xMemPeak() : 0;
}

bool ShowRig::Fail(const std::string& why)
{
    // Stores the reason and returns false, so callers can write return Fail("...").
    m_failure = why;
    return false;
}

void ShowRig::WriteProgramFolder()
{
    std::ofstream(m_folder + "Quor.ini")
        << "[Client]\nInvokeBrowser=0\nGotoGameRoom=" << (m_options.listChannel.empty() ? 1 : 0)
        << "\nNoSoundSupport=1\n"
           "[GameRoom]\nUserName=carol\nPassword=pw\nGameRoomName=Rig Room\nServerName="
        << (m_options.ircPort ? "127.0.0.1" : "irc.rig.test")
        << "\nServerPort=" << (m_options.ircPort ? m_options.ircPort : 6667)
        << "\nChannelName=" << m_options.ircChannel << "\nZireZirNickname=" << cZireZir << "\n";
    InstallProgramFonts(m_folder);
    if (m_options.skeletonArt)
    {
        const int layout = ArtContract::LayoutFor(m_options.width, m_options.height);
        // Arts are grouped by file, so each file is written once with all of its arts. Arts with
        // no skeleton file are left out.
        std::map<std::string, std::vector<int32_t>> byFile;
        for (int32_t art : ArtContract::Arts())
            if (std::string file = SkeletonArt::FileOf(art); !file.empty())
                byFile[file].push_back(art);
        for (const auto& [file, arts] : byFile)
        {
            std::filesystem::create_directories(std::filesystem::path(m_folder + file).parent_path());
            std::vector<uint8_t> bytes = ArtSkeleton::BuildSrf(arts, layout);
            std::ofstream(m_folder + file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
    }
    SrfWriter writer;
    // The filter resource holds the single pattern "darn" under id 1000 of type "Text". A write
    // error is left in error and not checked.
    writer.Add(xSrfMakeType("Text"), 1000, FilterEncoder::EncodePatterns({"darn"}));
    std::filesystem::create_directories(m_folder + "Filter");
    std::string error;
    writer.WriteFile(m_folder + "Filter/Filter.srf", error);
    if (m_options.skeletonArt)
        WriteSkeletonArt();
    WriteVoice();
    // The content folder's Srf and Filter trees are copied last, overwriting the generated files
    // of the same names.
    if (!m_options.contentFolder.empty())
        for (const char* folder : {"Srf", "Filter"})
            std::filesystem::copy(std::filesystem::path(m_options.contentFolder) / folder, m_folder + folder,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
}

void ShowRig::WriteSkeletonArt()
{
    // Width 1280 gives 1024, 1000 gives 800 and 700 gives 640.
    const int layout = m_options.width >= 1024 ? 1024 : m_options.width >= 800 ? 800 : 640;
    std::map<std::string, std::vector<int32_t>> byFile;
    for (int32_t art : ArtContract::Arts())
    {
        const std::string file = SkeletonArt::FileOf(art);
        if (!file.empty())
            byFile[file].push_back(art);
    }
    for (const auto& [file, arts] : byFile)
    {
        const std::filesystem::path path = m_folder + file;
        std::filesystem::create_directories(path.parent_path());
        const std::vector<uint8_t> bytes = ArtSkeleton::BuildSrf(arts, layout);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}

void ShowRig::WriteVoice()
{
    std::map<std::string, SrfWriter> byFile;
    // For each recording, every standard child with the same id and type "Mn01" gets a constant
    // wave of ms*22050/1000 samples. For example, 500 ms gives 11025. The product runs in unsigned
    // long long so large ms values do not overflow. An id with no Mn01 child writes nothing.
    for (const auto& [id, ms] : m_options.recordings)
        for (const StandardResourceTable::Child& child : StandardResourceTable::Children())
            if (child.id == id && std::string(child.type) == "Mn01")
                byFile[child.file].Add(
                    xSrfMakeType("Mn01"), id,
                    SoundBlocks::ConstantWave(0, static_cast<uint32_t>(ms * 22050ull / 1000)));
    // Each group is written into the folder of the standard SRF file with the same name. A group
    // whose name matches no listed file is not written.
    for (const auto& [name, writer] : byFile)
        for (const StandardResourceTable::SrfFile& file : StandardResourceTable::SrfFiles())
            if (name == file.name)
            {
                std::filesystem::create_directories(m_folder + file.folder);
                std::string error;
                writer.WriteFile(m_folder + file.folder + "/" + file.name, error);
            }
}

UIManager* ShowRig::UI() const
{
    // nullptr when there is no client or its UI manager is not a UIManager.
    return m_client ? dynamic_cast<UIManager*>(m_client->GetUIManager()) : nullptr;
}

QuorGameService* ShowRig::GameService() const
{
    return m_client ? static_cast<QuorGameService*>(m_client->GetGameService()) : nullptr;
}

int16_t ShowRig::Step() { return StepWithNetwork(0); }

int16_t ShowRig::StepWithNetwork(int pollMs)
{
    if (!m_client)
        return 0;
    // Each step advances the rig's clock by one frame. It then polls network sockets for up to
    // pollMs, pumps one message and runs the client's Idle.
    m_clock.Advance(cFrameMs);
    int16_t code = xProtected([&] {
        xPollRun(pollMs);
        PumpOneMessage();
        m_client->Idle();
    });
    // The error code is reset after each step, so a raised code does not leak into the next one.
    // The code itself is still returned.
    xSetErrorCode(0);
    return code;
}

int16_t ShowRig::Steps(int count)
{
    // Stops at the first step that raises a code and returns that code.
    for (int i = 0; i < count; ++i)
        if (int16_t code = Step())
            return code;
    return 0;
}

// done is checked before each step and once after the last, so at most maxSteps steps run. A
// raised code ends the wait as a failure.
bool ShowRig::StepUntil(const std::function<bool()>& done, int maxSteps)
{
    for (int i = 0; i < maxSteps; ++i)
    {
        if (done())
            return true;
        if (int16_t code = Step())
            return Fail("a step raised code " + std::to_string(code));
    }
    return done();
}

void ShowRig::FromIRC(Event& event)
{
    QuorGameService* pGame = GameService();
    // Without a game service the event is dropped.
    if (!pGame)
        return;
    event.SetSource(pGame->GetIRCClient());
    pGame->Post(event);
}

void ShowRig::FromIRC(uint32_t type)
{
    Event event(type);
    FromIRC(event);
}

void ShowRig::Say(const std::string& text, const char* sender)
{
    Event event(ET_IRCMessage);
    event.SetParam(0, sender);
    // Say sends a private message to the player.
    event.SetParam(1, static_cast<uint16_t>(eIRCPrivateMessage));
    event.SetParam(2, text.c_str());
    FromIRC(event);
}

void ShowRig::SayInRoom(const std::string& text, const char* sender)
{
    Event event(ET_IRCMessage);
    event.SetParam(0, sender);
    // SayInRoom sends the same message as a public one in the channel.
    event.SetParam(1, static_cast<uint16_t>(eIRCPublicMessage));
    event.SetParam(2, text.c_str());
    FromIRC(event);
}

std::vector<std::string> ShowRig::TakeSentLines()
{
    QuorGameService* pGame = GameService();
    // Without a game service the client pointer is null, which gives an empty list.
    return ::TakeSentLines(pGame ? pGame->GetIRCClient() : nullptr);
}

bool ShowRig::StartSession()
{
    if (m_folder.empty())
        return Fail("no program folder");
    WriteProgramFolder();
    // Creation runs under xProtected, so a raised code becomes a failure instead of ending the
    // test.
    if (xProtected([this] { m_client = GameClient::Create(m_factory); }) != 0 || !m_client)
        return Fail("the game client was not made");
    // The Escape key reaches the application the main loop runs.
    xSetApplication(m_client);
    m_client->Start();
    if (Steps(3) != 0)
        return Fail("start");
    DispatchInfo dispatch;
    dispatch.m_showID = "QRM";
    if (!m_options.listChannel.empty())
    {
        DispatchGameListServer& list = dispatch.m_gameListServers[0];
        list.m_serverName = "127.0.0.1";
        list.m_port = m_options.ircPort;
        list.m_channelName = m_options.listChannel;
        list.m_botNickname = m_options.listBot;
        dispatch.m_gameListServerCount = 1;
    }
    Event dispatched(ET_GetDispatchInfoDone);
    SetDispatchInfoParam(dispatched, 0, &dispatch);
    // Posted from the dispatch double, so the client sees it as that double's answer to its
    // request.
    m_factory.dispatch->PostTo(m_client, dispatched);
    if (Steps(3) != 0)
        return Fail("dispatch");
    // The file update double tells the client to go on without updating.
    m_factory.update->PostTo(m_client, ET_FileUpdateContinue);
    if (m_options.listChannel.empty())
        return true;
    // Without a configured room the player logs on first; the double accepts the rig's player.
    if (!StepUntil([this] { return m_factory.logon->Count(ET_Startup) > 0; }, 30))
        return Fail("the logon did not start");
    // The logon answer carries "carol" and "pw" as in Quor.ini, plus two zero numbers.
    Event success(ET_LogonSuccess);
    success.SetParam(0, "carol");
    success.SetParam(1, "pw");
    success.SetParam(2, static_cast<uint32_t>(0));
    success.SetParam(3, static_cast<uint32_t>(0));
    m_factory.logon->PostTo(m_client, success);
    return true;
}

bool ShowRig::StartShow()
{
    if (!StartSession())
        return false;
    // The configured room skips the logon dialog; the session starts and waits for its IRC client.
    if (!StepUntil([this] { return GameService() && GameService()->GetIRCClient()->GetQueueCount() > 0; },
                   30))
        return Fail("the game session did not start");
    FromIRC(ET_StartupDone);
    if (!StepUntil([this] { return m_client->GetState() == eClientLoggingOn; }, 60))
        return Fail("the show did not report its start");
    return true;
}

bool ShowRig::StartPlaying()
{
    if (!StartShow())
        return false;
    // From the started show, this hands over the join answer and the bot's two logon messages,
    // each followed by a few frames. It waits for the client to report playing, sends the room
    // state and waits for the session's playing flag.
    FromIRC(ET_IRCJoinChannelDone);
    Steps(3);
    Say("logon_now 1234 hello");
    Steps(3);
    Say("logon_accepted 1.0 welcome");
    if (!StepUntil([this] { return m_client->GetState() == eClientPlaying; }, 60))
        return Fail("the room logon did not finish");
    Say("current_state prestart_game 1 30000 Topic 0 500");
    if (!StepUntil([] { return QuorGameService::GetSessionState().playing != 0; }, 30))
        return Fail("the session did not start playing");
    // Five extra frames let the screens settle before the test goes on.
    Steps(5);
    return true;
}

void ShowRig::Key(int32_t sdlKey)
{
    // Each key is a press followed by a release, with the scancode looked up from the key code.
    for (uint32_t type : {SDL_KEYDOWN, SDL_KEYUP})
    {
        SDL_Event event = {};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = sdlKey;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(sdlKey);
        SDL_PushEvent(&event);
    }
}

void ShowRig::Type(const std::string& text)
{
    SDL_Event event = {};
    event.type = SDL_TEXTINPUT;
    // Text longer than the buffer is cut off. The zeroed event keeps the last byte 0, so the text
    // always ends.
    std::strncpy(event.text.text, text.c_str(), sizeof event.text.text - 1);
    SDL_PushEvent(&event);
}

void ShowRig::Click(int x, int y)
{
    // A click is a left press and release at the same point. PressAt, MoveTo (left button held)
    // and ReleaseAt make a drag.
    PushSdlMouse(SDL_MOUSEBUTTONDOWN, x, y);
    PushSdlMouse(SDL_MOUSEBUTTONUP, x, y);
}

void ShowRig::PressAt(int x, int y) { PushSdlMouse(SDL_MOUSEBUTTONDOWN, x, y); }

void ShowRig::MoveTo(int x, int y) { PushSdlMouse(SDL_MOUSEMOTION, x, y, SDL_BUTTON_LMASK); }

void ShowRig::ReleaseAt(int x, int y) { PushSdlMouse(SDL_MOUSEBUTTONUP, x, y); }

std::string ShowRig::Snapshot(const char* name)
{
    WinScreenCanvas* pScreen = AnimateService::GetScreenCanvas();
    if (!pScreen)
        return "no screen canvas";
    const xBlitTarget target = pScreen->GetTarget();
    // Without a canvas or pixels, a description of the problem is returned instead of a
    // comparison.
    if (!target.rows)
        return "the screen canvas has no pixels";
    return CompareWithGolden(name, target.rows, target.bounds.Width(), target.bounds.Height(),
                             pScreen->GetPaletteTable().Platform());
}
