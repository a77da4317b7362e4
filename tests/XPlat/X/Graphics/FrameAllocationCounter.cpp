// Replacement of the global operator new/delete for this test program: counts allocations while a
// counter is armed, otherwise behaves like the library's.
#include "FrameAllocationCounter.h"
#include <cstdlib>
#include <new>

namespace
{
// The armed flag and count are file-wide, so they are shared by every counter: destroying any
// counter disarms counting for all of them.
bool sArmed = false;
long sCount = 0;

// Counts every call while armed, whatever the size; a request of 0 bytes asks malloc for 1 so each
// call gets its own non-null pointer, and a failed malloc throws bad_alloc.
void* Allocate(std::size_t size)
{
    if (sArmed)
        ++sCount;
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}
} // namespace

// Zeroes the count before arming, so Count reports only allocations made since this counter was
// created.
FrameAllocationCounter::FrameAllocationCounter()
{
    sCount = 0;
    sArmed = true;
}
FrameAllocationCounter::~FrameAllocationCounter() { sArmed = false; }
long FrameAllocationCounter::Count() const { return sCount; }

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// Shares the counting path and turns a bad_alloc into a null result.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return Allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
// Forwards to the scalar nothrow form, so an array allocation is counted once.
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// Each delete form frees with free to match malloc; the sized forms ignore the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
