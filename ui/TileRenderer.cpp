#include "TileRenderer.h"

#include <algorithm>

#include "render/PictureRenderer.h"

namespace zorvi {

TileRenderer::TileRenderer(Done done, int workers)
    : done_(std::move(done)), workers_(workers > 0 ? workers : PictureRenderer::Threads()) {}

TileRenderer::~TileRenderer() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        waiting_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

std::uint64_t TileRenderer::Start(Draw draw) {
    std::unique_lock<std::mutex> lock(mutex_);
    NewGeneration(lock, std::move(draw));
    return generation_;
}

void TileRenderer::Stop() {
    std::unique_lock<std::mutex> lock(mutex_);
    NewGeneration(lock, nullptr);
}

void TileRenderer::NewGeneration(std::unique_lock<std::mutex>& lock, Draw draw) {
    waiting_.clear();
    ++generation_;
    idle_.wait(lock, [this] { return drawing_.empty(); });
    draw_ = std::move(draw);
}

void TileRenderer::Want(std::vector<Key> keys) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        keys.erase(std::remove_if(keys.begin(), keys.end(),
                                  [this](const Key& k) {
                                      return std::find(drawing_.begin(), drawing_.end(), k) !=
                                             drawing_.end();
                                  }),
                   keys.end());
        waiting_ = std::move(keys);
        if (!draw_ || waiting_.empty()) return;
        // Started on first use: a program that never shows a tiled picture keeps no thread.
        while (static_cast<int>(threads_.size()) < workers_)
            threads_.emplace_back([this] { Run(); });
    }
    wake_.notify_all();
}

std::uint64_t TileRenderer::Generation() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return generation_;
}

int TileRenderer::Pending() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(waiting_.size() + drawing_.size());
}

bool TileRenderer::Drawing(Key key) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return std::find(drawing_.begin(), drawing_.end(), key) != drawing_.end();
}

void TileRenderer::SetHeld(bool held) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        held_ = held;
    }
    wake_.notify_all();
}

void TileRenderer::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || (!waiting_.empty() && draw_ && !held_); });
        if (quit_) return;
        const Key key = waiting_.front();
        waiting_.erase(waiting_.begin());
        drawing_.push_back(key);
        const std::uint64_t generation = generation_;
        const Draw draw = draw_;
        lock.unlock();
        QImage tile = draw(key);
        done_(generation, key, std::move(tile));
        lock.lock();
        drawing_.erase(std::find(drawing_.begin(), drawing_.end(), key));
        if (drawing_.empty()) idle_.notify_all();
    }
}

}  // namespace zorvi
