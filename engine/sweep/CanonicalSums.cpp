#include "CanonicalSums.h"

#include <algorithm>
#include <cmath>

#include "BinomialWindow.h"

namespace zorvi {

std::vector<CanonicalSums::Window> CanonicalSums::Windows(std::int64_t elements,
                                                          const std::vector<double>& grid) {
    std::vector<Window> w(grid.size());
    for (std::size_t j = 0; j < grid.size(); ++j) {
        const BinomialWindow b(elements, grid[j]);
        // Narrower than the window: weights below 10^-20 of the largest change no digit of a
        // mixture that is rounded to 2^-16 of an element, and cost a fifth of the work.
        const double peak = b.Peak();
        w[j].first = b.First();
        w[j].last = b.Last();
        while (w[j].first < w[j].last && b.Weight(w[j].first) < 1e-20 * peak) ++w[j].first;
        while (w[j].last > w[j].first && b.Weight(w[j].last) < 1e-20 * peak) --w[j].last;
        // Only used inside the window, so at p = 1 (a window of one n) never.
        w[j].odds = grid[j] < 1.0 ? grid[j] / (1.0 - grid[j]) : 0.0;
    }
    for (std::size_t j = 1; j < w.size(); ++j) w[j].last = std::max(w[j].last, w[j - 1].last);
    for (std::size_t j = w.size(); j-- > 1;) w[j - 1].first = std::min(w[j - 1].first, w[j].first);
    return w;
}

CanonicalSums::CanonicalSums(const std::vector<Window>& windows, std::int64_t elements,
                             std::int64_t sites, bool bonds)
    : windows_(windows),
      elements_(static_cast<double>(elements)),
      sites_(sites),
      bonds_(bonds),
      total_(windows.size()),
      meanOpen_(windows.size()),
      running_(windows.size()) {
    if (windows.empty()) return;
    first_ = windows.front().first;
    last_ = windows.back().last;
    // The weights as a walk's blocks take them, from 1 at each window's first n.
    for (std::size_t j = 0; j < windows.size(); ++j) {
        double weight = 1.0, sum = 0.0, open = 0.0;
        for (std::int64_t n = windows[j].first; n <= windows[j].last; ++n) {
            sum += weight;
            open += weight * static_cast<double>(n);
            const auto at = static_cast<double>(n);
            weight *= (elements_ - at) / (at + 1.0) * windows[j].odds;
        }
        total_[j] = sum;
        meanOpen_[j] = open / sum;
    }
}

void CanonicalSums::Start() {
    std::fill(running_.begin(), running_.end(), Running{});
    active_ = 0;
    held_ = 0;
}

void CanonicalSums::Flush() {
    const std::int64_t from = blockStart_;
    const std::int64_t to = blockStart_ + static_cast<std::int64_t>(held_) - 1;
    // n as an offset in 32 bits, so that the divisions go two at a time.
    const auto base = static_cast<double>(from);
    const auto held = static_cast<std::int32_t>(held_);
    for (std::int32_t k = 0; k < held; ++k) {
        const double n = base + static_cast<double>(k);
        next_[static_cast<std::size_t>(k)] = (elements_ - n) / (n + 1.0);
    }
    // The windows' first and last never decrease, so those a block falls in follow each other.
    while (active_ < windows_.size() && windows_[active_].last < from) ++active_;
    // Where window i meets the block: k from begin(i) to end(i) - 1.
    const auto begin = [&](std::size_t i) {
        return static_cast<std::size_t>(std::max(windows_[i].first, from) - from);
    };
    const auto end = [&](std::size_t i) {
        return static_cast<std::size_t>(std::min(windows_[i].last, to) - from + 1);
    };
    // Four windows at a time run through the block side by side, two in each vector, so that
    // the chains of their weights interleave and each state is read once for all of them. A
    // window takes part from its first k to its last; elsewhere its weight in the vectors is
    // 0, so it adds nothing.
    std::size_t j = active_;
    for (; j < windows_.size() && windows_[j].first <= to; j += kGroup) {
        std::size_t group = 1;
        while (group < kGroup && j + group < windows_.size() && windows_[j + group].first <= to)
            ++group;
        Group(j, group, begin, end);
    }
    held_ = 0;
}

template <typename Begin, typename End>
void CanonicalSums::Group(std::size_t j, std::size_t count, Begin begin, End end) {
    constexpr std::size_t kVectors = kGroup / 2;
    Pair weight[kVectors] = {}, largest[kVectors] = {}, others[kVectors] = {},
         clusters[kVectors] = {}, odds[kVectors] = {};
    // The window of each lane takes part from k = from[lane] to to[lane] - 1; the lanes
    // past count take no part.
    std::size_t from[kGroup], to[kGroup];
    for (std::size_t lane = 0; lane < kGroup; ++lane) {
        from[lane] = lane < count ? begin(j + lane) : 0;
        to[lane] = lane < count ? end(j + lane) : 0;
        if (lane < count) odds[lane / 2][lane % 2] = windows_[j + lane].odds;
    }
    // The k where a lane starts or stops, in order: the windows' first and last n never
    // decrease, so the starts and the stops each come in the order of the lanes.
    std::size_t k = from[0];
    const std::size_t stop = *std::max_element(to, to + count);
    std::size_t nextStart = 0, nextStop = 0;
    while (k < stop) {
        while (nextStart < count && from[nextStart] == k) {
            const Running& r = running_[j + nextStart];
            const std::size_t v = nextStart / 2, h = nextStart % 2;
            weight[v][h] = r.weight;
            largest[v][h] = r.largest;
            others[v][h] = r.others;
            clusters[v][h] = r.clusters;
            ++nextStart;
        }
        const std::size_t until = std::min(nextStart < count ? from[nextStart] : stop,
                                           nextStop < count ? to[nextStop] : stop);
        for (; k < until; ++k) {
            const double l = largest_[k], o = others_[k], c = clusters_[k], next = next_[k];
            for (std::size_t v = 0; v < kVectors; ++v) {
                largest[v] += weight[v] * l;
                others[v] += weight[v] * o;
                clusters[v] += weight[v] * c;
                weight[v] *= next * odds[v];
            }
        }
        while (nextStop < count && to[nextStop] == k) {
            const std::size_t v = nextStop / 2, h = nextStop % 2;
            running_[j + nextStop] =
                Running{weight[v][h], largest[v][h], others[v][h], clusters[v][h]};
            weight[v][h] = 0.0;
            ++nextStop;
        }
    }
}

void CanonicalSums::Finish(SweepTotals& totals) {
    if (held_ > 0) Flush();
    const double unit = static_cast<double>(std::uint64_t{1} << SweepTotals::kCanonicalBits);
    const double othersUnit =
        static_cast<double>(std::uint64_t{1} << SweepTotals::OthersBits(sites_));
    for (std::size_t j = 0; j < windows_.size(); ++j) {
        // Rounded to fixed point; all of it follows from this realisation alone, so the
        // totals are the same for any split of the realisations.
        const Running& r = running_[j];
        const auto fixed = [total = total_[j]](double sum, double scale) {
            return total > 0.0 ? static_cast<std::uint64_t>(std::llround(sum / total * scale))
                               : std::uint64_t{0};
        };
        SweepTotals::State s;
        s.largest = fixed(r.largest, unit);
        s.others = fixed(r.others, othersUnit);
        s.clusters = fixed(r.clusters, unit);
        const double open = bonds_ ? static_cast<double>(sites_) : meanOpen_[j];
        s.occupied = std::max(static_cast<std::uint64_t>(std::llround(open * unit)), s.largest);
        totals.AddCanonical(j, s);
    }
}

}  // namespace zorvi
