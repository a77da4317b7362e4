// Window messages on Linux: our own message queue, hidden message windows, SDL input translated into the
// keyboard and mouse messages of the show window, and the one-message pump with its dispatch rules.
#include "XPlat/Linux/xPump.h"
#include "XPlat/Linux/xLoopPoll.h"
#include "XPlat/Linux/xScreenPresenter.h"
#include "XPlat/Linux/xShowWindow.h"
#include "XPlat/Linux/xTraceController.h"
#include "XPlat/X/xApplication.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xTrace.h"
#include <csignal>
#include <deque>

namespace
{
// The show window's fixed id.
constexpr xWindow cShowWindowId = 1;
// Message windows get ids 0x100 to 0x11F, and the slot index is the id minus 0x100.
constexpr int cMaxMessageWindows = 32;
constexpr xWindow cFirstMessageWindow = 0x100;

std::deque<xMessage> sQueue;
xWindowProc sShowProc = nullptr;
xWindowProc sMessageWindows[cMaxMessageWindows] = {};
// The handler only sets this flag; xPumpCollect turns it into a quit message on the main loop.
volatile std::sig_atomic_t sSignalled = 0;
xPumpFocusQuery sTraceHasFocus = nullptr;

void OnSignal(int) { sSignalled = 1; }

intptr_t PackPoint(int x, int y)
{
    // x goes in the low 16 bits and y in the high 16 bits. For example x=10, y=20 gives
    // 0x0014000A, and -1 keeps only its low 16 bits (0xFFFF).
    return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                                 static_cast<uint32_t>(x & 0xFFFF));
}

uint32_t MouseKeyState()
{
    int x, y;
    // This is the state SDL reports when the message is made, not necessarily the state at the
    // event.
    uint32_t buttons = SDL_GetMouseState(&x, &y);
    SDL_Keymod mods = SDL_GetModState();
    uint32_t flags = 0;
    if (buttons & SDL_BUTTON_LMASK)
        flags |= xMK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK)
        flags |= xMK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK)
        flags |= xMK_MBUTTON;
    if (mods & KMOD_SHIFT)
        flags |= xMK_SHIFT;
    if (mods & KMOD_CTRL)
        flags |= xMK_CONTROL;
    return flags;
}

uint32_t VirtualKey(SDL_Keycode key)
{
    switch (key)
    {
    case SDLK_BACKSPACE:
        return xVK_BACK;
    case SDLK_TAB:
        return xVK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return xVK_RETURN;
    case SDLK_ESCAPE:
        return xVK_ESCAPE;
    case SDLK_SPACE:
        return xVK_SPACE;
    case SDLK_PAGEUP:
        return xVK_PRIOR;
    case SDLK_PAGEDOWN:
        return xVK_NEXT;
    case SDLK_END:
        return xVK_END;
    case SDLK_HOME:
        return xVK_HOME;
    case SDLK_LEFT:
        return xVK_LEFT;
    case SDLK_UP:
        return xVK_UP;
    case SDLK_RIGHT:
        return xVK_RIGHT;
    case SDLK_DOWN:
        return xVK_DOWN;
    case SDLK_INSERT:
        return xVK_INSERT;
    case SDLK_DELETE:
        return xVK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return xVK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return xVK_CONTROL;
    default:
        break;
    }
    // SDL letter keycodes are lowercase, so they map to 'A' to 'Z'. Digits map to themselves and
    // F1 to F12 are consecutive. Any other key gives 0 and no key message.
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<uint32_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<uint32_t>(key);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return xVK_F1 + static_cast<uint32_t>(key - SDLK_F1);
    return 0;
}

// Keys whose character message the platform makes from the key itself (text input does not carry them).
int ControlCharacter(SDL_Keycode key)
{
    switch (key)
    {
    case SDLK_ESCAPE:
        return 27;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return 13;
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    default:
        return -1;
    }
}

void Enqueue(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Every translated input message targets the show window.
    sQueue.push_back({cShowWindowId, message, wParam, lParam});
}

