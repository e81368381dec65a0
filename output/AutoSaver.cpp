#include "AutoSaver.h"

#include <QDir>
#include <QFileInfo>

#include "render/ImageFileWriter.h"

namespace zorvi {

AutoSaver::~AutoSaver() {
    Wait();
    if (worker_.joinable()) worker_.join();
}

void AutoSaver::Save(const QImage& picture, const QString& path) {
    std::unique_lock lock(mutex_);
    queue_.emplace_back(picture, path);
    ++pending_;
    if (running_) return;
    // The previous worker has finished its queue: start a new one in its place.
    running_ = true;
    lock.unlock();
    if (worker_.joinable()) worker_.join();
    worker_ = std::thread(&AutoSaver::Work, this);
}

int AutoSaver::Pending() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

void AutoSaver::Wait() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
}

void AutoSaver::Work() {
    std::unique_lock lock(mutex_);
    while (!queue_.empty()) {
        auto [picture, path] = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Complete or not at all, like every other file: a full disk keeps an earlier save.
        ImageFileWriter::Write(picture, path, QFileInfo(path).suffix().toLower().toLatin1(),
                               nullptr);
        picture = QImage();
        lock.lock();
        --pending_;
        done_.notify_all();
    }
    running_ = false;
}

}  // namespace zorvi
