// Message boxes on Linux: an ImGui modal over the show window (a nested loop that keeps dispatching hidden
// windows' messages, never the handler tree), SDL's own box before the window exists, and immediate
// default answers in non-interactive runs.
#include "XPlat/Linux/xLoopPoll.h"
#include "XPlat/Linux/xPump.h"
#include "XPlat/Linux/xShowWindow.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xGripe.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xStringList.h"
#include "XPlat/X/xWrapText.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <imgui.h>
#include <string>
#include <vector>

namespace
{
// Boxes wrap their text at about this many characters, as a reader takes it in.
constexpr size_t cBoxColumns = 60;
std::deque<int> sAnswers;
// The buttons of the box on screen, as last drawn (show coordinates).
std::vector<SDL_FRect> sButtonRects;
bool sAnswersLoaded = false;

struct Button
{
    const char* label;
    int answer;
};

std::vector<Button> ButtonsOf(uint32_t style)
{
    switch (style & 0xF)
    {
    case xMB_OKCANCEL:
        return {{"OK", xIDOK}, {"Cancel", xIDCANCEL}};
    case xMB_ABORTRETRYIGNORE:
        return {{"Abort", xIDABORT}, {"Retry", xIDRETRY}, {"Ignore", xIDIGNORE}};
    case xMB_YESNOCANCEL:
        return {{"Yes", xIDYES}, {"No", xIDNO}, {"Cancel", xIDCANCEL}};
    case xMB_YESNO:
        return {{"Yes", xIDYES}, {"No", xIDNO}};
    default:
        return {{"OK", xIDOK}};
    }
}

int DefaultAnswer(uint32_t style)
{
    std::vector<Button> buttons = ButtonsOf(style);
    size_t index = (style & xMB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
    return buttons[index].answer;
}

void LoadAnswers()
{
    if (sAnswersLoaded)
        return;
    sAnswersLoaded = true;
    const char* list = std::getenv("QUOR_BOX_ANSWERS");
    while (list && *list)
    {
        char* end = nullptr;
        long v = std::strtol(list, &end, 10);
        if (end == list)
            break;
        sAnswers.push_back(static_cast<int>(v));
        list = *end ? end + 1 : end;
    }
}

class BoxSurface : public xGuiSurface
{
public:
    BoxSurface(const char* text, const char* caption, uint32_t style)
        : m_lines(xWrapText(text, cBoxColumns)), m_caption(caption), m_style(style)
    {
    }
    void Draw() override
    {
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowSizeConstraints(ImVec2(240, 0), ImVec2(600, 460));
        // Boxes over boxes may share a caption: each gets its own window.
        std::string id = m_caption + "##box" + std::to_string(reinterpret_cast<uintptr_t>(this));
        ImGui::Begin(id.c_str(), nullptr,
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_AlwaysAutoResize);
        for (const std::string& line : m_lines)
            ImGui::TextUnformatted(line.c_str());
        ImGui::Spacing();
        ImGui::Separator();
        ImGui::Spacing();
        // A box opened over this one (a failed check while it waits) takes the input until it is answered.
        bool top = xGuiIsTop(this);
        if (!top)
            ImGui::BeginDisabled();
        bool first = true;
        sButtonRects.clear();
        for (const Button& b : ButtonsOf(m_style))
        {
            if (!first)
                ImGui::SameLine();
            first = false;
            if (ImGui::Button(b.label, ImVec2(80, 0)))
                m_answer = b.answer;
            ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
            sButtonRects.push_back({min.x, min.y, max.x - min.x, max.y - min.y});
        }
        if (top && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                    ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false)))
            m_answer = DefaultAnswer(m_style);
        if (!top)
            ImGui::EndDisabled();
        ImGui::End();
    }
    std::vector<std::string> m_lines;
    std::string m_caption;
    uint32_t m_style;
    int m_answer = 0;
};

// A desktop to show a box on. Without one the library's box fails, and its failing paths leave the pipe to
// its helper process open: every box would cost two descriptors.
bool HasDesktop()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

