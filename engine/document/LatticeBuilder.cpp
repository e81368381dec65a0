#include "LatticeBuilder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include "engine/lattice/CarpetHoles.h"
#include "engine/lattice/Lattice.h"
#include "engine/lattice/ProgressMeter.h"
#include "engine/lattice/RandomSource.h"
#include "engine/lattice/SimulationParameters.h"
#include "engine/system/MemoryProbe.h"
#include "engine/system/PageBuffer.h"
#include "engine/system/UiText.h"

namespace zorvi {

namespace {

class StageClock {
  public:
    explicit StageClock(std::vector<LatticeBuilder::StageTime>& times) : times_(times) {}
    void Lap(const char* name) {
        const auto now = std::chrono::steady_clock::now();
        times_.push_back({name, std::chrono::duration<double>(now - last_).count()});
        last_ = now;
    }

  private:
    std::vector<LatticeBuilder::StageTime>& times_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// Fresh arrays are backed with memory on another core, a little ahead of the generator, so
// the system's zero-fill of their pages is no longer on the generator's path.
class Prefaulter {
  public:
    Prefaulter(Lattice& lattice, bool on) {
        if (!on) return;
        thread_ = std::thread([this, &lattice] { Run(lattice); });
    }
    ~Prefaulter() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    Prefaulter(const Prefaulter&) = delete;
    Prefaulter& operator=(const Prefaulter&) = delete;
    // The generator has written every element before i.
    void Reached(std::int64_t i) { drawn_.store(i, std::memory_order_relaxed); }

  private:
    void Run(Lattice& lattice) {
        constexpr std::int64_t kChunk = std::int64_t{1} << 20;
        const std::int64_t count = lattice.Count();
        for (std::int64_t i = 0; i < count && !stop_;) {
            i = std::max(i, drawn_.load(std::memory_order_relaxed));
            const std::int64_t end = std::min(count, i + kChunk);
            if (i >= end) break;
            const auto m = static_cast<std::size_t>(end - i);
            if (!detail::Populate(lattice.Words() + i, m * sizeof(std::uint32_t)) ||
                !detail::Populate(lattice.States() + i, m))
                break;
            i = end;
        }
    }

