// A private X server (Xvfb) for tests that need a real window and a real pointer: started on a free
// display number with the screen size asked for, stopped again at the end.
#pragma once
#include <string>
#include <sys/types.h>

class XvfbServer
{
public:
    XvfbServer(int width, int height);
    ~XvfbServer();
    // False when Xvfb is missing or did not come up within a few seconds.
    bool IsRunning() const { return m_pid > 0; }
    // ":N", to put in DISPLAY.
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};
