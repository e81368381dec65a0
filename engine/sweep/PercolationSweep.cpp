/*
 * Shares the realisations of a sweep among threads and adds their results into the caller's
 * totals. Each thread has its own walk, totals and thresholds, and takes the next realisation from
 * a shared counter, while the calling thread waits, reports progress and passes on a request to
 * stop. The partial results are merged only after all threads have been joined and neither a
 * cancel nor a lack of memory was seen, so a sweep that ends early leaves the caller's totals as
 * they were.
 */
#include "PercolationSweep.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <type_traits>

#include "CanonicalSums.h"
#include "SweepRealisation.h"
#include "TorusRealisation.h"
#include "engine/lattice/Lattice.h"
#include "engine/system/MemoryProbe.h"
#include "engine/system/Progress.h"

namespace zorvi {

// Settings with a problem get lattices of size 0, so the members can still be built; Run then
// refuses on problem_. The open lattice is built for periodic sweeps as well, since Result takes
// the number of sites from it.
PercolationSweep::PercolationSweep(const SweepSettings& settings)
    : settings_(settings),
      lattice_(settings.Problem().empty() ? SweepLattice(settings.kind, settings.n, settings.bonds)
                                          : SweepLattice(kSquare, 0, false)),
      torus_(settings.periodic && settings.Problem().empty()
                 ? TorusLattice(settings.kind, settings.n, settings.bonds)
                 : TorusLattice(kSquare, 0, false)),
      problem_(settings.Problem()) {}

std::uint64_t PercolationSweep::BytesPerRealisation() const {
    return settings_.periodic
               ? TorusRealisation::BytesNeeded(torus_)
               : SweepRealisation::BytesNeeded(lattice_, settings_.CanonicalTotals());
}

// What one more thread costs: its walk and its own totals at every p. RunWith divides the
// available memory by this to choose the number of threads.
std::uint64_t PercolationSweep::BytesPerThread() const {
    const std::uint64_t grid = settings_.grid.size();
    // Canonical values add their sums and, in the walk, six running values per p.
    const std::uint64_t canonical =
        settings_.CanonicalTotals()
            ? grid * (sizeof(SweepTotals::Point) + CanonicalSums::kBytesPerPoint)
            : 0;
    return BytesPerRealisation() +
           grid * (sizeof(SweepTotals::Point) + sizeof(SweepTotals::State)) + canonical;
}

double PercolationSweep::BytesPerElement() const {
    return Elements() > 0
               ? static_cast<double>(BytesPerRealisation()) / static_cast<double>(Elements())
               : 0.0;
}

SweepResult PercolationSweep::Result(const SweepTotals& totals) const {
    return totals.Result(settings_.grid, lattice_.Sites(), settings_.periodic);
}

// The result is written only when the sweep is done; on any other status it keeps its former
// contents.
PercolationSweep::Status PercolationSweep::Run(SweepResult& result, Progress* progress) {
    SweepTotals totals(settings_.grid.size(), settings_.CanonicalTotals());
    const Status status = Run(totals, progress);
    if (status == Status::Done) result = Result(totals);
    return status;
}

// Runs the realisations first, first + stride, first + 2 * stride and so on below settings_.runs.
// What it finds is merged into totals, which are not cleared first, so several calls can add to
// the same totals.
PercolationSweep::Status PercolationSweep::Run(SweepTotals& totals, Progress* progress,
                                               std::int64_t first, std::int64_t stride,
                                               SweepThresholds* thresholds) {
    threadsUsed_ = 0;
    if (!problem_.empty() || stride < 1 || first < 0) return Status::Invalid;
    // The torus has its own walk, so that the tuned open one carries nothing of it.
    if (settings_.periodic)
        return RunWith<TorusRealisation>(torus_, totals, progress, first, stride, thresholds);
    return RunWith<SweepRealisation>(lattice_, totals, progress, first, stride, thresholds);
}

template <typename R, typename L>
PercolationSweep::Status PercolationSweep::RunWith(const L& lattice, SweepTotals& totals,
                                                   Progress* progress, std::int64_t first,
                                                   std::int64_t stride,
                                                   SweepThresholds* thresholds) {
    // Rounded up: with 10 runs, first 1 and stride 3 this is (10 - 1 + 2) / 3 = 3, for
    // realisations 1, 4 and 7.
    const std::int64_t work =
        first < settings_.runs ? (settings_.runs - first + stride - 1) / stride : 0;
    std::vector<std::int64_t> limits;
    for (double p : settings_.grid) limits.push_back(Lattice::OpenLimit(p));

    // As many threads as asked for, realisations to share and memory to hold them allow.
    int threads = settings_.threads > 0 ? settings_.threads
                                        : static_cast<int>(std::thread::hardware_concurrency());
    // The lower bound of 1 covers a hardware_concurrency of 0, which means unknown, and a share
    // without work, where one thread starts, finds nothing and ends normally.
    threads =
        static_cast<int>(std::clamp<std::int64_t>(std::min<std::int64_t>(threads, work), 1, 64));
    // Every thread holds a realisation and its totals at every p; the reserve is the caller's.
    const std::uint64_t each = BytesPerThread();
    const std::uint64_t budget = MemoryProbe::BudgetBytes();
    // The test comes before the subtraction because an unsigned difference below zero would wrap
    // to a huge amount of room.
    const std::uint64_t room = budget > reserved_ ? budget - reserved_ : 0;
    threads = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(threads),
                                                       room / std::max<std::uint64_t>(each, 1)));
    // Not even one thread fits into the room that is left.
    if (threads == 0) return Status::NoMemory;
    // The binomial windows of the canonical values, shared by the walks.
    std::vector<CanonicalSums::Window> windows;
    std::vector<std::unique_ptr<R>> workers;
    std::vector<SweepTotals> partial;
    std::vector<SweepThresholds> joins;
    try {
        if (settings_.CanonicalTotals())
            windows = CanonicalSums::Windows(Openable(), settings_.grid);
        for (int t = 0; t < threads; ++t) {
            std::unique_ptr<R> w;
            if constexpr (std::is_same_v<R, SweepRealisation>) {
                SweepTuning tuning;
                tuning.canonical = settings_.CanonicalTotals();
                w = std::make_unique<R>(lattice, limits, tuning);
            } else {
                w = std::make_unique<R>(lattice, limits);
            }
            if (settings_.CanonicalTotals()) w->SetWindows(&windows);
            // A walk that cannot get its memory ends the list; the sweep goes on with those
            // already allocated and fails only if there are none.
            if (!w->Allocate()) break;
            workers.push_back(std::move(w));
        }
        if (workers.empty()) return Status::NoMemory;
        // One set per worker, so the threads add to their totals without a lock.
        partial.assign(workers.size(),
                       SweepTotals(settings_.grid.size(), settings_.CanonicalTotals()));
        joins.assign(workers.size(), SweepThresholds(Openable()));
    } catch (const std::bad_alloc&) {
        return Status::NoMemory;
    }
    threadsUsed_ = static_cast<int>(workers.size());

    std::atomic<std::int64_t> next{0};
    std::atomic<std::int64_t> done{0};
    std::atomic<bool> cancel{false};
    std::atomic<bool> noMemory{false};
    std::mutex mutex;
    std::condition_variable finished;
    int running = static_cast<int>(workers.size());
    std::vector<std::thread> pool;
    pool.reserve(workers.size());
    auto worker = [&](std::size_t t) {
        // Memory that runs out here stops every thread; the sweep then says so.
        try {
            // fetch_add gives each k to one thread only. The counter runs past work as the threads
            // find nothing left, which does no harm because k is tested before it is used.
            for (std::int64_t k; (k = next.fetch_add(1)) < work && !cancel.load();) {
                // The seed follows from r and not from the thread, so it does not matter which
                // worker draws which realisation.
                const std::int64_t r = first + k * stride;
                const auto seed =
                    static_cast<std::uint32_t>(settings_.seed + static_cast<std::uint64_t>(r));
                // A walk that returns false is not counted as done and ends this thread's share.
                if (!workers[t]->Run(seed, partial[t], cancel)) break;
                if (thresholds) joins[t].Add(r, workers[t]->Joins());
                done.fetch_add(1);
            }
        } catch (const std::bad_alloc&) {
            noMemory.store(true);
            cancel.store(true);
        }
        // running is changed under the mutex, so the waiting thread cannot miss the last decrement
        // between testing it and going to sleep.
        std::lock_guard lock(mutex);
        if (--running == 0) finished.notify_all();
    };
    for (std::size_t t = 0; t < workers.size(); ++t) {
        try {
            pool.emplace_back(worker, t);
        } catch (const std::exception&) {
            // No room for another thread (its stack under an address-space limit): the ones
            // started share the work; none at all is a lack of memory.
            std::lock_guard lock(mutex);
            // The threads that never started must be taken off, or the wait below would not end.
            // With 8 workers and a failure at t = 5, 3 are subtracted.
            running -= static_cast<int>(workers.size() - t);
            if (pool.empty()) noMemory.store(true);
            break;
        }
    }
    {
        std::unique_lock lock(mutex);
        while (
            !finished.wait_for(lock, std::chrono::milliseconds(50), [&] { return running == 0; })) {
            // About every 50 ms the caller's thread wakes up to report. The lock is released
            // around the progress calls, so that workers can finish meanwhile however long those
            // take.
            if (!progress) continue;
            lock.unlock();
            progress->Reached(done.load(), work);
            if (progress->StopRequested()) cancel.store(true);
            lock.lock();
        }
    }
    // A thread may still be leaving its function after the last decrement, and destroying a
    // std::thread that has not been joined would end the program.
    for (auto& th : pool) th.join();
    // Tested before cancel, because a worker that runs out of memory sets both flags and the cause
    // would otherwise be reported as a cancel.
    if (noMemory.load()) return Status::NoMemory;
    if (cancel.load()) return Status::Cancelled;
    // The last realisations may finish between two reports, so the full count is given once more.
    if (progress) progress->Reached(work, work);
    for (const auto& p : partial) totals.Merge(p);
    if (thresholds)
        for (auto& j : joins) thresholds->Merge(j);
    return Status::Done;
}

}  // namespace zorvi
