// Starting other programs (the web browser, the updater) as detached processes: no shell is involved, each
// argument reaches the program as it stands, and the program outlives ours.
#pragma once

// Replaces how programs are started (tests record the call instead); nullptr restores the real launcher.
// argv ends with nullptr; argv[0] is the program as given.
using xLauncher = bool (*)(const char* program, const char* const* argv, void* context);
void xSetLauncher(xLauncher launcher, void* context);

// Starts program (a path, or a name looked up in PATH) with args (ending with nullptr, not counting the
// program itself). Returns true when the program was started.
bool xLaunchDetached(const char* program, const char* const* args);
