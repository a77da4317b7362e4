// The single application object the main loop drives (the game client implements it).
#pragma once
#include <cstdint>
#include <string>

class xApplication
{
public:
    virtual ~xApplication() = default;
    virtual void Start() = 0;
    virtual void Idle() = 0;
    virtual void Reset() = 0;
    virtual void Close() = 0;
    virtual void Break() = 0;

    // True while some handler has work waiting; the main loop only sleeps when this is false.
    virtual bool HasPendingWork() { return false; }
    // The tick at which the next timed work falls due (a timer); false when none is waiting. The main loop
    // sleeps until then at most.
    virtual bool GetNextDueTime(uint32_t&) { return false; }
};

// The current application object, or nullptr.
xApplication* xGetApplication();
void xSetApplication(xApplication* application);

// Creates the program's application object; defined by the game.
xApplication* xCreateApplication();

// The lines --version prints (the program's name and version, then the texts of its version record), each
// ended by a newline; defined by the game.
std::string xProgramVersionText();
