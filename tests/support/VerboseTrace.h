// Turns on the verbose delivery lines of the event handlers for a test's lifetime.
#pragma once
#include "XPlat/X/xTrace.h"

struct VerboseTrace
{
    VerboseTrace() { xTraceGetSettings().verbose = 1; }
    ~VerboseTrace() { xTraceGetSettings().verbose = 0; }
};
