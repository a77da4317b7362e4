// The About box: a modeless dialog with a Client group (program path, version, build) and a Server group
// (three fields). At most one is open; it closes on OK, on its close button, or when "/" or "?" is typed
// into it.
#pragma once
#include <string>

struct xAboutBoxContent
{
    std::string title;
    std::string clientPath;
    std::string clientVersion;
    std::string clientBuild;
    std::string server[3];
};

// Opens the box; returns false (and changes nothing) while one is open.
bool xAboutBoxOpen(const xAboutBoxContent& content);
bool xAboutBoxIsOpen();
// The open box's content (empty when none is open).
const xAboutBoxContent& xAboutBoxShown();
void xAboutBoxClose();
