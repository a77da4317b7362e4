// A few threads for slow work (password hashes) off the threads that serve connections. Urgent jobs are
// taken before the others, each kind in order.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool
{
public:
    // Runs the job; cancelled when the pool stops before it started, so it finishes without the slow part.
    using Job = std::function<void(bool cancelled)>;

    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False once the pool is stopping: the job is not run.
    bool Submit(Job job, bool urgent);
    // Runs the jobs still queued as cancelled and waits for the threads.
    void Stop();

private:
    void Work();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_urgent;
    std::deque<Job> m_others;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
