#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "ClusterFinder.h"
#include "ElementSet.h"

namespace zorvi {

class Lattice;

// Walks clusters on a worker thread, so that whoever asks never waits for a long walk. It
// holds at most one walk in progress and one waiting; a new request takes the waiting place
// and, unless asked to let it finish, stops the walk in progress. Each finished walk is handed
// to `done` on the worker thread with the epoch it was asked in; Cancel starts a new epoch, so
// that answers handed over before it can be told apart and dropped.
//
// The lattice must not change while a walk may read it: call Cancel before changing it.
class ClusterWalker {
  public:
    struct Result {
        std::uint64_t epoch = 0;
        std::int64_t element = -1;
        ClusterInfo info;
        std::shared_ptr<ElementSet> members;
    };
    using Done = std::function<void(Result)>;

    explicit ClusterWalker(Done done);
    ~ClusterWalker();
    ClusterWalker(const ClusterWalker&) = delete;
    ClusterWalker& operator=(const ClusterWalker&) = delete;

    // Asks for the cluster of element i. letCurrentFinish keeps the walk in progress going
    // (the caller expects i may lie in its cluster); otherwise it is stopped.
    void Request(const Lattice& lattice, std::int64_t i, bool letCurrentFinish);
    // Stops the walk in progress and forgets the waiting one, without waiting.
    void Drop();
    // Drop, then waits until no walk reads the lattice any more; a new epoch begins.
    void Cancel();

    std::uint64_t Epoch() const { return epoch_.load(); }
    // The element whose walk is in progress, -1 for none.
    std::int64_t Current() const;
    bool Idle() const;

    // For tests: while held, the worker starts no walk.
    void SetHeld(bool held);

  private:
    void Run();

    Done done_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    const Lattice* lattice_ = nullptr;
    std::int64_t waiting_ = -1;
    std::int64_t current_ = -1;
    bool held_ = false;
    bool quit_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> epoch_{1};
    std::thread thread_;
};

}  // namespace zorvi
