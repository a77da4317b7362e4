// Keyboard input for the ImGui overlays, held back behind acting keys until ImGui has drawn their frames.
#include "XPlat/Linux/xGuiInputPacer.h"
#include <algorithm>
#include <imgui.h>
#include <imgui_impl_sdl.h>

namespace
{
bool IsKeyboard(const SDL_Event& event)
{
    return event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
}

// Keys that ImGui acts on by their held state: everything but printable characters (which arrive as
// text) and the modifiers (read from each key event's own modifier state).
bool KeyActs(const SDL_Keysym& key)
{
    if (key.scancode >= SDL_SCANCODE_LCTRL && key.scancode <= SDL_SCANCODE_RGUI)
        return false;
    bool printable = key.sym > ' ' && key.sym < 127;
    return !printable || (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0;
}
} // namespace

void xGuiInputPacer::Feed(const SDL_Event& event)
{
    if (IsKeyboard(event) && (m_holdFrames > 0 || !m_waiting.empty()))
        m_waiting.push_back(event);
    else
        Process(event);
}

bool xGuiInputPacer::FrameDone()
{
    if (m_holdFrames > 0)
        --m_holdFrames;
    while (m_holdFrames == 0 && !m_waiting.empty())
    {
        SDL_Event event = m_waiting.front();
        m_waiting.pop_front();
        Process(event);
    }
    return m_holdFrames > 0 || !m_waiting.empty();
}

void xGuiInputPacer::Clear()
{
    m_waiting.clear();
    m_holdFrames = 0;
}

void xGuiInputPacer::Process(const SDL_Event& event)
{
    if (!ImGui::GetCurrentContext())
        return;
    ImGui_ImplSDL2_ProcessEvent(&event);
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP)
        return;
    // The backend reads the modifiers as they are now; a key handed on late keeps its own.
    ImGuiIO& io = ImGui::GetIO();
    const uint16_t mod = event.key.keysym.mod;
    io.KeyShift = (mod & KMOD_SHIFT) != 0;
    io.KeyCtrl = (mod & KMOD_CTRL) != 0;
    io.KeyAlt = (mod & KMOD_ALT) != 0;
    io.KeySuper = (mod & KMOD_GUI) != 0;
    // A press is held for two frames (the focus moves a frame after the key is seen); a release for one,
    // so that a second press of the same key is seen as a new press.
    if (KeyActs(event.key.keysym))
        m_holdFrames = std::max(m_holdFrames, event.type == SDL_KEYDOWN ? cHoldFrames : 1);
}
