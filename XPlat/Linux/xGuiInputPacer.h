// Feeds keyboard input to the Dear ImGui overlays at the pace of their frames.
#pragma once
#include <SDL.h>
#include <deque>

// This ImGui version reads a key as held or not once per frame: a key pressed and let go between two
// frames is never seen, and text typed right after a Tab lands in the field the Tab leaves (the focus
// moves a frame or two later). So after a key that acts (anything but a plain printable character or a
// modifier) the keyboard input behind it waits until two frames have been drawn after its press and one
// after its release. Other events go straight on.
class xGuiInputPacer
{
public:
    static constexpr int cHoldFrames = 2;

    // Hands the event to ImGui now, or queues it behind a key ImGui has not yet had its frames for.
    void Feed(const SDL_Event& event);
    // After each ImGui frame: hands on what may go now. True while input still waits for frames.
    bool FrameDone();
    // Drops what waits (the overlays or ImGui itself went away).
    void Clear();

private:
    void Process(const SDL_Event& event);

    std::deque<SDL_Event> m_waiting;
    int m_holdFrames = 0;
};
