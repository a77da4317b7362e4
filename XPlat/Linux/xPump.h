// Pieces of the message pump that the Linux half's own loops and the tests use.
#pragma once
#include "XPlat/X/xModule.h"
#include <SDL.h>

// Reads SDL events and ready descriptors into the message queue.
void xPumpCollect();
// Translates one SDL event into show-window messages (and feeds the ImGui overlays).
void xPumpTranslateEvent(const SDL_Event& event);
// Takes the next message: with inputToo, keyboard first, then mouse, then any; otherwise only messages
// of hidden windows and quit (what a modal box's loop may dispatch).
bool xPumpTake(xMessage* out, bool inputToo);
void xPumpDispatch(const xMessage& message);
// Calls the message's window procedure only (no quit, close or key-buffer rules).
intptr_t xPumpDeliver(const xMessage& message);
void xPumpClear();
void xPumpInject(const xMessage& message);
void xPumpInstallSignalHandlers();

using xPumpFocusQuery = bool (*)();
// True while the trace controller's panel has the keyboard focus.
void xPumpSetTraceFocusQuery(xPumpFocusQuery query);