// One waiting move is enough: a move behind the last waiting mouse message takes the newest position and
// keys, so a burst of motion cannot hold back the other messages. Buttons keep their place.
void EnqueueMouseMove(uintptr_t keys, intptr_t point)
{
    // Searches from the back for the newest mouse message of the show. If it is a move it is
    // updated in place; if it is a button message the search stops and a new move is appended, so
    // a move after a click stays after it. Non-mouse messages are skipped over.
    for (auto it = sQueue.rbegin(); it != sQueue.rend(); ++it)
    {
        if (it->window != cShowWindowId || it->message < xWM_MOUSEFIRST || it->message > xWM_MOUSELAST)
            continue;
        if (it->message == xWM_MOUSEMOVE)
        {
            it->wParam = keys;
            it->lParam = point;
            return;
        }
        break;
    }
    Enqueue(xWM_MOUSEMOVE, keys, point);
}

// The left button as the show last saw it, so that losing the focus mid-drag can release it.
bool sLeftDown = false;
intptr_t sLastPoint = 0;

void TranslateWindowEvent(const SDL_WindowEvent& window)
{
    switch (window.event)
    {
    case SDL_WINDOWEVENT_EXPOSED:
        // The presenter is told first, then a paint is queued for the show.
        xScreenExposed();
        Enqueue(xWM_PAINT, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Enqueue(xWM_ACTIVATE, 1, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Releases a held left button at its last known point so the show does not stay mid-drag
        // after focus is lost.
        if (sLeftDown)
            Enqueue(xWM_LBUTTONUP, 0, sLastPoint);
        sLeftDown = false;
        Enqueue(xWM_ACTIVATE, 0, 0);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // The new width and height are packed like a point.
        Enqueue(xWM_SIZE, 0, PackPoint(window.data1, window.data2));
        break;
    default:
        break;
    }
}

// Window keys the show never sees: Ctrl+F11 snapshots, F11 and Alt+Enter switch full screen.
bool HandleWindowKey(const SDL_KeyboardEvent& key)
{
    // Repeats are ignored so that holding F11 does not toggle over and over.
    if (key.repeat)
        return false;
    SDL_Keycode sym = key.keysym.sym;
    if (sym == SDLK_F11 && (key.keysym.mod & KMOD_CTRL))
    {
        xShowSnapshotToProgramFolder();
        return true;
    }
    if (sym == SDLK_F11 || (sym == SDLK_RETURN && (key.keysym.mod & KMOD_ALT)))
    {
        xShowToggleFullScreen();
        return true;
    }
    return false;
}

void TranslateText(const char* utf8)
{
    // Characters outside Latin-1 have no code in the show's character set and are dropped.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p)
    {
        uint32_t cp;
        int len;
        // The lead byte gives the sequence length. The inner loop stops at the terminator, so a
        // cut-off sequence never reads past the string. Example: 0xC3 0xA9 gives (0x03 << 6) |
        // 0x29 = 0xE9.
        if (*p < 0x80)
            cp = *p, len = 1;
        else if ((*p & 0xE0) == 0xC0)
            cp = *p & 0x1F, len = 2;
        else if ((*p & 0xF0) == 0xE0)
            cp = *p & 0x0F, len = 3;
        else
            cp = *p & 0x07, len = 4;
        int i = 1;
        for (; i < len && p[i]; ++i)
            cp = (cp << 6) | (p[i] & 0x3F);
        p += i;
        // Control codes and DEL are skipped here; the controls come from ControlCharacter on key
        // down. lParam 1 is the repeat count.
        if (cp >= 32 && cp <= 255 && cp != 127)
            Enqueue(xWM_CHAR, cp, 1);
    }
}
} // namespace

void xPumpTranslateEvent(const SDL_Event& event)
{
    // The GUI is offered every event first, even events that go on to the show.
    bool gui = xGuiHasSurfaces() && xGuiProcessEvent(event);
    switch (event.type)
    {
    case SDL_QUIT:
        // Quitting goes through the close system command so the application can handle the close
        // itself.
        Enqueue(xWM_SYSCOMMAND, xSC_CLOSE, 0);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            Enqueue(xWM_SYSCOMMAND, xSC_CLOSE, 0);
        TranslateWindowEvent(event.window);
        xShowInvalidate();
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // The trace controller takes fresh key presses first; a key it handles goes nowhere else.
        if (event.type == SDL_KEYDOWN && !event.key.repeat && xTraceControllerHandleKey(event.key.keysym.sym))
            break;
        // F11 (with or without Ctrl) and Alt+Enter are swallowed on both press and release, but
        // act only on press, so the show never sees them.
        if (event.key.keysym.sym == SDLK_F11 ||
            (event.key.keysym.sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT)))
        {
            if (event.type == SDL_KEYDOWN)
                HandleWindowKey(event.key);
            break;
        }
        // Keys the GUI wants are withheld from the show.
        if (gui && xGuiWantsKeyboard())
            break;
        uint32_t vk = VirtualKey(event.key.keysym.sym);
        bool down = event.type == SDL_KEYDOWN;
        // lParam bit 30: previous state (repeat); bit 31: transition (set on release).
        intptr_t lParam =
            1 | (event.key.repeat ? (1 << 30) : 0) | (down ? 0 : static_cast<intptr_t>(0x80000000u));
        if (vk)
            Enqueue(down ? xWM_KEYDOWN : xWM_KEYUP, vk, lParam);
        int ch = ControlCharacter(event.key.keysym.sym);
        // Control characters follow key presses only and carry the same lParam.
        if (down && ch >= 0)
            Enqueue(xWM_CHAR, static_cast<uintptr_t>(ch), lParam);
        break;
    }
    case SDL_TEXTINPUT:
        if (gui && xGuiWantsKeyboard())
            break;
        TranslateText(event.text.text);
        break;
    case SDL_MOUSEMOTION:
        if (gui && xGuiWantsMouse())
            break;
        sLastPoint = PackPoint(event.motion.x, event.motion.y);
        EnqueueMouseMove(MouseKeyState(), sLastPoint);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (gui && xGuiWantsMouse())
            break;
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        bool dbl = down && event.button.clicks >= 2;
        uint32_t msg = 0;
        // A quick second left click is one more press for the show.
        if (event.button.button == SDL_BUTTON_LEFT)
        {
            msg = down ? xWM_LBUTTONDOWN : xWM_LBUTTONUP;
            // Tracked for TranslateWindowEvent's release on focus loss.
            sLeftDown = down;
            sLastPoint = PackPoint(event.button.x, event.button.y);
        }
        else if (event.button.button == SDL_BUTTON_RIGHT)
            msg = dbl ? xWM_RBUTTONDBLCLK : down ? xWM_RBUTTONDOWN : xWM_RBUTTONUP;
        else if (event.button.button == SDL_BUTTON_MIDDLE)
            msg = dbl ? xWM_MBUTTONDBLCLK : down ? xWM_MBUTTONDOWN : xWM_MBUTTONUP;
        if (msg)
            Enqueue(msg, MouseKeyState(), PackPoint(event.button.x, event.button.y));
        break;
    }
    default:
        break;
    }
}

