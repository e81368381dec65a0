#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace zorvi {

// Draws the view's pictures one at a time on a thread of its own, so that the window stays live
// while a picture is drawn. The newest job wins: Start drops a job still waiting and sets the
// cancel flag of the one running (which stops at its next check and hands nothing over), and the
// new job starts once that one has returned, so that two drawings never hold their memory at
// once. A job hands its result to the window itself (a queued call, with the generation Start
// gave it). Stop waits until no job runs, so that what the drawing reads (the lattice) may
// change once it returns.
class PictureWorker {
  public:
    using Job = std::function<void(std::uint64_t generation, const std::atomic<bool>& cancel)>;

    PictureWorker() = default;
    ~PictureWorker();
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    // Runs job after the one running (told to stop) has returned; returns its generation.
    std::uint64_t Start(Job job);
    // Drops the waiting job and tells the running one to stop, without waiting.
    void Cancel();
    // Drops the waiting job, stops the running one and waits until it has returned.
    void Stop();
    // Waits until no job waits or runs.
    void Wait();
    // A job waiting or running.
    bool Busy() const;
    std::uint64_t Generation() const;

  private:
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    Job waiting_;
    std::uint64_t waitingGeneration_ = 0;
    bool running_ = false;
    std::shared_ptr<std::atomic<bool>> cancel_;  // the running job's
    std::uint64_t generation_ = 0;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace zorvi
