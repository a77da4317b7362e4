// quorweb's worker threads.
#include "WorkerPool.h"

WorkerPool::WorkerPool(unsigned threads)
{
    for (unsigned i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() { Stop(); }

bool WorkerPool::Submit(Job job, bool urgent)
{
    {
        std::lock_guard<std::mutex> one(m_lock);
        if (m_stopping)
            return false;
        (urgent ? m_urgent : m_others).push_back(std::move(job));
    }
    // Notified after the lock is released, so the woken thread does not block on it at once; one
    // job wakes one thread.
    m_wake.notify_one();
    return true;
}

void WorkerPool::Stop()
{
    {
        std::lock_guard<std::mutex> one(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        if (thread.joinable())
            thread.join();
    m_threads.clear();
}

void WorkerPool::Work()
{
    for (;;)
    {
        Job job;
        bool cancelled = false;
        {
            std::unique_lock<std::mutex> one(m_lock);
            // Stopping wakes every thread, but each keeps taking jobs until both queues are empty,
            // so jobs queued before Stop still run.
            m_wake.wait(one, [this] { return m_stopping || !m_urgent.empty() || !m_others.empty(); });
            std::deque<Job>& queue = !m_urgent.empty() ? m_urgent : m_others;
            if (queue.empty())
                return;
            job = std::move(queue.front());
            queue.pop_front();
            // A job taken after Stop has begun runs with cancelled set, and Stop's join waits for
            // it to finish.
            cancelled = m_stopping;
        }
        job(cancelled);
    }
}
