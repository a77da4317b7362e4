// Watching, restarting and stopping the local run's services.
#include "ServiceSupervisor.h"
#include "ChildProcess.h"
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Turns a waitpid status into text. Exit code 3 gives "exit status 3"; SIGKILL gives "killed by
// signal 9".
std::string Describe(int status)
{
    if (WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// Whole seconds print as seconds, anything else as milliseconds: 2000 gives "2 s", 1500 gives
// "1500 ms".
std::string Wait(long ms)
{
    return ms % 1000 ? std::to_string(ms) + " ms" : std::to_string(ms / 1000) + " s";
}
} // namespace

// The first delay is clamped to at least 1 ms, because the backoff doubles it and a zero would
// stay zero.
ServiceSupervisor::ServiceSupervisor(bool restart, long firstDelayMs)
    : m_restart(restart), m_firstDelayMs(std::clamp(firstDelayMs, 1L, cMaxDelayMs))
{
}

ServiceSupervisor::~ServiceSupervisor() { StopAll(); }

// Messages go to the installed callback when there is one, else to standard error.
void ServiceSupervisor::Log(const std::string& line) const
{
    if (m_log)
        m_log(line);
    else
        std::fprintf(stderr, "quorlocal: %s\n", line.c_str());
}

ServiceSupervisor::Service* ServiceSupervisor::Find(const std::string& name)
{
    for (Service& service : m_services)
        if (service.name == name)
            return &service;
    return nullptr;
}

// A name already known reuses its entry, keeping its death history and streak. Only the arguments,
// log, pid and start time are replaced. outFd applies to this start only; restarts from Poll do
// not pass it.
bool ServiceSupervisor::Start(const std::string& name, const std::vector<std::string>& arguments,
                              const std::string& log, long nowMs, int outFd)
{
    Service* service = Find(name);
    if (!service)
    {
        m_services.push_back(Service{});
        service = &m_services.back();
        service->name = name;
    }
    service->arguments = arguments;
    service->log = log;
    service->pid = StartChildProcess(arguments, log, outFd);
    service->startedMs = nowMs;
    return service->pid > 0;
}

// An unknown name is ignored. The new arguments take effect at the next restart.
void ServiceSupervisor::SetArguments(const std::string& name, const std::vector<std::string>& arguments)
{
    if (Service* service = Find(name))
        service->arguments = arguments;
}

// Returns false only when restarting is on and the service reached cMaxDeaths endings within
// cDeathWindowMs. That error then stays in m_error.
bool ServiceSupervisor::Ended(Service& service, long nowMs, const std::string& how)
{
    service.pid = -1;
    if (!m_restart)
    {
        Log(service.name + " ended (" + how + "); it is not started again");
        return true;
    }
    // A service that ran for the whole window before ending starts over with the shortest wait.
    if (nowMs - service.startedMs >= cDeathWindowMs)
        service.streak = 0;
    service.deaths.push_back(nowMs);
    while (nowMs - service.deaths.front() >= cDeathWindowMs)
        service.deaths.pop_front();
    if (static_cast<int>(service.deaths.size()) >= cMaxDeaths)
    {
        m_error = service.name + " ended " + std::to_string(cMaxDeaths) + " times within " +
                  std::to_string(cDeathWindowMs / 60000) + " minutes (last: " + how + "); see " + service.log;
        Log(m_error);
        return false;
    }
    // The delay is the first delay doubled once per earlier quick ending, capped at cMaxDelayMs.
    // With 1000 ms and a streak of 3 it is 8000 ms. The streak is raised afterwards, so the first
    // ending waits the first delay.
    long delay = m_firstDelayMs;
    for (int i = 0; i < service.streak && delay < cMaxDelayMs; ++i)
        delay *= 2;
    delay = std::min(delay, cMaxDelayMs);
    ++service.streak;
    service.restartAtMs = nowMs + delay;
    Log(service.name + " ended (" + how + "); starting it again in " + Wait(delay));
    return true;
}

// A log at or over m_logBytes is copied to "<log>.1", overwriting the previous one. It is then
// truncated in place rather than replaced, so the service keeps writing to the same file.
void ServiceSupervisor::BoundLog(const std::string& log) const
{
    struct stat st
    {
    };
    if (log.empty() || ::stat(log.c_str(), &st) != 0 || st.st_size < m_logBytes)
        return;
    std::error_code code;
    std::filesystem::copy_file(log, log + ".1", std::filesystem::copy_options::overwrite_existing, code);
    if (::truncate(log.c_str(), 0) != 0)
        Log("cannot empty " + log);
}

// Services with no recorded ending are never started here. Only ones that ended under restart mode
// come back, and only once restartAtMs has passed.
bool ServiceSupervisor::Poll(long nowMs)
{
    for (Service& service : m_services)
    {
        BoundLog(service.log);
        int status = 0;
        // Returning false leaves the remaining services unpolled this round.
        if (service.pid > 0 && waitpid(service.pid, &status, WNOHANG) == service.pid &&
            !Ended(service, nowMs, Describe(status)))
            return false;
        if (service.pid > 0 || !m_restart || service.deaths.empty() || nowMs - service.restartAtMs < 0)
            continue;
        service.pid = StartChildProcess(service.arguments, service.log);
        service.startedMs = nowMs;
        // A failed start counts as an ending, so the next attempt waits longer and repeated
        // failures reach the death limit.
        if (service.pid < 0 && !Ended(service, nowMs, "cannot start"))
            return false;
    }
    return true;
}

// Stops services in the reverse of the order they were first added.
void ServiceSupervisor::StopAll()
{
    for (auto service = m_services.rbegin(); service != m_services.rend(); ++service)
    {
        StopChildProcess(service->pid);
        service->pid = -1;
    }
}

// Returns -1 both for an unknown name and for a service that is not running.
pid_t ServiceSupervisor::Pid(const std::string& name) const
{
    for (const Service& service : m_services)
        if (service.name == name)
            return service.pid;
    return -1;
}

std::vector<pid_t> ServiceSupervisor::Pids() const
{
    std::vector<pid_t> pids;
    for (const Service& service : m_services)
        if (service.pid > 0)
            pids.push_back(service.pid);
    return pids;
}
