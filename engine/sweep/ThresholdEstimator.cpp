#include "ThresholdEstimator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "PercolationSweep.h"
#include "SweepSettings.h"
#include "SweepTable.h"
#include "SweepTotals.h"
#include "TorusLattice.h"
#include "engine/system/Progress.h"

namespace zorvi {

namespace {

constexpr double kPinsonEither = 0.690473725;
constexpr double kOneOverNu = 0.75;

// Passes the sweep's progress on as hundredths of the whole estimate.
class Bridge : public Progress {
  public:
    Bridge(Progress* progress, std::size_t size, std::size_t sizes)
        : progress_(progress), size_(size), sizes_(sizes) {}
    // The share of this size done before the sweep at hand and the share that sweep is of it.
    void Span(double before, double part) {
        before_ = before;
        part_ = part;
    }
    void Reached(std::int64_t done, std::int64_t total) override {
        if (!progress_) return;
        const double inside =
            total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
        // Never backwards, though a batch may end sooner than expected.
        share_ = std::max(share_, std::min(1.0, before_ + part_ * inside));
        ReportShare(progress_, (static_cast<double>(size_) + share_) / static_cast<double>(sizes_));
    }
    bool StopRequested() override { return progress_ && progress_->StopRequested(); }
    // A fraction of the whole, 0 to 1, as hundredths.
    static void ReportShare(Progress* progress, double fraction) {
        progress->Reached(static_cast<std::int64_t>(fraction * 100.0), 100);
    }

