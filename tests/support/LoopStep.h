// One step of the main loop for tests: descriptors (waiting at most waitMs), hidden-window messages and
// one delivery pass over a handler tree.
#pragma once
#include <cstdint>

class EventHandler;

// Returns the code raised during the step (0 normally).
int16_t LoopStep(EventHandler& root, int waitMs = 5);
