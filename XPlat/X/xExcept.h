// The program-wide error exit: numbered error codes raised with xThrow and caught by protected regions.
// Positive codes index the message table; -998 quits; -1000 restarts the application; 0 is no error.
#pragma once
#include <cstdint>
#include <utility>

constexpr int16_t cQuitCode = -998;
constexpr int16_t cRestartCode = -1000;

// What a raise carries while it unwinds to the nearest protected region.
struct xException
{
    int16_t code;
};

// Stores the code; with a protected region active (and code != 0) unwinds to it. Without a region the
// code is only stored and xThrowAt returns.
void xThrowAt(int code, const char* file, int line);
#define xThrow(code) xThrowAt((code), __FILE__, __LINE__)

int16_t xGetErrorCode();
void xSetErrorCode(int16_t code);

// nullptr clears the detail text; otherwise it becomes " (" + the first 250 characters + ")".
void xSetExceptionDetail(const char* text);
const char* xGetExceptionDetail();

int16_t xGetExceptionTrace();
void xSetExceptionTrace(int16_t on);

int xProtectedDepth();

namespace xExceptDetail
{
struct Region
{
    int16_t savedTrace;
    Region* previous;
};
void Enter(Region& region);
int16_t Leave(Region& region, int16_t code, const char* file, int line);
// For a C++ exception other than a raise, caught by a region: std::bad_alloc is code 1 (not enough
// memory); anything else is written to the trace log (with its what() when it has one) and is code 7.
// The code becomes the current code, as a raise would make it.
int16_t CodeOfForeignException();
} // namespace xExceptDetail

// Runs body inside a protected region and returns the code it received (0 when it finished normally).
template <class F> int16_t xProtectedAt(const char* file, int line, F&& body)
{
    xExceptDetail::Region region;
    xExceptDetail::Enter(region);
    int16_t code = 0;
    try
    {
        std::forward<F>(body)();
    }
    catch (const xException& e)
    {
        code = e.code;
    }
    catch (...)
    {
        // Anything else escaping a region is a failure with a code, not a crash.
        code = xExceptDetail::CodeOfForeignException();
    }
    return xExceptDetail::Leave(region, code, file, line);
}
#define xProtected(body) xProtectedAt(__FILE__, __LINE__, body)
