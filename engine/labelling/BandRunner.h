#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace zorvi {

// Splits rows 0..rows-1 into bands of at least 64 rows, at most one per thread, and runs a
// piece of work over every band: band 0 on the calling thread, which alone reports progress
// (rows done over all bands), the others on worker threads.
class BandRunner {
  public:
    struct Rows {
        std::int32_t y0;
        std::int32_t y1;  // rows y0 .. y1-1
    };

    BandRunner(std::int32_t rows, int threads) {
        threads = threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency());
        const int count = std::clamp(rows / 64, 1, std::clamp(threads, 1, 64));
        for (int i = 0; i < count; ++i)
            bands_.push_back({static_cast<std::int32_t>(std::int64_t{rows} * i / count),
                              static_cast<std::int32_t>(std::int64_t{rows} * (i + 1) / count)});
    }

    const std::vector<Rows>& Bands() const { return bands_; }
    std::size_t size() const { return bands_.size(); }

    // work(i, tick) for every band i; tick() after each row.
    void Run(const std::function<void(std::size_t, const std::function<void()>&)>& work,
             const std::function<void(std::int64_t rowsDone)>& progress) const {
        std::atomic<std::int64_t> rows{0};
        const std::function<void()> count = [&] { rows.fetch_add(1, std::memory_order_relaxed); };
        const std::function<void()> mainTick = [&] {
            progress(rows.fetch_add(1, std::memory_order_relaxed) + 1);
        };
        std::vector<std::thread> workers;
        for (std::size_t i = 1; i < bands_.size(); ++i)
            workers.emplace_back([&, i] { work(i, count); });
        work(0, mainTick);
        if (!workers.empty()) {
            std::atomic<bool> done{false};
            std::thread joiner([&] {
                for (auto& th : workers) th.join();
                done = true;
            });
            while (!done.load()) {
                progress(rows.load(std::memory_order_relaxed));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            joiner.join();
        }
        progress(rows.load());
    }

  private:
    std::vector<Rows> bands_;
};

}  // namespace zorvi
