// Error exit: current code, detail text, protected regions and their trace lines.
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xSourceName.h"
#include "XPlat/X/xTrace.h"
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

namespace
{
int16_t sCode = 0;
int16_t sTrace = 1;
char sDetail[256] = "";
xExceptDetail::Region* sInnermost = nullptr;
int sDepth = 0;
} // namespace

void xThrowAt(int code, const char* file, int line)
{
    sCode = static_cast<int16_t>(code);
    if (sTrace)
        xTrace("exception %d thrown at line %d in file %s.", code, line, xSourceName(file));
    if (code != 0 && sInnermost)
        throw xException{static_cast<int16_t>(code)};
}

int16_t xGetErrorCode() { return sCode; }
void xSetErrorCode(int16_t code) { sCode = code; }

void xSetExceptionDetail(const char* text)
{
    if (!text)
    {
        sDetail[0] = '\0';
        return;
    }
    std::snprintf(sDetail, sizeof sDetail, " (%.250s)", text);
}

const char* xGetExceptionDetail() { return sDetail; }
int16_t xGetExceptionTrace() { return sTrace; }
void xSetExceptionTrace(int16_t on) { sTrace = on; }
int xProtectedDepth() { return sDepth; }

namespace xExceptDetail
{
void Enter(Region& region)
{
    region.savedTrace = sTrace;
    region.previous = sInnermost;
    sInnermost = &region;
    ++sDepth;
}

int16_t Leave(Region& region, int16_t code, const char* file, int line)
{
    sInnermost = region.previous;
    --sDepth;
    // Tracing here still uses the body's own setting, restored only on the next line, so a body
    // that turned tracing off stays silent about its own catch. Only positive codes are traced, so
    // quit (-998) and restart (-1000) pass without a line.
    if (code > 0 && sTrace)
        xTrace("exception %d caught at line %d in file %s.", code, line, xSourceName(file));
    sTrace = region.savedTrace;
    return code;
}

int16_t CodeOfForeignException()
{
    int16_t code = 7;
    try
    {
        // Rethrows the exception currently being handled, so this works only when called from
        // inside a catch handler, as xProtectedAt does.
        throw;
    }
    catch (const std::bad_alloc&)
    {
        xTrace("ERROR: Out of memory (std::bad_alloc).");
        code = 1;
    }
    catch (const std::exception& e)
    {
        xTrace("ERROR: Unexpected C++ exception: %s", e.what());
    }
    catch (...)
    {
        xTrace("ERROR: Unexpected C++ exception of an unknown type.");
    }
    sCode = code;
    return code;
}
} // namespace xExceptDetail
