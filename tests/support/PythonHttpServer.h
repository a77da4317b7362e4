// An independent real HTTP server for tests: Python's http.server serving a folder on a free loopback port,
// started by the test and stopped by its own process id.
#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>

class PythonHttpServer
{
public:
    explicit PythonHttpServer(const std::string& folder);
    ~PythonHttpServer();
    // Starts the server and reads its port from its first line (bounded); false with a reason in Error().
    bool Start();
    void Stop();
    uint16_t Port() const { return m_port; }
    const std::string& Error() const { return m_error; }

private:
    std::string m_folder;
    std::string m_error;
    uint16_t m_port = 0;
    pid_t m_pid = -1;
    int m_out = -1;
};