void xPumpInstallSignalHandlers()
{
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Writes to a closed pipe or socket then return an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
}

void xPumpCollect()
{
    // Cleared before posting, so one signal posts one quit.
    if (sSignalled)
    {
        sSignalled = 0;
        xPostQuitMessage(0);
    }
    xPollRun(0);
    // SDL events are read only once video is initialised.
    if (SDL_WasInit(SDL_INIT_VIDEO))
    {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            xPumpTranslateEvent(event);
    }
}

bool xPumpTake(xMessage* out, bool inputToo)
{
    // Takes the oldest message in the range and keeps the others in order.
    auto takeRange = [&](uint32_t first, uint32_t last) {
        for (auto it = sQueue.begin(); it != sQueue.end(); ++it)
            if (it->message >= first && it->message <= last)
            {
                *out = *it;
                sQueue.erase(it);
                return true;
            }
        return false;
    };
    if (inputToo)
    {
        // Keyboard messages go ahead of mouse messages, and both go ahead of everything else,
        // whatever their order in the queue. Example: with [paint, key down] queued, the key down
        // comes out first.
        if (takeRange(xWM_KEYFIRST, xWM_KEYLAST) || takeRange(xWM_MOUSEFIRST, xWM_MOUSELAST))
            return true;
        if (sQueue.empty())
            return false;
        *out = sQueue.front();
        sQueue.pop_front();
        return true;
    }
    // Nested loops of modal boxes: only messages of hidden windows (sockets and the like) and quit.
    for (auto it = sQueue.begin(); it != sQueue.end(); ++it)
        if (it->window != cShowWindowId || it->message == xWM_QUIT)
        {
            *out = *it;
            sQueue.erase(it);
            return true;
        }
    return false;
}

