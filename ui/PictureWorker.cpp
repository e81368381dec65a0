#include "PictureWorker.h"

#include <utility>

namespace zorvi {

PictureWorker::~PictureWorker() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        waiting_ = nullptr;
        if (cancel_) *cancel_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::uint64_t PictureWorker::Start(Job job) {
    std::uint64_t generation = 0;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (cancel_) *cancel_ = true;
        waiting_ = std::move(job);
        generation = waitingGeneration_ = ++generation_;
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
    return generation;
}

void PictureWorker::Cancel() {
    const std::lock_guard<std::mutex> lock(mutex_);
    waiting_ = nullptr;
    ++generation_;
    if (cancel_) *cancel_ = true;
}

void PictureWorker::Stop() {
    std::unique_lock<std::mutex> lock(mutex_);
    waiting_ = nullptr;
    ++generation_;
    if (cancel_) *cancel_ = true;
    idle_.wait(lock, [this] { return !running_; });
}

void PictureWorker::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return !running_ && waiting_ == nullptr; });
}

bool PictureWorker::Busy() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return running_ || waiting_ != nullptr;
}

std::uint64_t PictureWorker::Generation() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return generation_;
}

void PictureWorker::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || waiting_ != nullptr; });
        if (quit_) return;
        Job job = std::move(waiting_);
        waiting_ = nullptr;
        const std::uint64_t generation = waitingGeneration_;
        const auto cancel = std::make_shared<std::atomic<bool>>(false);
        cancel_ = cancel;
        running_ = true;
        lock.unlock();
        job(generation, *cancel);
        job = nullptr;  // what it holds goes before the next one starts
        lock.lock();
        running_ = false;
        cancel_.reset();
        idle_.notify_all();
    }
}

}  // namespace zorvi
