// The trace controller: loads the trace settings from "WinLog.ini" (section = the program's full path),
// places the log "WinLog.log" in the log folder (the program folder, or the user's state folder when
// installed), starts a new log each run, and offers a settings
// panel (F12) whose changes are written back at once. Keys typed into the panel never reach the show.
#pragma once
#include <SDL.h>
#include <string>

void xTraceOpenWindow();
void xTraceCloseWindow();
// The settings file's full path.
const char* xTraceSettingsPath();
// The log file the settings name: FileName (default WinLog.log) in the log folder unless it is a path.
std::string xTraceLogPathFromSettings();
// Handles the panel's hot key; returns true when the key was taken.
bool xTraceControllerHandleKey(SDL_Keycode key);
bool xTracePanelHasFocus();