void xPumpClear() { sQueue.clear(); }
void xPumpInject(const xMessage& message) { sQueue.push_back(message); }
void xPumpSetTraceFocusQuery(xPumpFocusQuery query) { sTraceHasFocus = query; }

intptr_t xPumpDeliver(const xMessage& m)
{
    // An emptied slot or an unknown window returns 0.
    if (m.window >= cFirstMessageWindow && m.window < cFirstMessageWindow + cMaxMessageWindows)
    {
        xWindowProc proc = sMessageWindows[m.window - cFirstMessageWindow];
        return proc ? proc(m.window, m.message, m.wParam, m.lParam) : 0;
    }
    if (m.window == cShowWindowId && sShowProc)
        return sShowProc(m.window, m.message, m.wParam, m.lParam);
    return 0;
}

void xPumpDispatch(const xMessage& m)
{
    xModuleRecord& module = xModuleGet();
    // Quit unwinds through xThrow with cQuitCode instead of reaching any window.
    if (m.message == xWM_QUIT)
    {
        xThrow(cQuitCode);
        return;
    }
    // The low four bits of the command are masked off before comparing.
    if (m.message == xWM_SYSCOMMAND && (m.wParam & 0xFFF0) == xSC_CLOSE)
    {
        if (xApplication* app = xGetApplication())
            app->Close();
        else
            xPostQuitMessage(0);
        return;
    }
    bool keyboard = m.message >= xWM_KEYFIRST && m.message <= xWM_KEYLAST;
    // Dialogs draw with ImGui and take their own input from SDL; a registered modeless window that holds
    // the keyboard takes keyboard messages here.
    bool takenByDialog =
        keyboard && (module.modelessDialog || module.modelessPropertySheet) && xGuiWantsKeyboard();
    if (!takenByDialog)
        xPumpDeliver(m);
    if (!keyboard)
        return;
    // After delivery, keyboard messages also feed xPutKey unless a dialog or the trace window has
    // the keyboard.
    if (takenByDialog || (sTraceHasFocus && sTraceHasFocus()))
        return;
    if (m.message == xWM_KEYDOWN)
    {
        // Only navigation keys become key codes here; characters come through xWM_CHAR.
        uint16_t code = 0;
        switch (m.wParam)
        {
        case xVK_PRIOR:
            code = cKeyPageUp;
            break;
        case xVK_NEXT:
            code = cKeyPageDown;
            break;
        case xVK_END:
            code = cKeyEnd;
            break;
        case xVK_HOME:
            code = cKeyHome;
            break;
        case xVK_LEFT:
            code = cKeyLeft;
            break;
        case xVK_UP:
            code = cKeyUp;
            break;
        case xVK_RIGHT:
            code = cKeyRight;
            break;
        case xVK_DOWN:
            code = cKeyDown;
            break;
        case xVK_INSERT:
            code = cKeyInsert;
            break;
        case xVK_DELETE:
            code = cKeyDelete;
            break;
        default:
            break;
        }
        if (code)
            xPutKey(code);
    }
    else if (m.message == xWM_CHAR && !(static_cast<uintptr_t>(m.lParam) & 0x80000000u))
    {
        // Escape while an application runs, and outside the break handler, requests a break
        // instead of a key.
        if (m.wParam == 27 && xGetApplication() && !module.inBreakHandler)
            module.breakRequested = true;
        else
            xPutKey(static_cast<uint16_t>(m.wParam));
    }
}

