#include "LatticeBuilder.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "CarpetHoles.h"
#include "Lattice.h"
#include "MemoryProbe.h"
#include "ProgressMeter.h"
#include "RandomSource.h"
#include "SimulationParameters.h"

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

// Chunks of one progress step; within a chunk, blocks small enough to stay in cache.
void DrawAndOpen(RandomSource& rng, Lattice& lattice, double p, ProgressMeter& meter) {
    const std::int64_t count = lattice.Count();
    const std::int64_t limit = Lattice::OpenLimit(p);
    std::uint32_t* words = lattice.Words();
    std::uint8_t* states = lattice.States();
    const std::int64_t chunk = meter.Stride() > 0 ? meter.Stride() : count;
    constexpr std::int64_t kBlock = 4992;  // 8 x 624 words
    for (std::int64_t i = 0; i < count; i += chunk) {
        meter.Reach(i);
        const std::int64_t end = std::min(count, i + chunk);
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
    const std::int32_t kind = params.Kind();
    const LatticeLayout layout(kind, n, bonds);
    const std::int64_t count = layout.Count();

    // Obtain the array.
    meter.Reset();
    meter.SetStatus("メモリ確保中");
    lattice.Release();
    if (count <= 0) return Result::NoElements;
    if (!MemoryProbe::Fits(BytesNeeded(count)) || !lattice.Allocate(layout))
        return Result::NoMemory;
    clock.Lap("allocate");

    // Coordinates follow from the positions; the stage keeps its message and progress.
    if (bonds) meter.Reset();
    meter.SetStatus("座標初期化中");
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
    meter.SetStatus("パーコレーション中");
    meter.Begin(count, 0);
    DrawAndOpen(rng, lattice, params.P(), meter);
    clock.Lap("percolate");

    meter.Reset();
    if (kind == kCarpet) {
        meter.SetStatus("シェルピンスキーカーペットを設定中");
        meter.Begin(count, 0);
        if (bonds)
            CarveBonds(lattice, meter);
        else
            CarveSites(lattice, meter);
        meter.Reach(count - 1);
        clock.Lap("carpet");
    }

    meter.Reset();
    meter.SetStatus("クラスターに色つけ中");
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
    meter.SetStatus("クラスターに色つけ中");
    meter.Begin(lattice.Count(), 0);
    ClusterLabeller::Label(lattice, nextColour, &meter, {threads_, stats_});
    clock.Lap("label");
    meter.Reset();
}

}  // namespace zorvi
