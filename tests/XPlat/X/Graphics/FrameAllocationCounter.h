// Counts global operator new calls while armed (this test program replaces operator new).
#pragma once

class FrameAllocationCounter
{
public:
    FrameAllocationCounter();
    ~FrameAllocationCounter();
    long Count() const;
};
