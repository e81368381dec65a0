// The worker that draws the view's pictures: the newest job wins, a running one is told to stop
// and the next starts only once it has returned, and Stop waits for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "ui/PictureWorker.h"

using namespace zorvi;

namespace {

// Runs until told to stop (or a few seconds), noting what it saw.
struct Log {
    std::mutex mutex;
    std::vector<std::uint64_t> started, cancelled;
    std::atomic<int> running{0}, most{0};
};

PictureWorker::Job Waiting(Log& log) {
    return [&log](std::uint64_t generation, const std::atomic<bool>& cancel) {
        const int now = ++log.running;
        log.most = std::max(log.most.load(), now);
        {
            const std::lock_guard<std::mutex> lock(log.mutex);
            log.started.push_back(generation);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!cancel && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (cancel) {
            const std::lock_guard<std::mutex> lock(log.mutex);
            log.cancelled.push_back(generation);
        }
        --log.running;
    };
}

bool WaitFor(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

TEST(PictureWorker, NewestJobWinsAndRunsAlone) {
    Log log;
    PictureWorker worker;
    const std::uint64_t first = worker.Start(Waiting(log));
    ASSERT_TRUE(WaitFor([&] { return log.running == 1; }));
    // A second job, then a third before the second starts: the first is stopped, the second
    // dropped unstarted, the third runs once the first has returned.
    const std::uint64_t second = worker.Start(Waiting(log));
    const std::uint64_t third = worker.Start(Waiting(log));
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_EQ(worker.Generation(), third);
    ASSERT_TRUE(WaitFor([&] {
        const std::lock_guard<std::mutex> lock(log.mutex);
        return log.started.size() == 2;
    }));
    EXPECT_TRUE(worker.Busy());
    worker.Stop();
    EXPECT_FALSE(worker.Busy());
    EXPECT_EQ(log.running, 0);
    EXPECT_EQ(log.most, 1);
    EXPECT_EQ(log.started, (std::vector<std::uint64_t>{first, third}));
    EXPECT_EQ(log.cancelled, (std::vector<std::uint64_t>{first, third}));
}

TEST(PictureWorker, CancelDoesNotWaitAndStopDropsTheWaitingJob) {
    Log log;
    PictureWorker worker;
    worker.Start(Waiting(log));
    ASSERT_TRUE(WaitFor([&] { return log.running == 1; }));
    worker.Cancel();  // returns at once; the job sees its flag
    ASSERT_TRUE(WaitFor([&] { return !worker.Busy(); }));
    worker.Start(Waiting(log));
    ASSERT_TRUE(WaitFor([&] { return log.running == 1; }));
    worker.Start(Waiting(log));
    worker.Stop();  // the running one stopped, the waiting one never started
    EXPECT_FALSE(worker.Busy());
    const std::lock_guard<std::mutex> lock(log.mutex);
    EXPECT_EQ(log.started.size(), 2u);
    EXPECT_EQ(log.cancelled.size(), 2u);
}