  private:
    Progress* progress_;
    std::size_t size_, sizes_;
    double before_ = 0.0, part_ = 1.0;
    double share_ = 0.0;  // of this size, as last reported
};

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

ThresholdSettings ThresholdSettings::For(LatticeKind kind, bool bonds, bool periodic) {
    ThresholdSettings s;
    s.kind = kind;
    s.bonds = bonds;
    s.periodic = periodic;
    if (kind == kCarpet) return s;
    if (periodic) {
        s.way = SweepThresholds::kAny;
        s.level = kPinsonEither;
        s.exponent = kind == kSquare ? 2.0 + kOneOverNu : kOneOverNu;
        s.correction = kind == kSquare ? 3.0 + kOneOverNu : 2.0 + kOneOverNu;
    } else {
        s.way = SweepThresholds::kTb;
        s.level = kind == kSquare ? 0.5 : 0.5745;
        s.exponent = 1.0 + kOneOverNu;
        s.correction = 2.0 + kOneOverNu;
    }
    return s;
}

std::string ThresholdSettings::Problem() const {
    if (kind == kCarpet) return "the carpet has no threshold estimator (it is not a plane lattice)";
    if (!IsLatticeKind(kind)) return "unknown lattice";
    if (sizes.size() < 2) return "at least two sizes are needed for the fit";
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        if (k > 0 && sizes[k] <= sizes[k - 1]) return "the sizes must increase";
        SweepSettings s;
        s.kind = kind;
        s.bonds = bonds;
        s.periodic = periodic;
        s.n = SweepSize(sizes[k]);
        s.runs = std::max<std::int64_t>(runs, 1);
        s.grid = {0.5};
        if (std::string p = s.Problem(); !p.empty())
            return "size L = " + std::to_string(sizes[k]) + " (N = " + std::to_string(s.n) +
                   "): " + p;
    }
    if (runs < 0 || runs > SweepSettings::kMaxRuns)
        return "the number of realisations must be from 1 to 10^9";
    if (runs == 0 && !(seconds > 0.0)) return "give a number of realisations or a time budget";
    if (!(level > 0.0 && level < 1.0)) return "the level must lie between 0 and 1";
    if (!(exponent > 0.0)) return "the exponent must be positive";
    return {};
}

std::string ThresholdEstimator::Table() const {
    std::string out = "l,runs,elements,p,p_se,first_mean,first_median,first_stddev,seconds\n";
    for (const auto& s : sizes_) {
        out.append(std::to_string(s.l)).append(",").append(std::to_string(s.runs));
        out.append(",").append(std::to_string(s.elements));
        for (double v : {s.crossing.mean, s.crossing.se, s.firsts.mean, s.firsts.median,
                         s.firsts.stddev, s.seconds})
            out.append(",").append(SweepTable::Number(v));
        out += '\n';
    }
    return out;
}

ThresholdFit::Result ThresholdEstimator::FitSizes(const std::vector<Size>& sizes,
                                                  const ThresholdSettings& settings) {
    std::vector<ThresholdFit::Point> points;
    for (const Size& s : sizes)
        if (std::isfinite(s.crossing.mean) && s.crossing.se > 0.0)
            points.push_back({static_cast<double>(s.l), s.crossing.mean, s.crossing.se});
    return ThresholdFit::Choose(points, settings.exponent, settings.correction);
}

ThresholdEstimator::Status ThresholdEstimator::Run(Progress* progress) {
    sizes_.clear();
    working_ = 0;
    fit_ = {};
    problem_ = settings_.Problem();
    if (!problem_.empty()) return Status::Invalid;
    const std::size_t count = settings_.sizes.size();
    const double share = settings_.seconds / static_cast<double>(count);
    const int threads = settings_.threads > 0
                            ? settings_.threads
                            : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    for (std::size_t k = 0; k < count; ++k) {
        working_ = k;
        SweepSettings s;
        s.kind = settings_.kind;
        s.bonds = settings_.bonds;
        s.periodic = settings_.periodic;
        s.n = ThresholdSettings::SweepSize(settings_.sizes[k]);
        s.seed = settings_.seed + static_cast<std::uint32_t>(k) * 0x9E3779B9u;
        s.threads = settings_.threads;
        s.grid = {0.5};
        Size size;
        size.l = settings_.sizes[k];
        Bridge bridge(progress, k, count);
        SweepTotals totals(1);
        const auto start = std::chrono::steady_clock::now();
        std::int64_t done = 0;
        std::int64_t batch = settings_.runs > 0 ? settings_.runs : 2 * threads;
        SweepThresholds joins;
        double rate = 0.0;  // realisations per second, once a batch is done
        while (batch > 0) {
            s.runs = done + batch;
            PercolationSweep sweep(s);
            if (done == 0) joins = SweepThresholds(sweep.Openable());
            if (settings_.runs > 0)
                bridge.Span(0.0, 1.0);
            else {
                // The batch's expected share of this size's time, from the rate so far.
                const double before = std::min(1.0, Since(start) / share);
                const double expected =
                    rate > 0.0 ? static_cast<double>(batch) / rate / share : 0.0;
                bridge.Span(before, std::min(1.0 - before, expected));
            }
            const auto status = sweep.Run(totals, &bridge, done, 1, &joins);
            if (status == PercolationSweep::Status::Cancelled) return Status::Cancelled;
            if (status == PercolationSweep::Status::NoMemory) {
                problem_ = "not enough memory for one realisation at L = " + std::to_string(size.l);
                return Status::NoMemory;
            }
            if (status != PercolationSweep::Status::Done) {
                problem_ = sweep.Problem();
                return Status::Invalid;
            }
            done += batch;
            if (settings_.runs > 0) break;
            // As many more as the rest of this size's share allows at the rate so far, at most
            // four times as many as are done, whole rounds of the threads.
            const double elapsed = Since(start);
            rate = static_cast<double>(done) / std::max(elapsed, 1e-6);
            const double more = std::min((share - elapsed) * rate, 4.0 * static_cast<double>(done));
            batch = more >= 1.0 ? std::max<std::int64_t>(static_cast<std::int64_t>(more), 1) : 0;
            if (batch > threads) batch -= batch % threads;
            if (done + batch > SweepSettings::kMaxRuns) batch = SweepSettings::kMaxRuns - done;
        }
        size.runs = done;
        size.elements = joins.Elements();
        size.crossing = joins.Crossing(settings_.way, settings_.level);
        size.firsts = joins.Summarise(settings_.way);
        size.seconds = Since(start);
        sizes_.push_back(size);
        if (progress)
            Bridge::ReportShare(progress, static_cast<double>(k + 1) / static_cast<double>(count));
    }
    fit_ = FitSizes(sizes_, settings_);
    return Status::Done;
}

}  // namespace zorvi
