#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "engine/system/Progress.h"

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

    // Counts the rows a band has done: band 0's also tells progress the rows done over all
    // bands, once per row; the others only count.
    class Tick {
      public:
        Tick(std::atomic<std::int64_t>& rows, Progress* progress, std::int64_t total)
            : rows_(&rows), progress_(progress), total_(total) {}
        void operator()() const {
            const std::int64_t done = rows_->fetch_add(1, std::memory_order_relaxed) + 1;
            if (progress_) progress_->Reached(done, total_);
        }

      private:
        std::atomic<std::int64_t>* rows_;
        Progress* progress_;
        std::int64_t total_;
    };

    // work(i, tick) for every band i, tick() after each row. progress (if any) hears the rows
    // done of all rows, on the calling thread, once per row of band 0 and then every 2 ms
    // until the other bands are done.
    void Run(const std::function<void(std::size_t, const Tick&)>& work, Progress* progress) const {
        const std::int64_t total = bands_.empty() ? 0 : bands_.back().y1;
        std::atomic<std::int64_t> rows{0};
        const Tick count(rows, nullptr, total);
        const Tick mainTick(rows, progress, total);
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
                if (progress) progress->Reached(rows.load(std::memory_order_relaxed), total);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            joiner.join();
        }
        if (progress) progress->Reached(rows.load(), total);
    }

  private:
    std::vector<Rows> bands_;
};

}  // namespace zorvi
