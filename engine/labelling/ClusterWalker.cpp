/*
 * Runs cluster searches one at a time on a worker thread that the first request starts. Callers
 * change the shared fields under mutex_ and signal wake_; Run takes the waiting element, searches
 * with the lock released, and passes a finished result to done_ unless Cancel came in between.
 * stop_ asks a search to end early, and idle_ tells Cancel that the lattice is no longer being
 * read.
 */
#include "ClusterWalker.h"

#include <new>
#include <utility>

namespace zorvi {

ClusterWalker::ClusterWalker(Done done) : done_(std::move(done)) {}

ClusterWalker::~ClusterWalker() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        waiting_ = -1;
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void ClusterWalker::Request(const Lattice& lattice, std::int64_t i, bool letCurrentFinish) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        lattice_ = &lattice;
        waiting_ = i;
        if (!letCurrentFinish && current_ >= 0) stop_ = true;
        // Started on first use: a program that never inspects keeps no thread.
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
}

void ClusterWalker::Drop() {
    const std::lock_guard<std::mutex> lock(mutex_);
    waiting_ = -1;
    if (current_ >= 0) stop_ = true;
}

void ClusterWalker::Cancel() {
    std::unique_lock<std::mutex> lock(mutex_);
    waiting_ = -1;
    if (current_ >= 0) stop_ = true;
    ++epoch_;
    // Raising stop_ only asks the walk to end; Run sets current_ back to -1 once Find has
    // returned, and only then may lattice_ be cleared.
    idle_.wait(lock, [this] { return current_ < 0; });
    lattice_ = nullptr;
}

std::int64_t ClusterWalker::Current() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return current_;
}

bool ClusterWalker::Idle() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return waiting_ < 0 && current_ < 0;
}

void ClusterWalker::SetHeld(bool held) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        held_ = held;
    }
    wake_.notify_all();
}

void ClusterWalker::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || (waiting_ >= 0 && !held_); });
        if (quit_) return;
        const std::int64_t i = waiting_;
        const Lattice& lattice = *lattice_;
        const std::uint64_t epoch = epoch_;
        waiting_ = -1;
        current_ = i;
        // Cleared under the same lock that sets current_, so a stop raised from here on is meant
        // for this walk and is not wiped out.
        stop_ = false;
        lock.unlock();
        Result result;
        result.epoch = epoch;
        result.element = i;
        bool finished = false;
        try {
            result.members = std::make_shared<ElementSet>();
            finished = ClusterFinder::Find(lattice, i, *result.members, stop_, result.info);
        } catch (const std::bad_alloc&) {
            finished = false;  // no memory for the walk: as if it had been stopped
        }
        if (!finished) result.members.reset();
        lock.lock();
        current_ = -1;
        idle_.notify_all();
        if (finished && epoch == epoch_) {
            // done_ runs without the lock and with current_ already -1, so it can call Request or
            // Cancel without blocking on this thread.
            lock.unlock();
            done_(std::move(result));
            lock.lock();
        }
    }
}

}  // namespace zorvi
