// Watches the service processes of the local run by their own ids: reaps each one that ends and logs it;
// when restarting, starts it again after a back-off (1, 2, 4 ... at most 60 s) and gives up once one
// service has ended five times within ten minutes. A service's log past cLogBytes is copied to log + ".1"
// (replacing the older copy) and emptied, so that the services' own output stays bounded.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class ServiceSupervisor
{
public:
    static constexpr int cMaxDeaths = 5;
    static constexpr long cDeathWindowMs = 10L * 60 * 1000;
    static constexpr long cMaxDelayMs = 60L * 1000;
    static constexpr long cLogBytes = 10L * 1024 * 1024;

    // restart: start services that end again; firstDelayMs: the first wait, doubled with each further end
    // (at most cMaxDelayMs) until a service has run for cDeathWindowMs.
    explicit ServiceSupervisor(bool restart, long firstDelayMs = 1000);
    ~ServiceSupervisor();
    ServiceSupervisor(const ServiceSupervisor&) = delete;
    ServiceSupervisor& operator=(const ServiceSupervisor&) = delete;

    // Where the log lines go (standard error by default).
    void SetLog(std::function<void(const std::string&)> log) { m_log = std::move(log); }
    // The size past which a service's log is copied aside and emptied (cLogBytes by default).
    void SetLogBytes(long bytes) { m_logBytes = bytes; }
    // Starts the service name as arguments[0] with arguments, its output appended to log (standard output
    // to outFd when given, for this first start only). False when it cannot be started.
    bool Start(const std::string& name, const std::vector<std::string>& arguments, const std::string& log,
               long nowMs, int outFd = -1);
    // The arguments a later start of the service uses (such as the port it ended up on).
    void SetArguments(const std::string& name, const std::vector<std::string>& arguments);
    // Reaps the services that ended and starts the due ones again. False once a service ended cMaxDeaths
    // times within cDeathWindowMs; the reason is in Error().
    bool Poll(long nowMs);
    // Stops every running service by its own id, the last started first.
    void StopAll();
    // The service's process id; -1 while it is not running.
    pid_t Pid(const std::string& name) const;
    std::vector<pid_t> Pids() const;
    const std::string& Error() const { return m_error; }

private:
    struct Service
    {
        std::string name;
        std::vector<std::string> arguments;
        std::string log;
        pid_t pid = -1;
        long startedMs = 0;
        long restartAtMs = 0;
        // Ends in a row without a long run between them; sets the back-off.
        int streak = 0;
        std::deque<long> deaths;
    };
    Service* Find(const std::string& name);
    // Records an end at nowMs; false when the service has now ended too often.
    bool Ended(Service& service, long nowMs, const std::string& how);
    void Log(const std::string& line) const;
    // Copies a log past m_logBytes to log + ".1" and empties it (the service appends, so it goes on at
    // the start).
    void BoundLog(const std::string& log) const;

    bool m_restart;
    long m_firstDelayMs;
    std::vector<Service> m_services;
    std::function<void(const std::string&)> m_log;
    std::string m_error;
    long m_logBytes = cLogBytes;
};
