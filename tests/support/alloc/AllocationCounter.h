// Counts global operator new calls while armed (this test program replaces operator new).
#pragma once

class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    long Count() const;
};
