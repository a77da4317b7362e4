// Captures trace lines for a test's lifetime (the trace "window" exists while it is alive).
#pragma once
#include <string>
#include <vector>

class TraceCapture
{
public:
    TraceCapture();
    ~TraceCapture();
    const std::vector<std::string>& Lines() const { return m_lines; }
    // Lines without their time prefix.
    std::vector<std::string> Texts() const;
    bool Contains(const std::string& fragment) const;
    void Clear() { m_lines.clear(); }

private:
    static void OnLine(const char* line, void* context);
    std::vector<std::string> m_lines;
    bool m_hadWindow;
};