bool PumpOneMessage()
{
    // The order is: gather input, dispatch at most one message, render, then run a requested
    // break.
    xPumpCollect();
    xMessage m;
    bool handled = xPumpTake(&m, true);
    if (handled)
        xPumpDispatch(m);
    xShowRenderIfDue();
    xModuleRecord& module = xModuleGet();
    if (module.breakRequested && !module.inBreakHandler)
    {
        // Escape pressed during Break becomes a key, not another request. Both flags are reset
        // before any code from Break is thrown again.
        module.inBreakHandler = true;
        int16_t code = xProtected([] {
            if (xApplication* app = xGetApplication())
                app->Break();
        });
        module.inBreakHandler = false;
        module.breakRequested = false;
        if (code)
            xThrow(code);
    }
    // False means the queue was empty, so the caller can wait.
    return handled;
}

xWindow xCreateMessageWindow(xWindowProc proc)
{
    // Takes the first free slot and returns 0 when all 32 are in use.
    for (int i = 0; i < cMaxMessageWindows; ++i)
        if (!sMessageWindows[i])
        {
            sMessageWindows[i] = proc;
            return cFirstMessageWindow + static_cast<xWindow>(i);
        }
    return 0;
}

void xDestroyMessageWindow(xWindow window)
{
    if (window < cFirstMessageWindow || window >= cFirstMessageWindow + cMaxMessageWindows)
        return;
    sMessageWindows[window - cFirstMessageWindow] = nullptr;
    // Pending messages for the window are dropped so a later window reusing the slot cannot
    // receive them.
    for (auto it = sQueue.begin(); it != sQueue.end();)
        it = it->window == window ? sQueue.erase(it) : it + 1;
}

bool xPostMessage(xWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    sQueue.push_back({window, message, wParam, lParam});
    return true;
}

void xPostQuitMessage(int exitCode) { sQueue.push_back({0, xWM_QUIT, static_cast<uintptr_t>(exitCode), 0}); }

// Returns 0 when there is no show window.
xWindow xGetShowWindow() { return xShowWindowExists() ? cShowWindowId : 0; }
void xSetShowWindowProc(xWindowProc proc) { sShowProc = proc; }

xModuleRecord& xModuleGet()
{
    // Created on first use.
    static xModuleRecord record;
    return record;
}

void AddModelessDialog(xWindow window)
{
    xModuleRecord& m = xModuleGet();
    // Only one modeless dialog is kept; a second is refused and the first stays registered.
    if (m.modelessDialog)
    {
        xTrace("ERROR: More than one modeless dialog added to xModule.");
        return;
    }
    m.modelessDialog = window;
}

xWindow RemoveModelessDialog(xWindow window)
{
    xModuleRecord& m = xModuleGet();
    xWindow registered = m.modelessDialog;
    // Cleared only when the window matches. The registered window is returned so the caller can
    // detect a mismatch.
    if (registered == window)
        m.modelessDialog = 0;
    return registered;
}

void AddModelessPropertySheet(xWindow window)
{
    xModuleRecord& m = xModuleGet();
    if (m.modelessPropertySheet)
    {
        xTrace("ERROR: More than one modeless property sheet added to xModule.");
        return;
    }
    m.modelessPropertySheet = window;
}

xWindow RemoveModelessPropertySheet(xWindow window)
{
    xModuleRecord& m = xModuleGet();
    xWindow registered = m.modelessPropertySheet;
    if (registered == window)
        m.modelessPropertySheet = 0;
    return registered;
}
