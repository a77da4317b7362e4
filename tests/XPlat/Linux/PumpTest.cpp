// The message pump: keyboard before mouse before other messages, key translation, the key buffer limit,
// Escape's break, the close command, and quit.
#include "SdlMouse.h"
#include "TraceCapture.h"
#include "XPlat/Linux/xPump.h"
#include "XPlat/Linux/xShowWindow.h"
#include "XPlat/X/xApplication.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xModule.h"
#include <SDL.h>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// The messages RecordProc receives and their lParams, in order. They are globals because a window
// procedure is a plain function pointer, and SetUp clears them.
std::vector<uint32_t> gSeen;
std::vector<intptr_t> gParams;

intptr_t RecordProc(xWindow, uint32_t message, uintptr_t, intptr_t lParam)
{
    gSeen.push_back(message);
    gParams.push_back(lParam);
    return 0;
}

// Counts Close and Break calls; the other application hooks do nothing.
class CountingApp : public xApplication
{
public:
    void Start() override {}
    void Idle() override {}
    void Reset() override {}
    void Close() override { ++closes; }
    void Break() override
    {
        ++breaks;
        // A second Escape while the break runs goes into the key buffer.
        xPutKey(99);
    }
    int closes = 0;
    int breaks = 0;
};

class PumpTest : public ::testing::Test
{
protected:
    // Video must be initialised for the show window and the SDL event queue. Pending messages are
    // collected and cleared and the keys flushed, so the records start empty.
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_TRUE(xShowWindowCreate("PumpTest"));
        xSetShowWindowProc(&RecordProc);
        xPumpCollect();
        xPumpClear();
        xFlushKeys();
        gSeen.clear();
        gParams.clear();
    }
    void TearDown() override
    {
        // The application and window procedure are unset before the window goes, so later tests
        // never call into this test's stack-local CountingApp.
        xSetApplication(nullptr);
        xSetShowWindowProc(nullptr);
        xPumpClear();
        xShowWindowDestroy();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Builds a minimal key event whose state matches its type.
    static void PushKey(SDL_Keycode key, uint32_t type = SDL_KEYDOWN)
    {
        SDL_Event e = {};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    // SDL_strlcpy cuts the text to the event's fixed buffer.
    static void PushText(const char* text)
    {
        SDL_Event e = {};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, text, sizeof e.text.text);
        SDL_PushEvent(&e);
    }
};

// Packs x into the low 16 bits and y into the high 16 bits, as mouse lParams do; Point(49, 10) =
// (10 << 16) | 49 = 655409.
intptr_t Point(int x, int y)
{
    return static_cast<intptr_t>((static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x));
}
} // namespace

TEST_F(PumpTest, KeyboardBeforeMouseBeforeOtherMessages)
{
    xWindow hidden = xCreateMessageWindow(&RecordProc);
    ASSERT_NE(hidden, 0u);
    // Messages are queued in the reverse of their expected delivery order (posted, then mouse,
    // then key), so the order seen proves priority and not arrival.
    xPostMessage(hidden, xWM_USER + 1, 0, 0);
    PushSdlMouse(SDL_MOUSEMOTION, 10, 20);
    PushKey(SDLK_UP);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(PumpOneMessage());
    EXPECT_FALSE(PumpOneMessage());
    EXPECT_EQ(gSeen, (std::vector<uint32_t>{xWM_KEYDOWN, xWM_MOUSEMOVE, xWM_USER + 1}));
    // The key down was also placed in the key buffer, as cKeyUp.
    EXPECT_EQ(xGetKey(cGetKeyNoWait), cKeyUp);
    xDestroyMessageWindow(hidden);
}

TEST_F(PumpTest, CursorKeysAndCharactersFillTheBufferAndTheSeventeenthIsDropped)
{
    struct Case
    {
        SDL_Keycode key;
        uint16_t code;
    } cases[] = {{SDLK_UP, cKeyUp},         {SDLK_DOWN, cKeyDown},     {SDLK_LEFT, cKeyLeft},
                 {SDLK_RIGHT, cKeyRight},   {SDLK_PAGEUP, cKeyPageUp}, {SDLK_PAGEDOWN, cKeyPageDown},
                 {SDLK_INSERT, cKeyInsert}, {SDLK_DELETE, cKeyDelete}, {SDLK_HOME, cKeyHome},
                 {SDLK_END, cKeyEnd}};
    // Ten cursor keys and six characters fill the buffer to sixteen, so "g" is the seventeenth.
    for (const Case& c : cases)
        PushKey(c.key);
    PushText("abcdef");
    PushText("g");
    while (PumpOneMessage())
    {
    }
    for (const Case& c : cases)
        EXPECT_EQ(xGetKey(cGetKeyNoWait | cGetKeyNoPump), c.code);
    for (char ch : std::string("abcdef"))
        EXPECT_EQ(xGetKey(cGetKeyNoWait | cGetKeyNoPump), static_cast<uint16_t>(ch));
    // The seventeenth key ('g') found the buffer full.
    EXPECT_EQ(xGetKey(cGetKeyNoWait | cGetKeyNoPump), 0);
}

