// Filling the About box from the program file's version record.
#include "GameClient/Config/AboutBox.h"
#include "GameClient/Config/FileVersion.h"
#include "XPlat/X/xAboutBox.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xTrace.h"
#include <cstdio>

void ShowAboutBox(unsigned)
{
    // A call while the box is already showing does nothing, so at most one box is open at a time.
    if (xAboutBoxIsOpen())
        return;
    xAboutBoxContent content;
    content.title = "About Quorumatic Vidcast";
    content.clientPath = xGetModulePath();
    int32_t major = 0, minor = 0, release = 0, build = 0;
    // Only the four numbers are wanted: each text buffer is nullptr with size 0, which
    // GetFileVersion skips.
    if (!GetFileVersion(ProgramVersionFile().c_str(), &major, &minor, &release, &build, nullptr, 0, nullptr,
                        0, nullptr, 0))
    {
        xTrace("Attention: Unable to read file version info.");
        // After a failed read the box shows version "0.0.0" and build "0".
        major = minor = release = build = 0;
    }
    char text[48];
    // 48 bytes hold three int32 values with two dots, at most 3 × 11 + 2 = 35 characters plus NUL.
    std::snprintf(text, sizeof text, "%d.%d.%d", major, minor, release);
    content.clientVersion = text;
    std::snprintf(text, sizeof text, "%d", build);
    content.clientBuild = text;
    // The server fields are not known here, so each one shows "?".
    for (std::string& field : content.server)
        field = "?";
    xAboutBoxOpen(content);
}
