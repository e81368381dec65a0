#pragma once

#include <QImage>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace zorvi {

// Draws the tiles of a picture too large to be held on worker threads, so that the window
// never waits for one. The window says which tiles it wants, the most wanted first; each
// worker takes the first one waiting, draws it and hands it to `done` on its own thread with
// the generation it was drawn for. A tile no longer wanted (the view scrolled on) is dropped
// before it is started; one being drawn is finished and handed over all the same (the window
// may keep it). Start and Stop begin a new generation, dropping every waiting tile and
// waiting until no worker draws for the old one any more, so that what the drawing reads
// (the lattice, the settings) may change once they return.
class TileRenderer {
  public:
    using Key = std::pair<int, int>;  // column, row
    using Draw = std::function<QImage(Key)>;
    using Done = std::function<void(std::uint64_t generation, Key key, QImage tile)>;

    // workers: threads that draw (0: one per core, as PictureRenderer::Threads).
    explicit TileRenderer(Done done, int workers = 0);
    ~TileRenderer();
    TileRenderer(const TileRenderer&) = delete;
    TileRenderer& operator=(const TileRenderer&) = delete;

    // A new picture drawn by draw (on the workers); returns its generation.
    std::uint64_t Start(Draw draw);
    // No picture: nothing is drawn until the next Start.
    void Stop();
    // The tiles wanted now, the most wanted first, in place of those wanted before; a tile
    // being drawn is not asked for again.
    void Want(std::vector<Key> keys);

    std::uint64_t Generation() const;
    // Tiles waiting or being drawn.
    int Pending() const;
    bool Drawing(Key key) const;

    // For tests: while held, no worker starts a tile.
    void SetHeld(bool held);

  private:
    void Run();
    // Drops the waiting tiles, begins a new generation and waits until no tile of an older
    // one is being drawn; with the lock held.
    void NewGeneration(std::unique_lock<std::mutex>& lock, Draw draw);

    Done done_;
    int workers_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    Draw draw_;
    std::vector<Key> waiting_;
    std::vector<Key> drawing_;
    std::uint64_t generation_ = 1;
    bool held_ = false;
    bool quit_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace zorvi