TEST_F(PumpTest, PeekLeavesTheKeyAndPutKeyRefusesWhenFull)
{
    // Each of cKeyBufferSize puts is accepted with 1; the next put is refused with 0.
    for (int i = 0; i < cKeyBufferSize; ++i)
        EXPECT_EQ(xPutKey(static_cast<uint16_t>('a' + i)), 1);
    EXPECT_EQ(xPutKey('z'), 0);
    // A peek returns the front key without removing it, so the next get returns 'a' again.
    EXPECT_EQ(xGetKey(cGetKeyPeek | cGetKeyNoPump), 'a');
    EXPECT_EQ(xGetKey(cGetKeyNoPump), 'a');
    EXPECT_EQ(xGetKey(cGetKeyNoPump), 'b');
}

TEST_F(PumpTest, EscapeRunsTheBreakOnceAndEscapeWithoutApplicationIsAKey)
{
    PushKey(SDLK_ESCAPE);
    while (PumpOneMessage())
    {
    }
    // With no application set, Escape is an ordinary key, code 27.
    EXPECT_EQ(xGetKey(cGetKeyNoWait | cGetKeyNoPump), 27);

    // Once an application is set, Escape runs Break instead of becoming a key. The 99 that Break
    // puts in the buffer is the only key found afterwards, and both break flags are cleared again.
    CountingApp app;
    xSetApplication(&app);
    PushKey(SDLK_ESCAPE);
    while (PumpOneMessage())
    {
    }
    EXPECT_EQ(app.breaks, 1);
    EXPECT_EQ(xGetKey(cGetKeyNoWait | cGetKeyNoPump), 99);
    EXPECT_FALSE(xModuleGet().breakRequested);
    EXPECT_FALSE(xModuleGet().inBreakHandler);
}

TEST_F(PumpTest, WindowCloseCallsCloseAndQuitRaisesMinus998)
{
    CountingApp app;
    xSetApplication(&app);
    // The SDL_QUIT event becomes exactly one Close call.
    SDL_Event e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    while (PumpOneMessage())
    {
    }
    EXPECT_EQ(app.closes, 1);
    xPostQuitMessage(0);
    // The posted quit makes the next pump raise an error; xProtected catches it and returns
    // cQuitCode. Resetting the error code afterwards keeps it from reaching later tests.
    EXPECT_EQ(xProtected([] { PumpOneMessage(); }), cQuitCode);
    xSetErrorCode(0);
}

TEST_F(PumpTest, ModelessRegistrationKeepsTheFirst)
{
    TraceCapture trace;
    AddModelessDialog(7);
    // The second registration is logged as an error and ignored.
    AddModelessDialog(8);
    EXPECT_TRUE(trace.Contains("ERROR: More than one modeless dialog added to xModule."));
    // Removing a dialog that is not registered returns the registered one, 7, and leaves it in
    // place; removing 7 clears the slot to 0.
    EXPECT_EQ(RemoveModelessDialog(8), 7u);
    EXPECT_EQ(xModuleGet().modelessDialog, 7u);
    EXPECT_EQ(RemoveModelessDialog(7), 7u);
    EXPECT_EQ(xModuleGet().modelessDialog, 0u);
}

TEST_F(PumpTest, MotionBurstBecomesOneMoveAndASocketNotificationFollowsAtOnce)
{
    xWindow hidden = xCreateMessageWindow(&RecordProc);
    ASSERT_NE(hidden, 0u);
    // The 300 motions reach the procedure as one move carrying the last position, (300, 301). The
    // posted message comes on the very next pump.
    for (int i = 1; i <= 300; ++i)
        PushSdlMouse(SDL_MOUSEMOTION, i, i + 1);
    xPostMessage(hidden, xWM_USER + 7, 0, 0);
    EXPECT_TRUE(PumpOneMessage());
    EXPECT_TRUE(PumpOneMessage());
    EXPECT_EQ(gSeen, (std::vector<uint32_t>{xWM_MOUSEMOVE, xWM_USER + 7}));
    EXPECT_EQ(gParams.front(), Point(300, 301));
    xDestroyMessageWindow(hidden);
}

TEST_F(PumpTest, ButtonsKeepTheirPlaceBetweenCoalescedMoves)
{
    // The button events split the motions into runs. Each run becomes one move at its last
    // position, (49, 10) and then (149, 20), and the buttons keep their place between the moves.
    for (int i = 0; i < 50; ++i)
        PushSdlMouse(SDL_MOUSEMOTION, i, 10);
    PushSdlMouse(SDL_MOUSEBUTTONDOWN, 49, 10);
    for (int i = 0; i < 50; ++i)
        PushSdlMouse(SDL_MOUSEMOTION, 100 + i, 20);
    PushSdlMouse(SDL_MOUSEBUTTONUP, 149, 20);
    PushSdlMouse(SDL_MOUSEMOTION, 7, 8);
    while (PumpOneMessage())
    {
    }
    EXPECT_EQ(gSeen, (std::vector<uint32_t>{xWM_MOUSEMOVE, xWM_LBUTTONDOWN, xWM_MOUSEMOVE, xWM_LBUTTONUP,
                                            xWM_MOUSEMOVE}));
    EXPECT_EQ(gParams, (std::vector<intptr_t>{Point(49, 10), Point(49, 10), Point(149, 20), Point(149, 20),
                                              Point(7, 8)}));
}