    std::thread thread_;
    std::atomic<std::int64_t> drawn_{0};
    std::atomic<bool> stop_{false};
};

// Chunks of one progress step; within a chunk, blocks small enough to stay in cache.
void DrawAndOpen(RandomSource& rng, Lattice& lattice, double p, ProgressMeter& meter,
                 bool prefault) {
    Prefaulter ahead(lattice, prefault);
    const std::int64_t count = lattice.Count();
    const std::int64_t limit = Lattice::OpenLimit(p);
    std::uint32_t* words = lattice.Words();
    std::uint8_t* states = lattice.States();
    const std::int64_t chunk = meter.Stride() > 0 ? meter.Stride() : count;
    constexpr std::int64_t kBlock = 4992;  // 8 x 624 words
    for (std::int64_t i = 0; i < count; i += chunk) {
        meter.Reach(i);
        const std::int64_t end = std::min(count, i + chunk);
        ahead.Reached(i);
        for (std::int64_t b = i; b < end; b += kBlock) {
            const auto m = static_cast<std::size_t>(std::min(kBlock, end - b));
            std::uint32_t* w = words + b;
            std::uint8_t* s = states + b;
            rng.Fill(w, m);
            if (limit < 0) {
                std::fill(s, s + m, std::uint8_t{0});
            } else {
                const auto lim = static_cast<std::uint32_t>(limit);
                for (std::size_t k = 0; k < m; ++k) s[k] = w[k] <= lim ? Lattice::kOpen : 0;
            }
        }
    }
}

void CarveSites(Lattice& lattice, ProgressMeter& meter) {
    const LatticeLayout& layout = lattice.Layout();
    const std::int32_t n = layout.N();
    const std::int64_t w = layout.RowWidth();
    std::uint8_t* st = lattice.States();
    std::vector<std::uint8_t> mask;
    for (std::int64_t y = 0; y <= n; ++y) {
        meter.Reach(y * w + w - 1);
        if (!CarpetHoles::RowMask(y, n, mask)) continue;
        for (std::int64_t x = 0; x <= n; ++x)
            if (mask[static_cast<std::size_t>(x)]) st[y * w + x] = Lattice::kHole;
    }
}

void CarveBonds(Lattice& lattice, ProgressMeter& meter) {
    const LatticeLayout& layout = lattice.Layout();
    const std::int32_t n = layout.N();
    std::uint8_t* st = lattice.States();
    std::vector<std::uint8_t> row, above;
    // Horizontal bonds: (x, y)-(x+1, y), record y*N + x.
    for (std::int64_t y = 0; y <= n; ++y) {
        meter.Reach(y * n + n - 1);
        if (!CarpetHoles::RowMask(y, n, row)) continue;
        for (std::int64_t x = 0; x < n; ++x)
            if (row[static_cast<std::size_t>(x)] || row[static_cast<std::size_t>(x + 1)])
                st[y * n + x] = Lattice::kHole;
    }
    // Vertical bonds: (x, y)-(x, y+1), record N(N+1) + y(N+1) + x.
    const std::int64_t first = layout.FirstCrossBond();
    bool rowHas = CarpetHoles::RowMask(0, n, row);
    for (std::int64_t y = 0; y < n; ++y) {
        meter.Reach(first + y * (n + 1) + n);
        const bool aboveHas = CarpetHoles::RowMask(y + 1, n, above);
        if (rowHas || aboveHas) {
            for (std::int64_t x = 0; x <= n; ++x)
                if (row[static_cast<std::size_t>(x)] || above[static_cast<std::size_t>(x)])
                    st[first + y * (n + 1) + x] = Lattice::kHole;
        }
        row.swap(above);
        rowHas = aboveHas;
    }
}

}  // namespace

std::uint64_t LatticeBuilder::BytesNeeded(std::int64_t count) {
    // The arrays, plus about a byte per element for the labelling's tables at their worst.
    return static_cast<std::uint64_t>(count) * (Lattice::kBytesPerElement + 1);
}

LatticeBuilder::Result LatticeBuilder::Build(const SimulationParameters& params, RandomSource& rng,
                                             Lattice& lattice, std::int8_t& nextColour) {
    times_.clear();
    StageClock clock(times_);
    ProgressMeter meter(status_);
    const bool bonds = params.IsBond();
    const std::int32_t n = params.N();
    const LatticeKind kind = params.Kind();
    const LatticeLayout layout(kind, n, bonds);
    const std::int64_t count = layout.Count();

    // Obtain the array: the one held already when it has room for exactly this run.
    meter.Reset();
    meter.SetStatus(ZORVI_TEXT("engine", "メモリ確保中"));
    if (count <= 0 || lattice.Held() != count) lattice.Release();
    lattice.Clear();
    if (count <= 0) return Result::NoElements;
    // Arrays held already are in use now; the check is for what the run needs besides them.
    const std::uint64_t held =
        static_cast<std::uint64_t>(lattice.Held()) * Lattice::kBytesPerElement;
    if (!MemoryProbe::Fits(BytesNeeded(count) - held) || !lattice.Allocate(layout)) {
        lattice.Release();
        return Result::NoMemory;
    }
    clock.Lap("allocate");

    // Coordinates follow from the positions; the stage keeps its message and progress.
    if (bonds) meter.Reset();
    meter.SetStatus(ZORVI_TEXT("engine", "座標初期化中"));
    meter.Begin(count, 1);
    if (bonds && kind == kTriangular) {
        meter.Reach(layout.FirstCrossBond());
        // The cross block moves the bar once every 100 records, whatever the count.
        meter.Begin(10000, 1);
        meter.Reach(count - layout.FirstCrossBond());
    } else {
        meter.Reach(count);
    }
    clock.Lap("coordinates");

    meter.Reset();
    meter.SetStatus(ZORVI_TEXT("engine", "パーコレーション中"));
    meter.Begin(count, 0);
    const bool prefault =
        lattice.Fresh() && threads_ != 1 && std::thread::hardware_concurrency() > 1;
    DrawAndOpen(rng, lattice, params.P(), meter, prefault);
    clock.Lap("percolate");

    meter.Reset();
    if (kind == kCarpet) {
        meter.SetStatus(ZORVI_TEXT("engine", "シェルピンスキーカーペットを設定中"));
        meter.Begin(count, 0);
        if (bonds)
            CarveBonds(lattice, meter);
        else
            CarveSites(lattice, meter);
        meter.Reach(count - 1);
        clock.Lap("carpet");
    }

    meter.Reset();
    meter.SetStatus(ZORVI_TEXT("engine", "クラスターに色つけ中"));
    meter.Begin(count, 0);
    try {
        ClusterLabeller::Label(lattice, nextColour, &meter, {threads_, stats_});
    } catch (const std::bad_alloc&) {
        lattice.Release();
        return Result::NoMemory;
    }
    clock.Lap("label");
    meter.Reset();
    return Result::Built;
}

void LatticeBuilder::Relabel(double p, Lattice& lattice, std::int8_t& nextColour) {
    times_.clear();
    StageClock clock(times_);
    ProgressMeter meter(status_);
    lattice.Reopen(p);
    clock.Lap("reopen");
    meter.Reset();
    meter.SetStatus(ZORVI_TEXT("engine", "クラスターに色つけ中"));
    meter.Begin(lattice.Count(), 0);
    ClusterLabeller::Label(lattice, nextColour, &meter, {threads_, stats_});
    clock.Lap("label");
    meter.Reset();
}

}  // namespace zorvi