int SdlBox(const char* text, const char* caption, uint32_t style)
{
    std::string wrapped;
    for (const std::string& line : xWrapText(text, cBoxColumns))
        wrapped += (wrapped.empty() ? "" : "\n") + line;
    text = wrapped.c_str();
    if (!HasDesktop())
    {
        std::fprintf(stderr, "%s: %s\n", caption, text);
        return DefaultAnswer(style);
    }
    std::vector<Button> buttons = ButtonsOf(style);
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        Uint32 flags = 0;
        if (buttons[i].answer == DefaultAnswer(style))
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        data.push_back({flags, buttons[i].answer, buttons[i].label});
    }
    Uint32 kind = (style & 0xF0) == xMB_ICONERROR     ? SDL_MESSAGEBOX_ERROR
                  : (style & 0xF0) == xMB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                                                      : SDL_MESSAGEBOX_INFORMATION;
    SDL_MessageBoxData box = {kind,        nullptr, caption, text, static_cast<int>(data.size()),
                              data.data(), nullptr};
    int answer = DefaultAnswer(style);
    if (SDL_ShowMessageBox(&box, &answer) != 0)
    {
        std::fprintf(stderr, "%s: %s\n", caption, text);
        return DefaultAnswer(style);
    }
    return answer < 0 ? xIDCANCEL : answer;
}
} // namespace

bool xMessageBoxButtonRect(int index, SDL_FRect* rect)
{
    if (index < 0 || index >= static_cast<int>(sButtonRects.size()))
        return false;
    *rect = sButtonRects[static_cast<size_t>(index)];
    return true;
}

bool xIsNonInteractive()
{
    const char* ci = std::getenv("CI");
    const char* ni = std::getenv("QUOR_NONINTERACTIVE");
    const char* video = std::getenv("SDL_VIDEODRIVER");
    // QUOR_NONINTERACTIVE=0 draws the boxes even headless (answered by queued input events).
    if (ni && std::strcmp(ni, "0") == 0)
        return false;
    if ((ci && std::strcmp(ci, "true") == 0) || (ni && std::strcmp(ni, "1") == 0))
        return true;
    return video && (std::strcmp(video, "dummy") == 0 || std::strcmp(video, "offscreen") == 0);
}

void xMessageBoxQueueAnswer(int answer)
{
    LoadAnswers();
    sAnswers.push_back(answer);
}

void xMessageBoxClearAnswers()
{
    LoadAnswers();
    sAnswers.clear();
}

int xMessageBox(const char* text, const char* caption, uint32_t style, uint32_t timeoutMs)
{
    if (!text)
        text = "";
    if (!caption)
        caption = "";
    LoadAnswers();
    if (xIsNonInteractive() || !sAnswers.empty())
    {
        int answer = DefaultAnswer(style);
        if (!sAnswers.empty())
        {
            answer = sAnswers.front();
            sAnswers.pop_front();
        }
        xTrace("Message box \"%s\": %s -> %d", caption, text, answer);
        std::fprintf(stderr, "[box] %s: %s -> %d\n", caption, text, answer);
        return answer;
    }
    // Without the show (before it opens, or the final report after it has closed) the box gets a window of
    // its own, titled with the program's name, so that it looks like the dialogs; the system's box is the
    // last resort.
    struct OwnWindow
    {
        bool opened = false;
        ~OwnWindow()
        {
            if (opened)
                xCloseShowWindow();
        }
    } ownWindow;
    if (!xShowWindowExists())
    {
        char name[256];
        if (xStringListRead(cProductNameList, 1, name, sizeof name) == 0)
            std::snprintf(name, sizeof name, "%s", "Quorumatic");
        ownWindow.opened = xOpenShowWindow(name);
        if (!ownWindow.opened)
            return SdlBox(text, caption, style);
    }

    BoxSurface surface(text, caption, style);
    xGuiAdd(&surface);
    // A code raised while the box waits (by a socket's handler) must not leave it registered.
    struct Registration
    {
        BoxSurface* surface;
        ~Registration()
        {
            xGuiRemove(surface);
            sButtonRects.clear();
            xShowInvalidate();
        }
    } registration{&surface};
    uint32_t start = xTickCount();
    while (!surface.m_answer)
    {
        if (timeoutMs && xTickCount() - start >= timeoutMs)
        {
            surface.m_answer = xIDTIMEOUT;
            break;
        }
        xPumpCollect();
        xMessage m;
        while (xPumpTake(&m, false))
        {
            if (m.message == xWM_QUIT)
            {
                // Keep the quit for the main loop; the box closes as cancelled.
                xPumpInject(m);
                surface.m_answer = (style & 0xF) == xMB_OK ? xIDOK : xIDCANCEL;
                break;
            }
            xPumpDeliver(m);
        }
        xShowRenderIfDue();
        xPollRun(10);
    }
    return surface.m_answer;
}
