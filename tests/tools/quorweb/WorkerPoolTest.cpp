// The worker pool: urgent jobs go before the others queued earlier, each kind keeps its order, and jobs
// still queued when it stops run as cancelled.
#include "WorkerPool.h"
#include <cctype>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>

TEST(WorkerPool, UrgentJobsGoFirstAndStoppingCancelsTheRest)
{
    WorkerPool pool(1);
    std::mutex lock;
    std::string order;
    // The one worker waits in the first job until the others are queued.
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    std::promise<void> busy;
    ASSERT_TRUE(pool.Submit(
        [&, open](bool) {
            busy.set_value();
            open.wait();
        },
        false));
    ASSERT_EQ(busy.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    auto record = [&](char name) {
        return [&, name](bool cancelled) {
            std::lock_guard<std::mutex> one(lock);
            order += cancelled ? static_cast<char>(std::tolower(name)) : name;
        };
    };
    for (char name : {'A', 'B', 'C'})
        ASSERT_TRUE(pool.Submit(record(name), false));
    for (char name : {'X', 'Y'})
        ASSERT_TRUE(pool.Submit(record(name), true));
    gate.set_value();
    // Waits for what is queued: the urgent two, then the others.
    std::promise<void> drained;
    ASSERT_TRUE(pool.Submit([&](bool) { drained.set_value(); }, false));
    ASSERT_EQ(drained.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(order, "XYABC");

    // Stopping while the worker is held: what is still queued runs as cancelled, and later jobs are refused.
    std::promise<void> gate2;
    std::shared_future<void> open2 = gate2.get_future().share();
    std::promise<void> busy2;
    ASSERT_TRUE(pool.Submit(
        [&, open2](bool) {
            busy2.set_value();
            open2.wait();
        },
        false));
    ASSERT_EQ(busy2.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    ASSERT_TRUE(pool.Submit(record('D'), false));
    auto stopped = std::async(std::launch::async, [&] { pool.Stop(); });
    // The pool refuses jobs once it is stopping (bounded wait); the jobs taken meanwhile record nothing.
    bool refusing = false;
    for (int step = 0; step < 5000 && !refusing; ++step)
    {
        refusing = !pool.Submit([](bool) {}, false);
        if (!refusing)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(refusing);
    gate2.set_value();
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(order, "XYABCd");
    EXPECT_FALSE(pool.Submit(record('E'), false));
}
