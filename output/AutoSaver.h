#pragma once

#include <QImage>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace zorvi {

// Writes the automatic saves on a worker thread, one after another in the order asked, so
// that a run never waits for an image to be encoded (a PNG of 10^8 pixels takes seconds).
// The pictures are implicitly shared copies: the view may drop or replace its own at once.
class AutoSaver {
  public:
    AutoSaver() = default;
    ~AutoSaver();  // waits for the pending saves
    AutoSaver(const AutoSaver&) = delete;
    AutoSaver& operator=(const AutoSaver&) = delete;

    // Queues picture for path (the folder is made when missing). Failures are not reported:
    // the picture stays on screen and can be exported.
    void Save(const QImage& picture, const QString& path);
    // Saves queued or being written.
    int Pending() const;
    // Blocks until every queued save is written.
    void Wait();

  private:
    void Work();

    mutable std::mutex mutex_;
    std::condition_variable done_;
    std::deque<std::pair<QImage, QString>> queue_;
    int pending_ = 0;
    bool running_ = false;
    std::thread worker_;
};

}  // namespace zorvi
