// Trace capture for tests.
#include "TraceCapture.h"
#include "XPlat/X/xTrace.h"

// Whether a trace window already existed is remembered, so the destructor can restore that state.
TraceCapture::TraceCapture() : m_hadWindow(xTraceWindowExists())
{
    xTraceGetSettings().file = 0;
    xTraceSetWindowExists(true);
    xTraceSetCapture(&TraceCapture::OnLine, this);
}

TraceCapture::~TraceCapture()
{
    xTraceSetCapture(nullptr, nullptr);
    xTraceSetWindowExists(m_hadWindow);
}

void TraceCapture::OnLine(const char* line, void* context)
{
    // context is the TraceCapture that the constructor registered. The line is copied into a
    // std::string.
    static_cast<TraceCapture*>(context)->m_lines.emplace_back(line);
}

std::vector<std::string> TraceCapture::Texts() const
{
    std::vector<std::string> out;
    for (const std::string& l : m_lines)
        out.push_back(l.size() > 8 ? l.substr(8) : l);
    return out;
}

bool TraceCapture::Contains(const std::string& fragment) const
{
    // The search covers whole lines, time prefix included.
    for (const std::string& l : m_lines)
        if (l.find(fragment) != std::string::npos)
            return true;
    return false;
}
