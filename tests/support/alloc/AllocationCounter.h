// Counts global operator new calls while armed (this test program replaces operator new).
#pragma once

class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    long Count() const;
};

// Stops the counting for its lifetime (work of the test's own peers between measured steps).
class AllocationCounterPause
{
public:
    AllocationCounterPause();
    ~AllocationCounterPause();

private:
    bool m_wasArmed;
};
