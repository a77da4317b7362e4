// The show window's client size and scale: the client size follows the screen (800 x 600 where it fits,
// the usable area otherwise, the whole screen on screens of 480 lines or fewer) unless an option fixes it,
// and the window opens at the largest whole multiple that fits the usable area.
#pragma once

struct xShowScreenInfo
{
    int desktopWidth = 0;
    int desktopHeight = 0;
    int usableX = 0;
    int usableY = 0;
    int usableWidth = 0;
    int usableHeight = 0;
    // Window border sizes; when not known a caption and frame of 8 x 27 pixels are assumed.
    bool bordersKnown = false;
    int borderLeft = 0;
    int borderTop = 0;
    int borderRight = 0;
    int borderBottom = 0;
};

struct xShowLayout
{
    int clientWidth = 640;
    int clientHeight = 480;
    bool fullScreen = false;
    int scale = 1;
};

// Options: a fixed client size (0 = follow the screen) and a fixed scale (0 = largest that fits).
void xShowSetLayoutOptions(int clientWidth, int clientHeight, int scale);
// Parses "640x480", "800x600" or "1024x768"; false for anything else.
bool xShowParseClientSize(const char* text, int* width, int* height);
xShowLayout xShowLayoutFor(const xShowScreenInfo& screen);
// The screen as SDL reports it, or the test's screen when one is set (null: SDL again).
bool xShowQueryScreen(xShowScreenInfo* screen);
void xShowSetTestScreen(const xShowScreenInfo* screen);
